#include <chrono>
#include <filesystem>
#include <system_error>

#include "database/file_version.h"
#include "database/stream.h"
#include "database/windows_text.h"

namespace vellumar {

// Windows keeps no change time that std::filesystem shows; size and modification time stand in.
FileVersion ReadFileVersion(const std::string& path) {
  namespace fs = std::filesystem;
  const fs::path file(WideFromUtf8(path));
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  if (ec) throw FileError("Cannot open file \"" + path + "\". " + ec.message());
  const auto modified = fs::last_write_time(file, ec);
  if (ec) throw FileError("Cannot open file \"" + path + "\". " + ec.message());
  // The file clock's epoch is not the system clock's: converted through the difference of the two.
  const auto now = std::chrono::system_clock::now();
  const auto changed = now + (modified - fs::file_time_type::clock::now());
  FileVersion version;
  version.key = std::to_string(size) + ":" + std::to_string(modified.time_since_epoch().count());
  version.changed = std::chrono::duration_cast<std::chrono::nanoseconds>(changed.time_since_epoch()).count();
  return version;
}

}  // namespace vellumar
