#pragma once
// Text at the Windows API boundary: the program's texts are UTF-8, the system's wide calls take
// UTF-16. Built only for Windows (windows_text_win.cpp); the platform twins there share it.
#include <string>
#include <string_view>

namespace vellumar {

// UTF-8 to UTF-16. Throws std::range_error for bytes that are not UTF-8.
std::wstring WideFromUtf8(std::string_view text);
// UTF-16 to UTF-8; unpaired surrogates become U+FFFD.
std::string Utf8FromWide(std::wstring_view text);
// The system's reason for error `code`, in the shape strerror gives on POSIX: no trailing full
// stop or line break. A missing file or folder reads "No such file or directory" as it does there.
std::string SystemReason(unsigned long code);

}  // namespace vellumar
