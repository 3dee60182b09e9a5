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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: make_sample FOLDOC.INDEX FOLDOC.DICT.DZ COPYRIGHT OUTPUT.orx\n";
    return 2;
  }
  try {
    const auto started = std::chrono::steady_clock::now();
    namespace sample = vellumar::sample;
    // The importer's dictd code, with the sample's words and pictures; written under a temporary
    // name and renamed, so an interrupted build never leaves half a file.
    const vellumar::import::FileDictData data(argv[2]);
    vellumar::FileWriterOptions writing;
    writing.lzma = sample::SampleEncoderOptions();
    vellumar::DatabaseFileWriter writer(argv[4], writing);
    vellumar::import::WriterSink sink(writer);
    vellumar::import::DictdStats stats;
    const auto lists = vellumar::import::BuildDictd(
        ReadFile(argv[1]), data, sample::SampleOptions(ReadFile(argv[3]), sample::MakeSampleImages()), sink,
        stats);
    writer.Finish(lists);
    const std::uintmax_t size = std::filesystem::file_size(argv[4]);
    const auto elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const sample::SampleStats s = sample::ToSampleStats(stats);
    std::printf(
        "sample: %zu bytes, %zu articles (%zu definitions, %zu subjects), %zu images, %zu keywords, "
        "%zu links, %zu references without an entry, %.2f s\n",
        static_cast<std::size_t>(size), s.articles, s.definitions, s.subjectPages, s.images, s.keywords,
        s.links, s.unresolvedReferences, elapsed);
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "make_sample: " << e.what() << "\n";
    return 1;
  }
}
