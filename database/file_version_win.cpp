/*
 * Builds a file's version key and change time from a single handle opened only to read attributes.
 * The volume serial and file index are printed as fixed-width hex, and the size and two timestamps
 * as decimals. The change time is converted from 100 ns ticks since 1601 to nanoseconds since
 * 1970, so it compares with the POSIX version's `changed`.
 */
#include <windows.h>

#include <cstdint>
#include <string>

#include "database/file_version.h"
#include "database/stream.h"
#include "database/windows_text.h"

namespace vellumar {

namespace {

constexpr std::int64_t kUnixEpochInFileTime = 116444736000000000;  // 1970-01-01 in 100 ns since 1601

// Always sixteen lowercase digits, zero-padded; for example, 0x1f gives "000000000000001f".
std::string Hex(std::uint64_t value) {
  char text[17];
  static const char* digits = "0123456789abcdef";
  for (int i = 15; i >= 0; --i, value >>= 4) text[i] = digits[value & 0xF];
  text[16] = '\0';
  return text;
}

// Join(1, 2) is 4294967298.
std::uint64_t Join(DWORD high, DWORD low) { return (std::uint64_t{high} << 32) | low; }

// Closes the handle on every exit from ReadFileVersion, including the throws after a failed query.
struct Handle {
  HANDLE value;
  ~Handle() {
    if (value != INVALID_HANDLE_VALUE) CloseHandle(value);
  }
};

}  // namespace

// The volume and file index stand for the device and inode, and the change time (which a program
// cannot set back as it can the modification time) for the status-change time.
FileVersion ReadFileVersion(const std::string& path) {
  const std::wstring wide = WideFromUtf8(path);
  // Full sharing keeps readers and writers of the file unblocked, and FILE_FLAG_BACKUP_SEMANTICS
  // lets the same call open a folder.
  const Handle file{CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)};
  if (file.value == INVALID_HANDLE_VALUE)
    throw FileError("Cannot open file \"" + path + "\". " + SystemReason(GetLastError()));
  BY_HANDLE_FILE_INFORMATION identity{};
  FILE_BASIC_INFO times{};
  if (!GetFileInformationByHandle(file.value, &identity) ||
      !GetFileInformationByHandleEx(file.value, FileBasicInfo, &times, sizeof times))
    throw FileError("Cannot open file \"" + path + "\". " + SystemReason(GetLastError()));
  FileVersion version;
  version.key =
      Hex(identity.dwVolumeSerialNumber) + ":" + Hex(Join(identity.nFileIndexHigh, identity.nFileIndexLow)) +
      ":" + std::to_string(Join(identity.nFileSizeHigh, identity.nFileSizeLow)) + ":" +
      std::to_string(times.LastWriteTime.QuadPart) + ":" + std::to_string(times.ChangeTime.QuadPart);
  // For example, a ChangeTime exactly at the epoch constant gives 0, and one tick later gives 100.
  version.changed = (times.ChangeTime.QuadPart - kUnixEpochInFileTime) * 100;
  return version;
}

}  // namespace vellumar
