#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>

#include "database/scratch_file.h"

namespace vellumar {
namespace {

std::string RandomName() {
  static std::mt19937_64 rng{std::random_device{}()};
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string name = "vellumar-";
  for (int i = 0; i < 12; ++i) name += kDigits[rng() % 36];
  return name + ".dat";
}

}  // namespace

ScratchFile::ScratchFile() {
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
  if (ec) {
    const char* configured = std::getenv("TMPDIR");
    throw FileError("Cannot create file \"" + std::string(configured ? configured : "") + "/" + RandomName() +
                    "\". " + ec.message());
  }
  // 62 random bits make a clash unlikely, and O_EXCL makes one an error rather than an overwrite:
  // an existing file is never opened.
  std::string path = (folder / RandomName()).string();
  file_ = std::make_unique<FileStream>(FileStream::CreateNew(path));
  path_ = std::move(path);
}

ScratchFile::~ScratchFile() {
  file_.reset();
  ::unlink(path_.c_str());
}

}  // namespace vellumar
