#pragma once
// The 8-bit text rules every module shares. Texts are byte strings; positions count from 1.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vellumar {

// A text that the integer rule does not accept. Message: '%s' is not a valid integer value
class ConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Position of the first occurrence of `piece` in `text`, or 0 (also when either is empty).
int Pos(std::string_view piece, std::string_view text);
// Sub-text from `index` (below 1 counts as 1) of `count` bytes, cut at the end.
std::string Copy(std::string_view text, int index, int count);
// Removes `count` bytes from `index`; nothing for an empty text, index < 1 or past the end, count <= 0.
void Delete(std::string& text, int index, int count);
// A to Z become a to z; every other byte is unchanged.
std::string LowerCase(std::string_view text);

// True for the bytes that separate folders in a path on this platform (path_separators_*.cpp).
bool IsPathDelimiter(char c);
// Text after the last path delimiter, or the whole text.
std::string ExtractFileName(std::string_view path);
// Text up to and including the last path delimiter, or empty.
std::string ExtractFilePath(std::string_view path);
// From the last full stop to the end, when no path delimiter follows it; else empty. Case kept.
std::string ExtractFileExt(std::string_view path);

// The integer rule: blanks, one sign, decimal digits or a hex prefix ($, x, X, 0x, 0X) with digits,
// nothing after. Decimal must fit in 32 bits signed; hex may use all 32 bits. Throws ConvertError.
std::int32_t StrToInt(std::string_view text);
std::string IntToStr(std::int64_t value);
// 0 to 15 for a hex digit (either case), else -1.
int HexDigitValue(char c);

}  // namespace vellumar
