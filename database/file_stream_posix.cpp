// POSIX files with the reader's sharing rules: advisory flock() locks stand in for the share modes, so
// cooperating processes (and other handles in this one) see the same conflicts a share-mode open gives.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

#include "database/stream.h"

namespace vellumar {
namespace {

int Descriptor(std::intptr_t handle) { return static_cast<int>(handle); }

constexpr const char* kInUse = "The file is in use by another process";

[[noreturn]] void ThrowFileError(const char* verb, const std::string& path, const std::string& reason) {
  throw FileError(std::string("Cannot ") + verb + " file \"" + path + "\". " + reason);
}

// A descriptor closed when it goes out of scope (-1 holds nothing).
class OwnedDescriptor {
 public:
  explicit OwnedDescriptor(int fd) : fd_(fd) {}
  ~OwnedDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  OwnedDescriptor(const OwnedDescriptor&) = delete;
  OwnedDescriptor& operator=(const OwnedDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Takes the lock without waiting; false when another handle holds a conflicting one.
bool TryLock(int fd, int operation) {
  int rc;
  do rc = flock(fd, operation | LOCK_NB);
  while (rc != 0 && errno == EINTR);
  return rc == 0;
}

// Creates a file that must not exist yet and takes its lock, which is always granted: nobody else can
// have opened a file this new. -1 with errno set when the file cannot be created (EEXIST: it is there).
int CreateLockedNewFile(const std::string& path, mode_t mode) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd >= 0) TryLock(fd, LOCK_EX);
  return fd;
}

// Empties a file whose lock the caller holds. A file with data is replaced by a new empty one with
// the same permissions rather than truncated: on ext4, emptying a file that has data makes its close
// wait for the disk, which turned every rewrite of a generated page into milliseconds.
bool EmptyLockedFile(const std::string& path, int& fd, mode_t mode) {
  if (::unlink(path.c_str()) != 0) return ftruncate(fd, 0) == 0;
  const int fresh = CreateLockedNewFile(path, mode & 07777);
  if (fresh < 0) return false;
  fchmod(fresh, mode & 07777);  // exactly the old permissions, whatever the umask
  ::close(fd);
  fd = fresh;
  return true;
}

}  // namespace

FileStream::FileStream(const std::string& path, OpenMode mode) : path_(path) {
  const bool create = mode == OpenMode::Create;
  // Most creates make a file that was not there (the clean-up removed the last page's): such a file
  // is empty and no folder, so it needs neither the look at what is there nor the emptying.
  if (create) {
    const int fresh = CreateLockedNewFile(path, 0666);
    if (fresh >= 0) {
      handle_ = fresh;
      return;
    }
    if (errno != EEXIST) ThrowFileError("create", path, std::strerror(errno));
  }
  const int flags = (create ? O_RDWR | O_CREAT : O_RDONLY) | O_CLOEXEC;
  int fd = ::open(path.c_str(), flags, 0666);
  const char* verb = create ? "create" : "open";
  if (fd < 0) ThrowFileError(verb, path, std::strerror(errno));

  struct stat st {};
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    ThrowFileError(verb, path, std::strerror(EISDIR));
  }
  // The file is emptied only once the lock is ours, so a refused create leaves it as it was. An
  // empty file is left alone.
  std::string failure;
  if (!TryLock(fd, mode == OpenMode::ReadShared ? LOCK_SH : LOCK_EX))
    failure = kInUse;
  else if (create && st.st_size != 0 && !EmptyLockedFile(path, fd, st.st_mode))
    failure = std::strerror(errno);
  if (!failure.empty()) {
    ::close(fd);
    ThrowFileError(verb, path, failure);
  }
  handle_ = fd;
}

FileStream FileStream::CreateNew(const std::string& path) {
  const int fd = CreateLockedNewFile(path, 0600);
  if (fd < 0) ThrowFileError("create", path, std::strerror(errno));
  return FileStream(path, fd);
}

FileStream::FileStream(FileStream&& other) noexcept
    : path_(std::move(other.path_)), handle_(std::exchange(other.handle_, -1)), position_(other.position_) {}

FileStream::~FileStream() {
  if (handle_ >= 0) ::close(Descriptor(handle_));  // closing also drops the lock
}

std::size_t FileStream::Read(void* buffer, std::size_t count) {
  if (position_ < 0) return 0;
  auto* out = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n =
        ::pread(Descriptor(handle_), out + done, count - done, position_ + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  position_ += static_cast<std::int64_t>(done);
  return done;
}

std::size_t FileStream::Write(const void* buffer, std::size_t count) {
  if (position_ < 0) return 0;
  const auto* in = static_cast<const char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n =
        ::pwrite(Descriptor(handle_), in + done, count - done, position_ + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A short write is the file system refusing the rest: the page on disk would be cut short.
      position_ += static_cast<std::int64_t>(done);
      ThrowFileError("write", path_, std::strerror(n < 0 ? errno : ENOSPC));
    }
    done += static_cast<std::size_t>(n);
  }
  position_ += static_cast<std::int64_t>(done);
  return done;
}

void FileStream::Seek(std::int64_t position) { position_ = position; }

std::int64_t FileStream::Size() const {
  struct stat st {};
  return fstat(Descriptor(handle_), &st) == 0 ? static_cast<std::int64_t>(st.st_size) : 0;
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ForceDirectories(const std::string& path) {
  if (path.empty()) return false;
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  return DirectoryExists(path);
}

bool DeleteFile(const std::string& path) {
  // Opened first, for the lock test; the checks then look at what was opened. A symbolic link (not
  // followed) or a file that cannot be opened is looked at by name and has no lock to test.
  const OwnedDescriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
  struct stat st {};
  const bool found = fd.get() >= 0 ? fstat(fd.get(), &st) == 0 : ::lstat(path.c_str(), &st) == 0;
  // A file with no write bit at all stands for a read-only file; the bits are tested directly, since
  // root passes access().
  const bool readOnly = !S_ISLNK(st.st_mode) && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
  if (!found || S_ISDIR(st.st_mode) || readOnly) return false;
  if (fd.get() >= 0 && !TryLock(fd.get(), LOCK_EX)) return false;  // another handle holds it locked
  return ::unlink(path.c_str()) == 0;  // the lock goes with the descriptor, after the unlink
}

}  // namespace vellumar
