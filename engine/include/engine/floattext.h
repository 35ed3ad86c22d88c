// Numbers as text and back, the same on every build. ToChars writes the shortest text that reads
// back to the same value, exactly as std::to_chars(first, last, value) does ("0.1", "1e+10",
// "-0", "inf", "nan"); FromChars reads text as std::from_chars(first, last, value) does (general
// format: no leading blanks, no '+', no hex). Where the standard library has these for floating
// point they are used; elsewhere (the browser build) PortableToChars and PortableFromChars stand in,
// built on the C library's correctly rounded printf and strtod and proven equal to the standard
// ones by the engine's tests.
#pragma once

#include <charconv>
#include <string>

namespace engine {

std::to_chars_result ToChars(char* first, char* last, float value);
std::to_chars_result ToChars(char* first, char* last, double value);
std::from_chars_result FromChars(const char* first, const char* last, float& value);
std::from_chars_result FromChars(const char* first, const char* last, double& value);

std::to_chars_result PortableToChars(char* first, char* last, float value);
std::to_chars_result PortableToChars(char* first, char* last, double value);
std::from_chars_result PortableFromChars(const char* first, const char* last, float& value);
std::from_chars_result PortableFromChars(const char* first, const char* last, double& value);

}  // namespace engine
