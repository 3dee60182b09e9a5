#pragma once
// What tells one version of a file from the next without reading it; private to database/.
#include <cstdint>
#include <string>

namespace vellumar {

struct FileVersion {
  // Changes whenever the file is written or replaced: device, inode, size, modification and
  // status-change times where the system has them.
  std::string key;
  // When the file last changed, in nanoseconds of the system clock. The system stamps files from a
  // coarse clock (milliseconds), so a key is only trusted once this lies a while in the past.
  std::int64_t changed = 0;
};

// Throws FileError naming the file.
FileVersion ReadFileVersion(const std::string& path);

}  // namespace vellumar
