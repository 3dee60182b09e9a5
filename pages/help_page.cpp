/*
 * Builds the help page as one HTML string and shows it. The string is the shared page opening, an
 * inline style sheet built from kStyleRules, a title, then five paragraphs. ShowHelpPage writes it
 * into the page folder and navigates there. If writing or navigating throws, it falls back to the
 * subjects index article through ShowArticle.
 */
#include "pages/help_page.h"

#include <array>
#include <string_view>
#include <utility>

#include "database/format.h"
#include "pages/page_file.h"
#include "pages/page_names.h"

namespace vellumar {

namespace {

// Each pair is a selector and its declarations, written in this order as "selector {declarations}"
// with nothing between rules, so later rules win over earlier ones of equal specificity. The 17 in
// the type must equal the number of entries: with fewer, the rest are empty pairs that print as "
// {}"; with more, this does not compile.
constexpr std::array<std::pair<std::string_view, std::string_view>, 17> kStyleRules = {{
    {"body", "color: black;margin: 10;padding: 0;"},
    {"a", "text-decoration: none;color: #002bb8;background: none;"},
    {"a:visited", "color: #5a3696;"},
    {"a:active", "color: #faa700;"},
    {"a:hover", "text-decoration: underline;"},
    {"a.stub", "color: #772233;"},
    {"img", "border: none;vertical-align: middle;"},
    {"p", "margin: .4em 0 .5em 0;line-height: 1.5em;"},
    {"p img", "margin: 0;"},
    {"hr", "height: 1px;color: #aaa;background-color: #aaa;border: 0;margin: .2em 0 .2em 0;"},
    {"h1, h2, h3, h4, h5, h6",
     "color: black;background: none;font-weight: normal;margin: 0;border-bottom: 1px solid #aaa;"},
    {"ul", "line-height: 1.5em;list-style-type: square;margin: .3em 0 0 1.5em;padding: 0;"},
    {"ol", "line-height: 1.5em;margin: .3em 0 0 3.2em;padding: 0;"},
    {"li", "margin-bottom: .1em;"},
    {"dt", "font-weight: bold;margin-bottom: .1em;"},
    {"dl", "margin-top: .2em;margin-bottom: .5em;"},
    {"dd", "line-height: 1.5em;margin-left: 2em;margin-bottom: .1em;"},
}};

constexpr std::string_view kSiteAddress = "https://vellumar.example.org/";

// Links open in a window of their own, outside the reader.
std::string Link(std::string_view address, std::string_view text) {
  // Address and text go in unescaped, so callers pass text that is already HTML.
  std::string link = "<a href=\"";
  link += address;
  link += "\" target=_blank>";
  link += text;
  link += "</a>";
  return link;
}

std::string Paragraphs() {
  const std::array<std::string, 5> paragraphs = {
      "Thank you for using Vellumar. The collection it opens is a hand-reviewed selection of "
      "encyclopedia articles on computing: some 12,000 entries with about three quarters of a "
      "million words, a few of them with pictures, all readable without a network connection.",

      "The articles come from the " + Link("https://foldoc.org/", "Free On-line Dictionary of Computing") +
          ", shared under the GNU Free Documentation License; you can download the collection " +
          Link("https://vellumar.example.org/download", "here") +
          ". Vellumar is free and runs on Linux (Debian 12) and Windows. Visit the " +
          Link(kSiteAddress, "Vellumar Project") + " for help, updates and versions for other systems.",

      "To begin, use one of the four commands at the top left of the window (Subjects Index, "
      "Title Index, Search for keywords, Random subject), or follow any link in an article.",

      "If Vellumar is useful to you, please spread links to its web site in forums, blogs and web "
      "pages: " +
          Link(kSiteAddress, kSiteAddress) + ". Thank you!",

      "Author: Mira Tollenaar<br>Dedicated to everyone who keeps a library open late.",
  };
  std::string body;
  // Two line breaks separate the paragraphs rather than end them, so nothing follows the last
  // paragraph.
  for (std::size_t i = 0; i < paragraphs.size(); ++i) {
    if (i > 0) body += "<br><br>";
    body += paragraphs[i];
  }
  return body;
}

}  // namespace

std::string HelpPageText() {
  std::string text(kPageOpening);
  // CR is the line break in this text; WritePageFile turns each one into CR LF when the page is
  // written.
  text += "\r<style type=\"text/css\">\r";
  for (const auto& [selector, declarations] : kStyleRules) {
    text += selector;
    text += " {";
    text += declarations;
    text += "}";
  }
  text += "</style>\r</head>\r";
  text += "<body leftmargin=10><center><h2>Vellumar</h2></center><br><br>";
  text += Paragraphs();
  return text;
}

void ShowHelpPage(PageContext& context) {
  // Set only after Navigate returns, so a failure in either writing or navigating leads to the
  // fallback.
  bool shown = false;
  try {
    const std::string path = context.PageFolder + std::string(kHelpPageName);
    WritePageFile(path, HelpPageText());
    context.Web.Navigate(path);
    shown = true;
  } catch (...) {
    // Answered below by the subject index, without a message.
  }
  // Outside the catch: a failure of the replacement page reaches the caller.
  if (!shown) ShowArticle(context, ArticlePageName(kSubjectsIndexArticle));
}

}  // namespace vellumar
