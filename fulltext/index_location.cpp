#include "fulltext/index_location.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "database/database.h"
#include "database/stream.h"
#include "fulltext/process.h"

namespace vellumar {

namespace fs = std::filesystem;

namespace {

constexpr const char* kMarkerName = "vellumar-index-complete";
constexpr const char* kMarkerFirstLine = "vellumar full-text index v1";
constexpr const char* kPartialSuffix = ".partial-";

struct Fnv1a {
  std::uint64_t value = 0xcbf29ce484222325ull;
  void Add(std::string_view bytes) {
    for (const char c : bytes) {
      value ^= static_cast<unsigned char>(c);
      value *= 0x100000001b3ull;
    }
  }
};

std::string Hex(std::uint64_t value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  do {
    text.insert(text.begin(), kDigits[value & 15]);
    value >>= 4;
  } while (value);
  return text;
}

}  // namespace

std::string IndexFolderName(const std::string& databasePath) {
  std::error_code ec;
  const auto size = fs::file_size(databasePath, ec);
  if (ec) throw FileError("Cannot open file \"" + databasePath + "\". " + ec.message());
  const auto modified = fs::last_write_time(databasePath, ec);
  if (ec) throw FileError("Cannot open file \"" + databasePath + "\". " + ec.message());
  const auto ticks =
      std::chrono::duration_cast<std::chrono::nanoseconds>(modified.time_since_epoch()).count();

  Database database;
  database.Open(databasePath);
  Fnv1a hash;
  hash.Add(database.ReadBytes(Extent{0, kTitlesPosition}));
  // ReadBytes stops at the end of the file, so a hostile count costs no more than the file holds.
  const BlockPositions& p = database.positions();
  hash.Add(database.ReadBytes(
      Extent{p.ArticleIndexOffset, 4 * (std::int64_t{database.header().ArticleCount} + 1)}));
  hash.Add(
      database.ReadBytes(Extent{p.ImageIndexOffset, 4 * (std::int64_t{database.header().ImageCount} + 1)}));
  return "v1-" + Hex(size) + "-" + Hex(static_cast<std::uint64_t>(ticks)) + "-" + Hex(hash.value);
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
    if (name == keep) continue;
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
