#pragma once
// What tests need from the operating system; one implementation per platform
// (test_platform_posix.cpp, test_platform_win.cpp).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace vellumar::test {

// Creates a new, uniquely named folder inside `parent` and returns its path (no trailing delimiter).
std::string CreateUniqueFolder(const std::string& parent, const std::string& prefix);

// Sets the process environment variable `name`, or removes it for nullopt.
void SetEnvironment(const char* name, const std::optional<std::string>& value);

// Marks a file read-only the way this system shows it (no write permission bits on POSIX, the
// read-only attribute on Windows), or writable again.
void SetReadOnly(const std::string& path, bool readOnly);

// The environment variable that names the per-user cache folder (XDG_CACHE_HOME, LOCALAPPDATA).
extern const char* const kUserCacheVariable;

// The environment variable that names the temporary folder (TMPDIR; TMP, which Windows reads first).
extern const char* const kTempFolderVariable;

// Files this process writes cannot grow past `bytes`, and a write past it fails (EFBIG) instead of
// raising a signal: the file system "runs out of room" for one scope. POSIX only (RLIMIT_FSIZE);
// Windows has no per-process limit of the kind, and Enforced() says so.
class ScopedFileSizeLimit {
 public:
  explicit ScopedFileSizeLimit(std::uint64_t bytes);
  ~ScopedFileSizeLimit();
  ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
  ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;
  bool Enforced() const { return enforced_; }

 private:
  bool enforced_ = false;
  std::uint64_t oldSoft_ = 0, oldHard_ = 0;
  void (*oldHandler_)(int) = nullptr;
};

// The largest resident memory this process has had, in bytes.
std::size_t PeakResidentBytes();

}  // namespace vellumar::test
