// Which of the vector units that the line coders use this processor has.
// Code for a unit is compiled for it alone (a function's target) and runs
// only where the processor has the unit.
#ifndef QH_SHARED_VECTOR_UNITS_H_
#define QH_SHARED_VECTOR_UNITS_H_

namespace qh {

// True on x86-64 processors with AVX2, BMI1, BMI2 and POPCNT.
bool HasAvx2();
// True on x86-64 processors with those and AVX-512 F, BW, VL, VBMI and
// VBMI2. Both are false on every other machine.
bool HasAvx512();

}  // namespace qh

#endif  // QH_SHARED_VECTOR_UNITS_H_
