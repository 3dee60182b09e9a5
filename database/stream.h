#pragma once
// Byte streams in the shape the reader needs: reads report how many bytes moved and never throw;
// seeks are absolute. A file throws FileError when it cannot be opened or created, and when it
// stores fewer bytes than a write asks for (a full disk, a quota, a size limit).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vellumar {

// A file that cannot be created, opened or written. The message names the file and the system's
// reason, e.g. Cannot create file "/x/HTML/12.htm". Permission denied
class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Stream {
 public:
  virtual ~Stream() = default;
  // Moves up to `count` bytes; returns how many arrived (short at the end, 0 after a failed seek).
  virtual std::size_t Read(void* buffer, std::size_t count) = 0;
  // Returns how many bytes were stored; 0 at a position that cannot be reached.
  virtual std::size_t Write(const void* buffer, std::size_t count) = 0;
  // Absolute position from the start. A negative position cannot be reached: the stream then reads
  // and writes nothing until the next successful seek.
  virtual void Seek(std::int64_t position) = 0;
  virtual std::int64_t Position() const = 0;
  virtual std::int64_t Size() const = 0;
};

// The bytes live in memory; tests and benchmarks parse them without touching the disk.
class MemoryStream final : public Stream {
 public:
  MemoryStream() = default;
  explicit MemoryStream(std::string bytes) : bytes_(std::move(bytes)) {}
  std::size_t Read(void* buffer, std::size_t count) override;
  std::size_t Write(const void* buffer, std::size_t count) override;
  void Seek(std::int64_t position) override;
  std::int64_t Position() const override { return position_; }
  std::int64_t Size() const override { return static_cast<std::int64_t>(bytes_.size()); }
  const std::string& Bytes() const { return bytes_; }

 private:
  std::string bytes_;
  std::int64_t position_ = 0;
};

// An output that keeps nothing and counts the bytes written to it: a decode of any size can be
// measured without holding its output.
class CountingSink final : public Stream {
 public:
  std::size_t Read(void*, std::size_t) override { return 0; }
  std::size_t Write(const void*, std::size_t count) override {
    written += count;
    return count;
  }
  void Seek(std::int64_t) override {}
  std::int64_t Position() const override { return static_cast<std::int64_t>(written); }
  std::int64_t Size() const override { return static_cast<std::int64_t>(written); }

  std::uint64_t written = 0;
};

// The three ways the reader opens a file. On Windows they are the system's share modes; on POSIX
// advisory locks stand in for them between cooperating processes (exclusive modes hold an exclusive
// lock, the shared read a shared one). file_stream_posix.cpp and file_stream_win.cpp implement them.
enum class OpenMode {
  Create,         // create or empty, read and write, shared with nobody
  ReadExclusive,  // must exist, read only, nobody else may open it meanwhile
  ReadShared,     // must exist, read only, others may read and write meanwhile
};

class FileStream final : public Stream {
 public:
  // Throws FileError: Cannot create file "%s". %s  /  Cannot open file "%s". %s
  FileStream(const std::string& path, OpenMode mode);
  // Creates `path`, which must not exist yet, for reading and writing, shared with nobody.
  // Throws FileError (an existing file gives "File exists").
  static FileStream CreateNew(const std::string& path);
  FileStream(FileStream&& other) noexcept;
  ~FileStream() override;
  FileStream(const FileStream&) = delete;
  FileStream& operator=(const FileStream&) = delete;

  std::size_t Read(void* buffer, std::size_t count) override;
  // Throws FileError: Cannot write file "%s". %s when fewer bytes than `count` can be stored.
  std::size_t Write(const void* buffer, std::size_t count) override;
  void Seek(std::int64_t position) override;
  std::int64_t Position() const override { return position_; }
  std::int64_t Size() const override;
  const std::string& Path() const { return path_; }

 private:
  FileStream(std::string path, std::intptr_t handle) : path_(std::move(path)), handle_(handle) {}
  std::string path_;
  std::intptr_t handle_ = -1;  // a descriptor on POSIX, a HANDLE on Windows; -1 when there is none
  std::int64_t position_ = 0;
};

// Passes every write on to `target` and keeps a copy of the bytes in `kept`, so what was just
// written can be looked at without reading the file back. Reads give nothing.
class KeepingStream final : public Stream {
 public:
  KeepingStream(Stream& target, std::string& kept) : target_(target), kept_(kept) {}
  std::size_t Read(void*, std::size_t) override { return 0; }
  std::size_t Write(const void* buffer, std::size_t count) override;
  void Seek(std::int64_t position) override { target_.Seek(position); }
  std::int64_t Position() const override { return target_.Position(); }
  std::int64_t Size() const override { return target_.Size(); }

 private:
  Stream& target_;
  std::string& kept_;
};

// File-system helpers with the reader's semantics.
bool FileExists(const std::string& path);  // false for a folder
bool DirectoryExists(const std::string& path);
bool ForceDirectories(const std::string& path);  // creates every missing folder; false on failure
// Deletes one file. Fails (false) for folders, for files without write permission (the read-only
// attribute) and for files another process holds locked.
bool DeleteFile(const std::string& path);

}  // namespace vellumar
