#pragma once
// Running `orx` in-process and building pack source folders for the tool's tests.
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "database/database_writer.h"
#include "tests/support/fixtures.h"
#include "tests/support/temp_dir.h"
#include "tools/orx_commands.h"

namespace vellumar::test {

struct OrxResult {
  int code = -1;
  std::string out;
  std::string err;
};

inline OrxResult Orx(const std::vector<std::string>& args) {
  std::ostringstream out;
  std::ostringstream err;
  OrxResult result;
  result.code = orx::Main(args, out, err);
  result.out = out.str();
  result.err = err.str();
  return result;
}

// Writes `bytes` to `root` + `relative`, creating the folders on the way.
inline void Put(const std::string& root, const std::string& relative, const std::string& bytes) {
  const std::filesystem::path path = std::filesystem::path(root) / relative;
  std::filesystem::create_directories(path.parent_path());
  WriteFileBytes(path.string(), bytes);
}

// A page with a NUL, CR LF and high bytes, so a lossy copy anywhere shows.
inline std::string Page(int n) {
  std::string page = "<html><body><h1>Page " + std::to_string(n) + "</h1>\r\n";
  for (int i = 0; i < 40; ++i)
    page += "<p>line " + std::to_string(i * n) + " of page " + std::to_string(n) + "</p>\n";
  page += std::string("\0\xE9\xFF", 3) + "</body></html>";
  return page;
}

// A small source folder: articles 1, 2 and 4 (3 is a gap), images 1 and 3 (0 and 2 are gaps),
// titles for the three articles, three keywords.
inline std::string StandardSource(const std::string& root) {
  Put(root, "style.css", "body { margin: 0 }\n");
  Put(root, "articles/1.htm", Page(1));
  Put(root, "articles/2.htm", Page(2));
  Put(root, "articles/4.htm", Page(4));
  Put(root, "images/1.jpg", "\xFF\xD8 image one \xFF\xD9");
  Put(root, "images/3.jpg", "\xFF\xD8 image three, a bit longer \xFF\xD9");
  Put(root, "titles.tsv", "1\tAlpha\n2\tBeta\r\n4\tDelta\n");
  Put(root, "keywords.tsv", "alpha\t1\nboth\t1 2\n\nfour\t4\n");
  return root;
}

// The stored bytes of article entry n of a database file's bytes.
inline std::string StoredArticle(const std::string& db, std::int32_t n) {
  return InMemory(db).ArticleEntry(n);
}

}  // namespace vellumar::test
