#pragma once
#include <memory>
#include <string>

#include "database/stream.h"

namespace vellumar {

// A private scratch file: created exclusively under a unique name in the system's temporary folder
// (never an existing file) and open for writing; removed when the object goes out of scope, on every
// path out. Throws FileError when it cannot be created.
class ScratchFile {
 public:
  ScratchFile();
  ~ScratchFile();
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  const std::string& Path() const { return path_; }
  // The file, open for writing until Close; the file stays on disk until destruction.
  Stream& Output() { return *file_; }
  void Close() { file_.reset(); }

 private:
  std::string path_;
  std::unique_ptr<FileStream> file_;
};

}  // namespace vellumar
