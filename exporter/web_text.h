// Texts of a help file made safe for a web page: escaped for HTML and for
// Markdown, and shown as a DOS screen shows them (code page 437 in UTF-8).
#ifndef QH_EXPORTER_WEB_TEXT_H_
#define QH_EXPORTER_WEB_TEXT_H_

#include <string>
#include <string_view>

namespace qh {

// Appends the code page 437 text in UTF-8, each byte as the reading
// library's DisplayChar shows it, with &, <, > and " written as character
// references. What it appends is valid UTF-8 holding no character that
// HTML forbids in text, whatever bytes the text has.
void AppendHtmlCp437(std::string& out, std::string_view cp437);

// Appends a UTF-8 text with &, <, > and " written as character references.
// Bytes that are not UTF-8 (a file name is any bytes) become U+FFFD, and
// so do control characters other than tab and line feed.
void AppendHtmlUtf8(std::string& out, std::string_view utf8);

// Appends the code page 437 text in UTF-8 for Markdown's running text:
// every ASCII punctuation character is escaped with a backslash, so that
// nothing in it is read as markup, and a tab becomes a blank.
void AppendMarkdownCp437(std::string& out, std::string_view cp437);

// The same for a UTF-8 text (repaired as AppendHtmlUtf8 repairs it).
void AppendMarkdownUtf8(std::string& out, std::string_view utf8);

// Appends the code page 437 text in UTF-8 as DisplayChar shows it, with
// nothing escaped: for Markdown's code blocks, which take text as it is.
void AppendPlainCp437(std::string& out, std::string_view cp437);

}  // namespace qh

#endif  // QH_EXPORTER_WEB_TEXT_H_
