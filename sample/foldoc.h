#pragma once
// The sample: the Free On-line Dictionary of Computing as Debian ships it for dictd, built into a
// database by the importer's dictd code with the sample's own words, notice and pictures.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "database/database_writer.h"
#include "import/collection.h"
#include "import/dictd_source.h"
#include "import/dictd_text.h"

namespace vellumar::sample {

using namespace vellumar::import;
// Declared here, so they are found before the format's signed constants of the same name.
using import::kSubjectIndexArticle;
using import::kTitleIndexArticle;

using SampleImage = Picture;

struct SampleInput {
  std::string indexText;
  std::string dictText;          // already decompressed
  std::string packageCopyright;  // the distribution's copyright file, shown in the about article
  std::vector<SampleImage> images;
};

struct SampleStats {
  std::size_t definitions = 0;
  std::size_t articles = 0;  // article table entries, style sheet included
  std::size_t images = 0;
  std::size_t keywords = 0;
  std::size_t links = 0;
  std::size_t unresolvedReferences = 0;
  std::size_t subjectPages = 0;
};

struct SampleResult {
  DatabaseContent content;
  std::vector<std::string> pages;  // each article's text before compression; 0 is the style sheet
  SampleStats stats;
};

// The importer's settings that make the sample: its words, its About article, its pictures.
DictdOptions SampleOptions(std::string packageCopyright, std::vector<SampleImage> images);
SampleStats ToSampleStats(const DictdStats& stats);
// The encoder's settings for every page of the sample.
LzmaOptions SampleEncoderOptions();

// Builds the whole database content in memory. Article texts are LZMA-compressed here.
SampleResult BuildSample(const SampleInput& input);

}  // namespace vellumar::sample
