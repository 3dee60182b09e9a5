#pragma once
// The plain text of an article page, as the full-text index sees it.
#include <functional>
#include <string>
#include <string_view>

namespace vellumar {

// The readable text of an HTML page: tags removed (a tag that ends a block becomes a space, so words
// on either side stay apart), the content of <script>, <style> and <head> dropped, comments dropped,
// character references decoded to UTF-8 (named ones of HTML 4, decimal and hexadecimal; an unknown
// or malformed one stays as written), runs of white space folded into one space, no leading or
// trailing space. Never throws but std::bad_alloc; linear in the input.
std::string PlainText(std::string_view html);
// The same, calling `poll` after each mebibyte of `html` so a caller can stop a long page part-way:
// what `poll` throws ends the work and reaches the caller.
std::string PlainText(std::string_view html, const std::function<void()>& poll);

// Appends the UTF-8 form of `code`; a value that is no Unicode scalar becomes U+FFFD.
void AppendUtf8(std::string& out, char32_t code);

}  // namespace vellumar
