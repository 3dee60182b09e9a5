/*
 * Implements the shared byte-string helpers with 1-based positions: search, cut and delete, ASCII
 * lowercasing, splitting a path at delimiters, and the integer rule with its hex forms. The path
 * helpers all find their cut point by scanning back for IsPathDelimiter. That function is defined
 * once per platform, so the same path can split differently on Windows, where the colon also
 * counts.
 */
#include "pages/text_rules.h"

#include <limits>

namespace vellumar {

int Pos(std::string_view piece, std::string_view text) {
  if (piece.empty() || text.empty()) return 0;
  const std::size_t at = text.find(piece);
  // Converts the 0-based find result to 1-based so that 0 can mean not found: Pos("lo", "hello")
  // finds 3 and returns 4.
  return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

std::string Copy(std::string_view text, int index, int count) {
  if (index < 1) index = 1;
  const auto size = static_cast<std::int64_t>(text.size());
  // A count past the end is cut: Copy("hello", 4, 10) has 2 bytes left and returns "lo". An index
  // beyond the size gives an empty result.
  if (text.empty() || count < 0 || index > size) return {};
  const std::int64_t left = size - (index - 1);
  const std::int64_t take = count < left ? count : left;
  return std::string(text.substr(static_cast<std::size_t>(index - 1), static_cast<std::size_t>(take)));
}

void Delete(std::string& text, int index, int count) {
  const auto size = static_cast<std::int64_t>(text.size());
  if (text.empty() || index < 1 || index > size || count <= 0) return;
  const std::int64_t left = size - (index - 1);
  const std::int64_t take = count < left ? count : left;
  text.erase(static_cast<std::size_t>(index - 1), static_cast<std::size_t>(take));
}

std::string LowerCase(std::string_view text) {
  std::string result(text);
  for (char& c : result)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return result;
}

namespace {

// Index just past the last path delimiter, or 0 when there is none.
std::size_t AfterLastDelimiter(std::string_view path) {
  // Scans backward so the last delimiter wins: for "a/b/c.htm" it returns 4, which makes the file
  // name "c.htm" and the path "a/b/".
  for (std::size_t i = path.size(); i > 0; --i)
    if (IsPathDelimiter(path[i - 1])) return i;
  return 0;
}

[[noreturn]] void NotAnInteger(std::string_view text) {
  throw ConvertError("'" + std::string(text) + "' is not a valid integer value");
}

}  // namespace

std::string ExtractFileName(std::string_view path) {
  return std::string(path.substr(AfterLastDelimiter(path)));
}

std::string ExtractFilePath(std::string_view path) {
  return std::string(path.substr(0, AfterLastDelimiter(path)));
}

std::string ExtractFileExt(std::string_view path) {
  for (std::size_t i = path.size(); i > 0; --i) {
    const char c = path[i - 1];
    if (c == '.') return std::string(path.substr(i - 1));
    // A delimiter met before any full stop means the dot belongs to a folder name, so "dir.v/name"
    // has no extension.
    if (IsPathDelimiter(c)) break;
  }
  return {};
}

std::int32_t StrToInt(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  std::string_view rest = text.substr(i);
  if (rest.empty()) NotAnInteger(text);

  std::size_t prefix = 0;
  if (rest[0] == '$' || rest[0] == 'x' || rest[0] == 'X')
    prefix = 1;
  else if (rest.size() >= 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X'))
    prefix = 2;

  if (prefix > 0) {
    const std::string_view digits = rest.substr(prefix);
    if (digits.empty()) NotAnInteger(text);
    std::uint64_t value = 0;
    for (char c : digits) {
      const int d = HexDigitValue(c);
      if (d < 0) NotAnInteger(text);
      value = value * 16 + static_cast<std::uint64_t>(d);
      // Checked after every digit, so the 64-bit accumulator cannot overflow; any value needing
      // more than 32 bits throws.
      if (value > 0xFFFFFFFFu) NotAnInteger(text);
    }
    // All 32 bits are data; a minus negates the signed reading, wrapping like the hardware does.
    auto bits = static_cast<std::uint32_t>(value);
    // Example: " -$FF" skips the blank, takes the minus, reads 255 and returns -255. "$FFFFFFFF"
    // returns -1.
    if (negative) bits = 0u - bits;
    return static_cast<std::int32_t>(bits);
  }

  std::uint64_t value = 0;
  // The negative limit is one larger, so "-2147483648" is accepted while "2147483648" throws.
  const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
  for (char c : rest) {
    if (c < '0' || c > '9') NotAnInteger(text);
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value > limit) NotAnInteger(text);
  }
  const std::int64_t signedValue =
      negative ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value);
  return static_cast<std::int32_t>(signedValue);
}

std::string IntToStr(std::int64_t value) { return std::to_string(value); }

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace vellumar
