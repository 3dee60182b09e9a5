/*
 * Tests the orx command line as a whole: how database text is escaped for the terminal, the main
 * help and each command's help, and exit status 2 with usage on standard error for unknown
 * commands and missing arguments. Most tests call the in-process Orx helper. The OrxExecutable
 * tests start the built program through RunProcess, so they also check byte-exact standard output
 * and the real exit status.
 */
#include <gtest/gtest.h>

#include "tests/tools/orx_test_support.h"
#include "tests/tools/run_process.h"
#include "tools/orx_util.h"

namespace vellumar::test {
namespace {

// One synopsis per command. The help tests check that the main help contains each one and that
// each command's help begins with it, so a changed usage line must be changed here too.
const char* const kSynopses[] = {
    "orx info DB",     "orx extract [--limit BYTES] DB N [OUT]",      "orx image DB N [OUT]",  "orx check DB",
    "orx pack SRC DB", "orx export [--limit BYTES] DB PAGE-NAME DIR", "orx search DB KEYWORD",
};

TEST(OrxTerminalText, QuotesControlBytesAndKeepsText) {
  // Each case pairs raw bytes with what TerminalText must return. Valid UTF-8 passes through,
  // control bytes become C-style escapes (ESC as \e), and a backslash is doubled. Bytes that do
  // not form valid UTF-8, including a sequence cut off at the end, become lowercase \xNN. The csi
  // case shows that a well-formed two-byte sequence for a C1 control is still escaped byte by
  // byte.
  const struct {
    std::string text;
    std::string shown;
  } cases[] = {
      {"Plain title, caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
       "Plain title, caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"\x1b]0;pwned\x07\x1b[2J", "\\e]0;pwned\\a\\e[2J"},
      {"a\bb\rc\nd\te\ff\vg", "a\\bb\\rc\\nd\\te\\ff\\vg"},
      {std::string("nul\0del\x7f", 8), "nul\\x00del\\x7f"},
      {"back\\slash", "back\\\\slash"},
      {"csi \xC2\x9B"
       "31m",
       "csi \\xc2\\x9b31m"},
      {"latin-1 \xE9t\xE9 \x9B", "latin-1 \\xe9t\\xe9 \\x9b"},
      {"cut \xE2\x82", "cut \\xe2\\x82"},
  };
  for (const auto& c : cases) EXPECT_EQ(orx::TerminalText(c.text), c.shown) << c.shown;
}

// Titles are the database's: printed raw, a terminal obeyed their escapes and CR or LF split one
// result over several lines.
TEST(OrxSearch, TitlesWithControlBytesPrintOneLinePerResult) {
  TempDir dir;
  Fixture f = SmallEncyclopedia();
  f.titles[1] = "red\x1b[31m\a";
  f.titles[2] = "two\r\nlines";
  f.titles[3] = "back\bspace";
  WriteFileBytes(dir / "db.orx", f.Bytes());
  const OrxResult result = Orx({"search", dir / "db.orx", "greek"});
  EXPECT_EQ(result.code, 0) << result.err;
  // Each result is the article number, a tab and the escaped title, so a CR or LF inside a title
  // can no longer split one result over several lines.
  EXPECT_EQ(result.out, "1\tred\\e[31m\\a\n2\ttwo\\r\\nlines\n3\tback\\bspace\n");
}

TEST(OrxCli, MainHelpListsEveryCommand) {
  for (const char* flag : {"--help", "-h"}) {
    const OrxResult r = Orx({flag});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, "");
    for (const char* synopsis : kSynopses) EXPECT_NE(r.out.find(synopsis), std::string::npos) << synopsis;
  }
}

TEST(OrxCli, CommandHelpStartsWithItsUsage) {
  for (const char* synopsis : kSynopses) {
    const std::string text = synopsis;
    // Takes the word after "orx ": for example, "orx extract [--limit BYTES] DB N [OUT]" gives
    // "extract".
    const std::string command = text.substr(4, text.find(' ', 4) - 4);
    const OrxResult r = Orx({command, "--help"});
    EXPECT_EQ(r.code, 0) << command;
    EXPECT_EQ(r.err, "") << command;
    // rfind from position 0 returns 0 only when the output starts with the usage line followed by
    // a blank line.
    EXPECT_EQ(r.out.rfind("Usage: " + text + "\n\n", 0), 0u) << r.out;
    EXPECT_GT(r.out.size(), text.size() + 40) << command;  // more than the synopsis alone
  }
  // The pack help documents the source folder.
  const std::string pack = Orx({"pack", "--help"}).out;
  for (const char* part :
       {"style.css", "articles/N.htm", "images/N.jpg", "titles.tsv", "keywords.tsv", "lzma.tsv", "raw/N.bin"})
    EXPECT_NE(pack.find(part), std::string::npos) << part;
}

TEST(OrxCli, UnknownOrMissingCommandGivesUsageOnStandardErrorAndExitTwo) {
  // An empty argument list, an unknown word, a known command in the wrong case and a flag that is
  // not a command all take the same path. The unknown-command message is checked only when there
  // is a first argument to quote.
  const std::vector<std::vector<std::string>> cases = {{}, {"frobnicate"}, {"INFO", "db"}, {"--version"}};
  for (const auto& args : cases) {
    const OrxResult r = Orx(args);
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("Usage: orx COMMAND"), std::string::npos) << r.err;
    if (!args.empty()) {
      EXPECT_NE(r.err.find("unknown command \"" + args[0] + "\""), std::string::npos) << r.err;
    }
  }
  const OrxResult info = Orx({"info"});
  EXPECT_EQ(info.code, 2);
  EXPECT_NE(info.err.find("Usage: orx info DB"), std::string::npos);
  // A database that cannot be opened counts as a file problem, exit 2, and its path is quoted in
  // the message.
  const OrxResult missing = Orx({"info", "/nonexistent/db.orx"});
  EXPECT_EQ(missing.code, 2);
  EXPECT_NE(missing.err.find("\"/nonexistent/db.orx\""), std::string::npos) << missing.err;
}

TEST(OrxExecutable, ExtractWritesBinaryCleanBytesToStandardOutput) {
  TempDir dir;
  const std::string src = StandardSource(dir / "src");
  // Runs the built executable rather than orx::Main, so the page's NUL, CR LF and high bytes must
  // come through the process's real standard output unchanged.
  ProcessResult r = RunProcess(ORX_EXECUTABLE, {"pack", src, dir / "db.orx"}, dir.path());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  r = RunProcess(ORX_EXECUTABLE, {"extract", dir / "db.orx", "2"}, dir.path());
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, Page(2));
  // Article 3 is a gap in StandardSource, so extraction fails with exit 1 and the message names
  // the article.
  r = RunProcess(ORX_EXECUTABLE, {"extract", dir / "db.orx", "3", dir / "3.htm"}, dir.path());
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("article 3"), std::string::npos) << r.err;
}

TEST(OrxExecutable, UnknownCommandExitsTwoWithUsageOnStandardError) {
  TempDir dir;
  const ProcessResult r = RunProcess(ORX_EXECUTABLE, {"bogus"}, dir.path());
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("Usage: orx COMMAND"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace vellumar::test
