#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "database/file_version.h"
#include "database/stream.h"

namespace vellumar {

FileVersion ReadFileVersion(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0)
    throw FileError("Cannot open file \"" + path + "\". " + std::strerror(errno));
  // The change time cannot be set back by a user, so a file rewritten with its old modification
  // time still gets a new key.
  FileVersion version;
  version.key = std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino) + ":" +
                std::to_string(info.st_size) + ":" + std::to_string(info.st_mtim.tv_sec) + "." +
                std::to_string(info.st_mtim.tv_nsec) + ":" + std::to_string(info.st_ctim.tv_sec) + "." +
                std::to_string(info.st_ctim.tv_nsec);
  version.changed = std::int64_t{info.st_ctim.tv_sec} * 1000000000 + info.st_ctim.tv_nsec;
  return version;
}

}  // namespace vellumar
