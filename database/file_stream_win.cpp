// Windows files with the reader's sharing rules, which are the system's own share modes here:
// exclusive modes share with nobody, the shared read lets others read and write meanwhile. Paths
// arrive as UTF-8 and go to the wide API as UTF-16.
#include <windows.h>
#undef DeleteFile  // the API's macro would rename vellumar::DeleteFile

#include <filesystem>
#include <stdexcept>
#include <utility>

#include "database/stream.h"
#include "database/windows_text.h"

namespace vellumar {
namespace {

constexpr const char* kInUse = "The file is in use by another process";

HANDLE Native(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

[[noreturn]] void ThrowFileError(const char* verb, const std::string& path, const std::string& reason) {
  throw FileError(std::string("Cannot ") + verb + " file \"" + path + "\". " + reason);
}

// The wide path, or a FileError naming the path when it is not UTF-8.
std::wstring WidePath(const char* verb, const std::string& path) {
  try {
    return WideFromUtf8(path);
  } catch (const std::range_error& e) {
    ThrowFileError(verb, path, e.what());
  }
}

bool IsFolder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The reason for a failed CreateFileW, worded as POSIX words the same cases.
std::string OpenFailure(DWORD code, const std::wstring& path) {
  if (code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION) return kInUse;
  if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS) return "File exists";
  // A folder cannot be opened as a file; the system only says access is denied.
  if (code == ERROR_ACCESS_DENIED && IsFolder(path)) return "Is a directory";
  return SystemReason(code);
}

std::intptr_t OpenHandle(const char* verb, const std::string& path, DWORD access, DWORD share,
                         DWORD disposition) {
  const std::wstring wide = WidePath(verb, path);
  const HANDLE handle =
      CreateFileW(wide.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) ThrowFileError(verb, path, OpenFailure(GetLastError(), wide));
  return reinterpret_cast<std::intptr_t>(handle);
}

// One positioned transfer of at most 1 GiB; the OVERLAPPED offset makes it independent of the
// handle's own file pointer.
DWORD Transfer(HANDLE handle, char* data, std::size_t count, std::int64_t position, bool write) {
  const auto piece = static_cast<DWORD>(count < (1u << 30) ? count : (1u << 30));
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(position) & 0xFFFFFFFFu);
  at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(position) >> 32);
  DWORD moved = 0;
  const BOOL ok =
      write ? WriteFile(handle, data, piece, &moved, &at) : ReadFile(handle, data, piece, &moved, &at);
  return ok ? moved : 0;
}

}  // namespace

FileStream::FileStream(const std::string& path, OpenMode mode) : path_(path) {
  switch (mode) {
    case OpenMode::Create:
      // CREATE_ALWAYS empties an existing file only once the share check has passed, so a refused
      // create leaves it as it was.
      handle_ = OpenHandle("create", path, GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS);
      break;
    case OpenMode::ReadExclusive:
      handle_ = OpenHandle("open", path, GENERIC_READ, 0, OPEN_EXISTING);
      break;
    case OpenMode::ReadShared:
      handle_ = OpenHandle("open", path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
      break;
  }
}

FileStream FileStream::CreateNew(const std::string& path) {
  return FileStream(path, OpenHandle("create", path, GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW));
}

FileStream::FileStream(FileStream&& other) noexcept
    : path_(std::move(other.path_)), handle_(std::exchange(other.handle_, -1)), position_(other.position_) {}

FileStream::~FileStream() {
  if (handle_ != -1) CloseHandle(Native(handle_));
}

std::size_t FileStream::Read(void* buffer, std::size_t count) {
  if (position_ < 0) return 0;
  auto* out = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    const DWORD n = Transfer(Native(handle_), out + done, count - done,
                             position_ + static_cast<std::int64_t>(done), false);
    if (n == 0) break;
    done += n;
  }
  position_ += static_cast<std::int64_t>(done);
  return done;
}

std::size_t FileStream::Write(const void* buffer, std::size_t count) {
  if (position_ < 0) return 0;
  auto* in = const_cast<char*>(static_cast<const char*>(buffer));  // WriteFile only reads it
  std::size_t done = 0;
  while (done < count) {
    SetLastError(ERROR_SUCCESS);
    const DWORD n =
        Transfer(Native(handle_), in + done, count - done, position_ + static_cast<std::int64_t>(done), true);
    if (n == 0) {
      // A short write is the file system refusing the rest: the page on disk would be cut short.
      const DWORD code = GetLastError();
      position_ += static_cast<std::int64_t>(done);
      ThrowFileError("write", path_, SystemReason(code != ERROR_SUCCESS ? code : ERROR_DISK_FULL));
    }
    done += n;
  }
  position_ += static_cast<std::int64_t>(done);
  return done;
}

void FileStream::Seek(std::int64_t position) { position_ = position; }

std::int64_t FileStream::Size() const {
  LARGE_INTEGER size{};
  return GetFileSizeEx(Native(handle_), &size) ? static_cast<std::int64_t>(size.QuadPart) : 0;
}

namespace {

DWORD Attributes(const std::string& path) {
  try {
    return GetFileAttributesW(WideFromUtf8(path).c_str());
  } catch (const std::range_error&) {
    return INVALID_FILE_ATTRIBUTES;
  }
}

}  // namespace

bool FileExists(const std::string& path) {
  const DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool DirectoryExists(const std::string& path) {
  const DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool ForceDirectories(const std::string& path) {
  if (path.empty()) return false;
  std::error_code ec;
  // A char8_t path is read as UTF-8 by the library, where a char path would take the ANSI code page.
  std::filesystem::create_directories(std::u8string(path.begin(), path.end()), ec);
  return DirectoryExists(path);
}

bool DeleteFile(const std::string& path) {
  // The system already refuses folders, read-only files and files another handle holds open
  // without delete sharing: exactly the reader's rules.
  try {
    return DeleteFileW(WideFromUtf8(path).c_str()) != 0;
  } catch (const std::range_error&) {
    return false;
  }
}

}  // namespace vellumar
