/*
 * Gives the tests their POSIX needs: unique temporary folders, environment variables, read-only
 * files, a per-process file size limit and peak memory.
 */
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdlib>
#include <stdexcept>

#include "tests/support/test_platform.h"

namespace vellumar::test {

std::string CreateUniqueFolder(const std::string& parent, const std::string& prefix) {
  // mkdtemp replaces the six X characters in place, so the pattern becomes the created folder's
  // path.
  std::string pattern = parent + "/" + prefix + "XXXXXX";
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed in " + parent);
  return pattern;
}

void SetEnvironment(const char* name, const std::optional<std::string>& value) {
  if (value)
    setenv(name, value->c_str(), 1);
  else
    unsetenv(name);
}

void SetReadOnly(const std::string& path, bool readOnly) {
  if (chmod(path.c_str(), readOnly ? 0444 : 0644) != 0) throw std::runtime_error("chmod failed: " + path);
}

ScopedFileSizeLimit::ScopedFileSizeLimit(std::uint64_t bytes) {
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  oldSoft_ = old.rlim_cur;
  oldHard_ = old.rlim_max;
  // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of ending the process;
  // the old handler is kept for the destructor.
  oldHandler_ = signal(SIGXFSZ, SIG_IGN);
  rlimit limit = old;
  // Only the soft limit changes; a request above the hard limit makes setrlimit fail, leaving
  // Enforced() false.
  limit.rlim_cur = static_cast<rlim_t>(bytes);
  enforced_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

ScopedFileSizeLimit::~ScopedFileSizeLimit() {
  const rlimit old{static_cast<rlim_t>(oldSoft_), static_cast<rlim_t>(oldHard_)};
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldHandler_);
}

const char* const kTempFolderVariable = "TMPDIR";
const char* const kUserCacheVariable = "XDG_CACHE_HOME";

std::size_t PeakResidentBytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<std::size_t>(usage.ru_maxrss) * 1024;  // Linux counts KiB
}

}  // namespace vellumar::test
