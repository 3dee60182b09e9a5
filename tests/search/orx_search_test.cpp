/*
 * Runs the orx search command against a small encyclopedia written to a temporary file, and checks
 * its exit code, standard output and error output together. Exit code 0 covers two results: hits,
 * printed one number-and-title line each in posting order, and a listed keyword with no hits. Code
 * 1 covers an unlisted keyword and a posting that names no title. Code 2 covers a wrong argument
 * count and an unreadable file. SetUp adds the keyword "orphan", whose second posting, 40000,
 * names no article.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "tests/support/fixtures.h"
#include "tests/support/temp_dir.h"
#include "tools/orx_commands.h"

namespace vellumar {
namespace {

struct Outcome {
  int code;
  std::string out;
  std::string err;
};

// Captures both streams in strings so the command's whole output can be compared exactly.
Outcome Search(const orx::Args& args) {
  std::ostringstream out, err;
  const int code = orx::RunSearch(args, out, err);
  return {code, out.str(), err.str()};
}

class OrxSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    test::Fixture f = test::SmallEncyclopedia();
    f.keywords.push_back({"orphan", {1, 40000}});
    test::WriteFileBytes(db, f.Bytes());
  }
  test::TempDir dir;
  std::string db = dir / "small.orx";
};

TEST_F(OrxSearch, PrintsOneLinePerHitInPostingOrder) {
  const struct {
    std::string keyword;
    std::string out;
  } cases[] = {
      {"GREEK", "1\tAlpha\n2\tBeta\n3\tGamma\n"},
      {"letter", "3\tGamma\n2\tBeta\n"},
      {"empty", "No results for empty\n"},
  };
  // The typed keyword is matched lower-cased, so GREEK finds greek. The keyword "empty" has no
  // postings and still exits with 0.
  for (const auto& c : cases) {
    const Outcome o = Search({db, c.keyword});
    EXPECT_EQ(o.code, 0) << c.keyword;
    EXPECT_EQ(o.out, c.out) << c.keyword;
    EXPECT_EQ(o.err, "") << c.keyword;
  }
}

TEST_F(OrxSearch, KeywordNotInTheListFails) {
  const Outcome o = Search({db, "Paris"});
  EXPECT_EQ(o.code, 1);
  EXPECT_EQ(o.out, "");
  EXPECT_NE(o.err.find("\"paris\" is not in the keyword list of " + db), std::string::npos) << o.err;
}

TEST_F(OrxSearch, PostingWithoutTitleFailsWithTheListError) {
  const Outcome o = Search({db, "orphan"});
  EXPECT_EQ(o.code, 1);
  EXPECT_EQ(o.out, "");
  // The index reported is the posting plus one, which is the titles list position of article
  // 40000.
  EXPECT_NE(o.err.find("List index out of bounds (40001)"), std::string::npos) << o.err;
}

TEST_F(OrxSearch, UsageAndFileErrors) {
  const Outcome missing = Search({dir / "none.orx", "greek"});
  EXPECT_EQ(missing.code, 2);
  EXPECT_NE(missing.err.find(dir / "none.orx"), std::string::npos) << missing.err;
  // No arguments, one argument or three arguments all give the usage line with code 2.
  for (const orx::Args& args : {orx::Args{}, orx::Args{db}, orx::Args{db, "a", "b"}}) {
    const Outcome o = Search(args);
    EXPECT_EQ(o.code, 2);
    EXPECT_NE(o.err.find("usage: orx search DB KEYWORD"), std::string::npos);
  }
}

}  // namespace
}  // namespace vellumar
