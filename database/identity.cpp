#include "database/identity.h"

#include <bit>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <vector>

#include "database/file_version.h"
#include "database/stream.h"

namespace vellumar {

namespace {

// XXH64 with seed 0: four lanes over 32-byte stripes, so the hash runs at memory speed
// and the file's reading is the whole cost.
constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87ull;
constexpr std::uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Full;
constexpr std::uint64_t kPrime3 = 0x165667B19E3779F9ull;
constexpr std::uint64_t kPrime4 = 0x85EBCA77C2B2AE63ull;
constexpr std::uint64_t kPrime5 = 0x27D4EB2F165667C5ull;
constexpr std::size_t kStripe = 32;
// How long a file must have been left alone before its version key is trusted to name its bytes.
constexpr std::int64_t kSettled = 2'000'000'000;

std::uint64_t Rotl(std::uint64_t x, int r) { return (x << r) | (x >> (64 - r)); }

std::uint64_t Load(const unsigned char* p, int bytes) {
  std::uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];  // little-endian on every host
  return v;
}
std::uint64_t Load64(const unsigned char* p) {
  if constexpr (std::endian::native == std::endian::little) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
  } else {
    return Load(p, 8);
  }
}

std::uint64_t Round(std::uint64_t acc, std::uint64_t input) {
  acc += input * kPrime2;
  return Rotl(acc, 31) * kPrime1;
}

std::uint64_t Merge(std::uint64_t acc, std::uint64_t lane) {
  acc ^= Round(0, lane);
  return acc * kPrime1 + kPrime4;
}

class Hasher {
 public:
  // `bytes` must be a whole number of stripes, except in the last call.
  void Add(const unsigned char* bytes, std::size_t size) {
    std::size_t i = 0;
    for (; i + kStripe <= size; i += kStripe)
      for (int lane = 0; lane < 4; ++lane) lanes_[lane] = Round(lanes_[lane], Load64(bytes + i + 8 * lane));
    total_ += size;
    tail_.assign(bytes + i, bytes + size);
  }

  std::uint64_t Finish() const {
    std::uint64_t h;
    if (total_ >= kStripe) {
      h = Rotl(lanes_[0], 1) + Rotl(lanes_[1], 7) + Rotl(lanes_[2], 12) + Rotl(lanes_[3], 18);
      for (const std::uint64_t lane : lanes_) h = Merge(h, lane);
    } else {
      h = kPrime5;
    }
    h += total_;
    std::size_t i = 0;
    for (; i + 8 <= tail_.size(); i += 8)
      h = Rotl(h ^ Round(0, Load64(tail_.data() + i)), 27) * kPrime1 + kPrime4;
    if (i + 4 <= tail_.size()) {
      const std::uint64_t word = Load(tail_.data() + i, 4);
      h = Rotl(h ^ (word * kPrime1), 23) * kPrime2 + kPrime3;
      i += 4;
    }
    for (; i < tail_.size(); ++i) h = Rotl(h ^ (tail_[i] * kPrime5), 11) * kPrime1;
    h ^= h >> 33;
    h *= kPrime2;
    h ^= h >> 29;
    h *= kPrime3;
    h ^= h >> 32;
    return h;
  }

 private:
  std::uint64_t lanes_[4] = {kPrime1 + kPrime2, kPrime2, 0, 0 - kPrime1};
  std::uint64_t total_ = 0;
  std::vector<unsigned char> tail_;
};

std::string Hex(std::uint64_t value, std::size_t width = 1) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  do {
    text.insert(text.begin(), kDigits[value & 15]);
    value >>= 4;
  } while (value || text.size() < width);
  return text;
}

std::string HashFile(const std::string& path) {
  FileStream file(path, OpenMode::ReadShared);
  Hasher hasher;
  std::vector<unsigned char> buffer(1u << 20);  // a whole number of stripes
  std::uint64_t size = 0;
  for (;;) {
    std::size_t filled = 0;
    while (filled < buffer.size()) {
      const std::size_t got = file.Read(buffer.data() + filled, buffer.size() - filled);
      if (got == 0) break;
      filled += got;
    }
    hasher.Add(buffer.data(), filled);
    size += filled;
    if (filled < buffer.size()) break;
  }
  return Hex(hasher.Finish(), 16) + "-" + Hex(size);
}

// Each path's last known version and identity, for this process.
struct Remembered {
  std::string version;
  std::string identity;
};
std::mutex rememberedMutex;
std::map<std::string, Remembered>& RememberedIdentities() {
  static std::map<std::string, Remembered> remembered;
  return remembered;
}

std::filesystem::path CacheFile(const std::string& cacheFolder, const std::string& path) {
  return std::filesystem::path(cacheFolder) / ("identity-" + Hex(ContentHash(path), 16));
}

// The cache file holds the path, the version key and the identity, one a line; anything else is
// a miss.
std::string CachedIdentity(const std::filesystem::path& file, const std::string& path,
                           const std::string& version) {
  std::ifstream in(file, std::ios::binary);
  std::string cachedPath, cachedVersion, identity;
  if (std::getline(in, cachedPath) && std::getline(in, cachedVersion) && std::getline(in, identity) &&
      cachedPath == path && cachedVersion == version && !identity.empty())
    return identity;
  return {};
}

void CacheIdentity(const std::filesystem::path& file, const std::string& path, const std::string& version,
                   const std::string& identity) {
  if (path.find('\n') != std::string::npos) return;
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  // Written under a temporary name and renamed, so a reader never sees half a file.
  const std::filesystem::path partial = file.string() + ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out << path << '\n' << version << '\n' << identity << '\n';
    out.close();
    if (!out) {
      std::filesystem::remove(partial, ec);
      return;
    }
  }
  std::filesystem::rename(partial, file, ec);
  if (ec) std::filesystem::remove(partial, ec);
}

}  // namespace

std::uint64_t ContentHash(std::string_view bytes) {
  Hasher hasher;
  hasher.Add(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  return hasher.Finish();
}

std::string DatabaseIdentity(const std::string& path, const std::string& cacheFolder) {
  const FileVersion file = ReadFileVersion(path);
  const std::string& version = file.key;
  {
    std::lock_guard lock(rememberedMutex);
    const auto found = RememberedIdentities().find(path);
    if (found != RememberedIdentities().end() && found->second.version == version)
      return found->second.identity;
  }
  std::string identity;
  if (!cacheFolder.empty()) identity = CachedIdentity(CacheFile(cacheFolder, path), path, version);
  if (identity.empty()) {
    const auto started = std::chrono::duration_cast<std::chrono::nanoseconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
    identity = HashFile(path);
    // A file written while it was read may mix two versions, and one changed just before may be
    // changed again within the same tick of the system's file clock: neither identity is kept.
    if (ReadFileVersion(path).key != version || started - file.changed < kSettled) return identity;
    if (!cacheFolder.empty()) CacheIdentity(CacheFile(cacheFolder, path), path, version, identity);
  }
  std::lock_guard lock(rememberedMutex);
  RememberedIdentities()[path] = {version, identity};
  return identity;
}

}  // namespace vellumar
