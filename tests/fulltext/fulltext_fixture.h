#pragma once
// Small encyclopedias for the full-text tests, built by the project's writer.
#include <string>

#include "tests/support/fixtures.h"

namespace vellumar::test {

// Articles chosen so each query form has one right answer: a title word against body mentions,
// a phrase against the same words apart, a stem, a prefix, escaping, a damaged entry (6), an unused
// number (7), and the two index articles full of the same words.
inline Fixture FullTextEncyclopedia() {
  Fixture f;
  f.articles[1] =
      "<html><head><title>Compiler</title></head><body><h1>Compiler</h1><p>A program that translates "
      "source code into machine code.</p></body></html>";
  f.articles[2] =
      "<html><body><h1>Interpreter</h1><p>Runs a program directly, without compiling it first; slower "
      "than running machine code.</p></body></html>";
  f.articles[3] =
      "<html><body><h1>Quantum computing</h1><p>It uses qubits instead of bits; quantum computing needs "
      "cold.</p></body></html>";
  f.articles[4] =
      "<html><body><h1>Mancala</h1><p>A family of board games. Some say &lt;script&gt; &amp; AT&amp;T "
      "played mancala on &quot;Fridays&quot;.</p><script>var hidden = 'zebrafish';</script></body></html>";
  f.articles[5] =
      "<html><body><h1>Computing</h1><p>Computing is the use of computers; quantum effects are left to "
      "physics.</p></body></html>";
  f.rawArticles[6] = std::string("\x5d\x00\x00\x10\x00\x40\x00\x00\x00\x00\x00\x00\x00garbage-bytes", 26);
  f.articles[8] =
      "<html><body><h1>Lexer</h1><p>The first stage of a compiler. A compiler calls the lexer before the "
      "parser; every compiler has one, and so do many tools that are no compiler at all.</p></body></html>";
  f.articles[2537] = "<html><body><h1>Title Index</h1><a href=\"1.htm\">Compiler</a> zebrafish</body></html>";
  f.articles[2670] =
      "<html><body><h1>Subjects Index</h1><a href=\"1.htm\">Compiler</a> zebrafish</body></html>";
  f.titles = {{1, "Compiler"},       {2, "Interpreter"},    {3, "Quantum computing"},
              {4, "<i>Mancala</i>"}, {5, "Computing"},      {6, "Damaged"},
              {8, "Lexer"},          {2537, "Title Index"}, {2670, "Subjects Index"}};
  return f;
}

// `count` articles that all contain the word "common", numbered from 1.
inline Fixture ManyArticles(int count) {
  Fixture f;
  for (int n = 1; n <= count; ++n) {
    f.articles[n] = "<p>Article " + std::to_string(n) + " is a common article.</p>";
    f.titles[n] = "Article " + std::to_string(n);
  }
  return f;
}

// The full-text fixture for the GUI test: its subject index links to a full-text search, as the
// keyword page's "search all articles" link does, and 8,000 filler articles make the index build
// last long enough to be seen.
inline Fixture FullTextGuiEncyclopedia() {
  Fixture f = FullTextEncyclopedia();
  f.articles[2670] =
      "<html><body><h1>Subjects Index</h1><a href=\"fulltext.htm?q=compiling&amp;start=0\">Search all "
      "articles "
      "for compiling</a></body></html>";
  for (int n = 3000; n < 11000; ++n) {
    f.articles[n] = "<p>Filler article " + std::to_string(n) + " about nothing in particular.</p>";
    f.titles[n] = "Filler " + std::to_string(n);
  }
  return f;
}

}  // namespace vellumar::test
