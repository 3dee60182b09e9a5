#include "pages/page_folder.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "database/stream.h"
#include "pages/page_names.h"

namespace vellumar {

namespace {

bool IsKept(const std::string& name, bool Full) {
  if (name == "." || name == "..") return true;
  if (name == kStyleSheetName) return true;
  if (!Full && (name == kSearchPageName || name == kHelpPageName)) return true;
  return false;
}

}  // namespace

void ClearPageFolder(const std::string& PageFolder, bool Full) {
  // List first, delete afterwards: removing entries while a listing is open may make it skip some.
  // Paths and names cross as UTF-8 (char8_t): plain char would mean the ANSI code page on Windows.
  std::vector<std::string> names;
  std::error_code error;
  std::filesystem::directory_iterator it(std::u8string(PageFolder.begin(), PageFolder.end()), error);
  for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    const std::u8string name = it->path().filename().u8string();
    names.emplace_back(name.begin(), name.end());
  }

  for (const std::string& name : names)
    if (!IsKept(name, Full)) DeleteFile(PageFolder + name);  // folders, read-only and locked files stay
}

bool ExtractStyleSheet(Database& database, const std::string& PageFolder) {
  try {
    const std::string path = PageFolder + std::string(kStyleSheetName);
    if (FileExists(path)) return true;
    database.ExtractArticle(0, path);
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace vellumar
