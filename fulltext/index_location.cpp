#include "fulltext/index_location.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "database/identity.h"
#include "database/stream.h"
#include "fulltext/process.h"

namespace vellumar {

namespace fs = std::filesystem;

namespace {

constexpr const char* kMarkerName = "vellumar-index-complete";
constexpr const char* kMarkerFirstLine = "vellumar full-text index v1";
constexpr const char* kPartialSuffix = ".partial-";
constexpr const char* kIndexVersion = "v2-";
constexpr const char* kIdentityPrefix = "identity-";

}  // namespace

std::string IndexFolderName(const std::string& databasePath, const std::string& cacheFolder) {
  return kIndexVersion + DatabaseIdentity(databasePath, cacheFolder);
}

bool IsCompleteIndex(const std::string& folder) {
  std::ifstream marker(fs::path(folder) / kMarkerName);
  std::string line;
  return marker && std::getline(marker, line) && line == kMarkerFirstLine;
}

std::string PartialFolder(const std::string& folder) {
  std::string path = fs::path(folder).lexically_normal().string();
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path + kPartialSuffix + std::to_string(CurrentProcessId());
}

void MarkIndexComplete(const std::string& folder, const std::string& summary) {
  const fs::path path = fs::path(folder) / kMarkerName;
  std::ofstream marker(path, std::ios::binary | std::ios::trunc);
  marker << kMarkerFirstLine << '\n' << summary << '\n';
  marker.close();
  // A full disk shows here; the caller then removes the folder instead of renaming it.
  if (!marker) throw FileError("Cannot create file \"" + path.string() + "\". Write failed");
}

void RemoveOtherIndexes(const std::string& root, const std::string& keep) {
  std::error_code ec;
  for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name == keep || name.rfind(kIdentityPrefix, 0) == 0) continue;
    const auto partial = name.rfind(kPartialSuffix);
    if (partial != std::string::npos) {
      const long owner =
          std::strtol(name.c_str() + partial + std::char_traits<char>::length(kPartialSuffix), nullptr, 10);
      if (owner != CurrentProcessId() && ProcessIsRunning(owner)) continue;
    }
    std::error_code ignored;
    fs::remove_all(it->path(), ignored);
  }
}

}  // namespace vellumar
