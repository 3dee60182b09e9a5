#include "fuzz/fuzz_support.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "tests/support/fixtures.h"

namespace vellumar::fuzz {
namespace fs = std::filesystem;

const std::string& WorkFolder() {
  static const std::string folder = [] {
    std::string pattern = (fs::temp_directory_path() / "vellumar-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) Fail("cannot create the fuzz work folder");
    const std::string made = pattern + "/";
    fs::create_directories(made + "tmp");
    // From here on std::filesystem::temp_directory_path, and so every scratch file, lands inside.
    setenv("TMPDIR", (made + "tmp").c_str(), 1);
    return made;
  }();
  return folder;
}

std::string SubFolder(const std::string& name) {
  const std::string folder = WorkFolder() + name + "/";
  fs::create_directories(folder);
  return folder;
}

std::string ScratchFolder() { return WorkFolder() + "tmp/"; }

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
  f.articles.erase(2537);
  f.articles.erase(2670);
  f.titles.erase(2537);
  f.titles.erase(2670);
  return f.Bytes();
}

std::string SmallDatabaseBytes() { return test::SmallEncyclopedia().Bytes(); }

DocumentForms NullBrowser::ReadForms() {
  DocumentForms document;
  document.formElementCount = 1;
  document.forms.push_back({{"search_keyword", keyword}});
  return document;
}

}  // namespace vellumar::fuzz
