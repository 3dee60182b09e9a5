#include "fulltext/index_location.h"

#include <algorithm>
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
constexpr const char* kMarkerFirstLine = "vellumar full-text index v3";
constexpr const char* kPartialSuffix = ".partial-";
constexpr const char* kIndexVersion = "v3-";

std::string StripTrailingSeparators(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// "v" and a layout number, a hyphen, then what the identity is made of (hexadecimal digits and
// hyphens): the names IndexFolderName gives, of this layout and of earlier ones.
bool IsIndexFolderName(const std::string& name) {
  if (name.size() < 3 || name[0] != 'v') return false;
  std::size_t i = 1;
  while (i < name.size() && name[i] >= '0' && name[i] <= '9') ++i;
  if (i == 1 || i >= name.size() || name[i] != '-' || i + 1 == name.size()) return false;
  return name.find_first_not_of("0123456789abcdef-", i) == std::string::npos;
}

}  // namespace

std::string IndexFolderName(const std::string& databasePath, const std::string& cacheFolder) {
  return kIndexVersion + DatabaseIdentity(databasePath, cacheFolder);
}

std::string IndexFolderNameOf(const std::string& identity) { return kIndexVersion + identity; }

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

void RemoveOtherIndexes(const std::string& root, const std::vector<std::string>& keep) {
  std::error_code ec;
  // A root that is a link leads somewhere the reader did not make: nothing there is touched.
  if (fs::is_symlink(fs::symlink_status(StripTrailingSeparators(root), ec))) return;
  for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (std::find(keep.begin(), keep.end(), name) != keep.end()) continue;
    std::error_code statusError;
    // Only real folders named as this program names indexes; links and anything else stay.
    if (!fs::is_directory(it->symlink_status(statusError)) || statusError) continue;
    std::string base = name;
    const auto partial = name.rfind(kPartialSuffix);
    if (partial != std::string::npos) {
      const std::string owner = name.substr(partial + std::char_traits<char>::length(kPartialSuffix));
      if (owner.empty() || owner.find_first_not_of("0123456789") != std::string::npos) continue;
      const long pid = std::strtol(owner.c_str(), nullptr, 10);
      if (pid != CurrentProcessId() && ProcessIsRunning(pid)) continue;
      base = name.substr(0, partial);
    }
    if (!IsIndexFolderName(base)) continue;
    std::error_code ignored;
    fs::remove_all(it->path(), ignored);
  }
}

std::vector<std::string> IdentitiesOfIndexes(const std::string& root) {
  std::vector<std::string> identities;
  const std::string prefix = kIndexVersion;
  std::error_code ec;
  for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.starts_with(prefix) && IsIndexFolderName(name)) identities.push_back(name.substr(prefix.size()));
  }
  return identities;
}

}  // namespace vellumar
