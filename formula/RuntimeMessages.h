// The run-time messages of arithmetic, shared by the interpreter of code words and by the program's own
// translated form of the same code, which must report exactly what the library reports.
#pragma once

namespace tv::fml {

inline constexpr const char* DivisionByZero = "Error: division by zero";
inline constexpr const char* NegativeSquareRoot = "Error: Square root of a negative";
inline constexpr const char* RuntimeCaption = "Formula runtime";

} // namespace tv::fml
