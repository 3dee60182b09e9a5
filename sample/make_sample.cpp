// make_sample INDEX DICT.DZ COPYRIGHT OUTPUT: builds the sample database from the dictd files of
// the Free On-line Dictionary of Computing. Run by the build; prints a one-line summary.
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "database/database_writer.h"
#include "sample/foldoc.h"
#include "sample/sample_images.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Written beside the target and renamed over it, so an interrupted build never leaves half a file.
void WriteFileAtomically(const std::string& path, const std::string& bytes) {
  const std::string temporary = path + ".partial";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot create " + temporary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + temporary);
  }
  std::filesystem::rename(temporary, path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: make_sample FOLDOC.INDEX FOLDOC.DICT.DZ COPYRIGHT OUTPUT.orx\n";
    return 2;
  }
  try {
    const auto started = std::chrono::steady_clock::now();
    vellumar::sample::SampleInput input;
    input.indexText = ReadFile(argv[1]);
    input.dictText = vellumar::sample::InflateGzip(ReadFile(argv[2]));
    input.packageCopyright = ReadFile(argv[3]);
    input.images = vellumar::sample::MakeSampleImages();
    const vellumar::sample::SampleResult result = vellumar::sample::BuildSample(input);
    const std::string bytes = vellumar::BuildDatabase(result.content);
    WriteFileAtomically(argv[4], bytes);
    const auto elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const auto& s = result.stats;
    std::printf(
        "sample: %zu bytes, %zu articles (%zu definitions, %zu subjects), %zu images, %zu keywords, "
        "%zu links, %zu references without an entry, %.2f s\n",
        bytes.size(), s.articles, s.definitions, s.subjectPages, s.images, s.keywords, s.links,
        s.unresolvedReferences, elapsed);
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "make_sample: " << e.what() << "\n";
    return 1;
  }
}
