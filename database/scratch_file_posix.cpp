#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "database/scratch_file.h"
#include "database/stream.h"

namespace vellumar {

ScratchFile::ScratchFile() {
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
  if (ec) {
    const char* configured = std::getenv("TMPDIR");
    throw FileError("Cannot create file \"" + std::string(configured ? configured : "") +
                    "/vellumar-XXXXXX.dat\". " + ec.message());
  }
  std::string pattern = (folder / "vellumar-XXXXXX.dat").string();
  // mkstemps creates the file with O_EXCL: an existing file is never opened, let alone overwritten.
  const int fd = mkstemps(pattern.data(), 4);
  if (fd < 0) throw FileError("Cannot create file \"" + pattern + "\". " + std::strerror(errno));
  ::close(fd);
  path_ = std::move(pattern);
}

ScratchFile::~ScratchFile() { ::unlink(path_.c_str()); }

}  // namespace vellumar
