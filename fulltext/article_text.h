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
// The same, calling `poll` after each 256 KiB of `html` so a caller can stop a long page part-way:
// what `poll` throws ends the work and reaches the caller.
std::string PlainText(std::string_view html, const std::function<void()>& poll);

// An article page's text in the parts the index and the snippets tell apart. Pages made by the
// importer open with a navigation block (<div class="nav">), a heading that repeats the title and a
// subject line (<p class="subjects">), and close with the date of their last change (<p
// class="date">); other pages simply have no such parts.
struct ArticleSections {
  // The first <h1>'s text when it only repeats the title (case and accents aside), on a page without
  // the navigation block; such a heading is left out of the body either way.
  std::string heading;
  std::string subjects;  // the subject line's text without its "Subject:" label
  std::string body;      // everything else but the navigation block and the date line
};

// Splits `html` (whose title, as the title list has it, is `title`) into those parts, each as
// PlainText makes it. The parts are looked for in the first 16 KiB only (the date line in the last
// 16 KiB); `poll` as for PlainText.
ArticleSections SplitArticle(std::string_view html, std::string_view title,
                             const std::function<void()>& poll = {});

// Appends the UTF-8 form of `code`; a value that is no Unicode scalar becomes U+FFFD.
void AppendUtf8(std::string& out, char32_t code);

}  // namespace vellumar
