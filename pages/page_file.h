#pragma once
#include <string>
#include <string_view>

namespace vellumar {

// The page opening every generated page begins with.
inline constexpr std::string_view kPageOpening =
    "<html lang=en xml:lang=en xmlns=\"http://www.w3.org/1999/xhtml\">"
    "<head><meta content=\"text/html; charset=utf-8\" http-equiv=\"Content-Type\">";

// Writes a generated page: the text is cut into lines at CR, LF and CR LF (a NUL ends it) and each
// line is written followed by CR LF, byte for byte. The file is created or emptied.
// Throws FileError: Cannot create file "%s". %s  /  Cannot write file "%s". %s (a full disk)
void WritePageFile(const std::string& path, std::string_view text);

}  // namespace vellumar
