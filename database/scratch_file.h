#pragma once
#include <string>

namespace vellumar {

// A private scratch file: created exclusively under a unique name in the system's temporary folder
// (never an existing file), removed when the object goes out of scope, on every path out.
// Throws FileError when it cannot be created.
class ScratchFile {
 public:
  ScratchFile();
  ~ScratchFile();
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace vellumar
