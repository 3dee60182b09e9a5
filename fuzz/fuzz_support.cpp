#include "fuzz/fuzz_support.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "database/format.h"
#include "tests/support/fixtures.h"
#include "tests/support/temp_dir.h"

namespace vellumar::fuzz {
namespace fs = std::filesystem;

const std::string& WorkFolder() {
  static const test::TempDir folder;
  return folder.path();
}

std::string SubFolder(const std::string& name) {
  const std::string folder = WorkFolder() + name + "/";
  fs::create_directories(folder);
  return folder;
}

void EmptyFolder(const std::string& folder) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) fs::remove_all(entry.path(), ec);
}

std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

void Fail(const std::string& what) {
  std::fprintf(stderr, "invariant broken: %s\n", what.c_str());
  std::abort();
}

std::string TinyDatabaseBytes() {
  test::Fixture f = test::SmallEncyclopedia();
  for (const std::int32_t index : {kTitleIndexArticle, kSubjectsIndexArticle}) {
    f.articles.erase(index);
    f.titles.erase(index);
  }
  return f.Bytes();
}

std::string SmallDatabaseBytes() { return test::SmallEncyclopedia().Bytes(); }

DocumentForms KeywordForm(const std::string& keyword) {
  DocumentForms document;
  document.formElementCount = 1;
  document.forms.push_back({{"search_keyword", keyword}});
  return document;
}

}  // namespace vellumar::fuzz
