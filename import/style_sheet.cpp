/*
 * Builds the collection's single style sheet: a comment line carrying the caller's heading, then a
 * fixed set of rules for the body, the navigation bar, headings, links, code blocks, floating
 * figures with captions, two-column lists, range paragraphs and the letter index.
 */
#include "import/style_sheet.h"

namespace vellumar::import {

std::string StyleSheet(std::string_view heading) {
  return "/* " + std::string(heading) + " */\n" +
         R"css(body { font-family: "DejaVu Serif", Georgia, serif; font-size: 16px; line-height: 1.45;
       color: #1f2328; background: #fbfaf7; margin: 0 auto; padding: 0 1.5em 2em 1.5em; max-width: 52em; }
.nav { font-family: "DejaVu Sans", Verdana, sans-serif; font-size: 13px; padding: 0.5em 0;
       border-bottom: 1px solid #d8d2c4; margin-bottom: 0.5em; }
.nav a { color: #6b4f1d; }
h1 { font-size: 1.8em; font-weight: normal; color: #3b2a0e; margin: 0.4em 0 0.2em 0;
     border-bottom: 2px solid #c9a64a; padding-bottom: 0.15em; }
h2 { font-size: 1.25em; font-weight: normal; color: #3b2a0e; margin: 1.2em 0 0.4em 0; }
a { color: #1b5e9e; text-decoration: none; }
a:hover { text-decoration: underline; }
a.outside { color: #5a6b7d; }
a.outside:after { content: " \2197"; font-size: 0.8em; }
p { margin: 0.6em 0; }
pre { font-family: "DejaVu Sans Mono", monospace; font-size: 14px; background: #f1eee6;
      border-left: 3px solid #d8d2c4; padding: 0.5em 0.8em; overflow-x: auto; }
.aliases, .subjects, .count, .edition { font-family: "DejaVu Sans", Verdana, sans-serif; font-size: 13px; color: #6a6457; }
.subjects a { color: #6b4f1d; }
.date { font-size: 13px; color: #8a8475; font-style: italic; }
.figure { float: right; margin: 0 0 1em 1.5em; padding: 6px; background: #ffffff;
          border: 1px solid #d8d2c4; }
.figure img { display: block; }
.caption { font-family: "DejaVu Sans", Verdana, sans-serif; font-size: 12px; color: #6a6457;
           margin: 0.3em 0 0 0; max-width: 240px; }
.columns { overflow: hidden; margin: 0.6em 0; }
.columns ul { float: left; box-sizing: border-box; margin: 0; padding: 0 1em 0 1.2em; }
.columns ul.of2 { width: 50%; }
p.ranges { margin: 0.3em 0; padding: 0.2em 0 0.3em 4.5em; text-indent: -4.5em;
           border-bottom: 1px solid #ebe6da; }
p.ranges .initial { display: inline-block; width: 3.6em; text-indent: 0; font-size: 1.25em;
                    color: #3b2a0e; }
p.subject-list { line-height: 1.7; }
.letters a { display: inline-block; min-width: 1.6em; text-align: center; }
)css";
}

}  // namespace vellumar::import
