// The eleven tables of frequent characters of the line code. A line record
// in packed form names one table (1..11) in its first nibble; a table code
// p (1..7) then stands for the character at position p of that table.
// Table number 0 marks the raw form and names no table.
//
// The tables suit English text, capitals, screen drawing (0xB3, 0xBA, 0xC4
// and 0xCD are the single and double vertical and horizontal lines of code
// page 437) and the markup characters of help texts. No table holds a
// character twice.
#ifndef QH_SHARED_CHAR_TABLES_H_
#define QH_SHARED_CHAR_TABLES_H_

#include <cstdint>

namespace qh {

inline constexpr int kTableCount = 11;
inline constexpr int kTableWidth = 7;

// CharTables[t - 1][p - 1] is the character at position p of table t.
inline constexpr uint8_t CharTables[kTableCount][kTableWidth] = {
    {' ', 'e', 'o', 't', 'a', 'n', 'i'},
    {'I', 'M', 'N', 'E', ' ', 'U', 'T'},
    {'a', 'e', 'i', 'o', 'u', ' ', 't'},
    {0xC4, 0xCD, ' ', '\t', 'e', 't', 'i'},
    {'A', 'E', 'I', 'O', 'U', ' ', 'T'},
    {'.', '[', ']', '@', '^', ' ', '\t'},
    {' ', 'e', '[', ']', '@', '^', '\t'},
    {'@', '[', ']', '^', 'I', 'E', 'M'},
    {'E', 'N', 'O', 'I', ' ', 'R', 'A'},
    {'O', 'E', 'S', 'T', 'R', 'P', '_'},
    {' ', '\'', 0xBA, 0xB3, '-', 0xCD, '0'},
};

}  // namespace qh

#endif  // QH_SHARED_CHAR_TABLES_H_
