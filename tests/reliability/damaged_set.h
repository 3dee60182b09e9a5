#pragma once
// The damaged-database set: one intact small encyclopedia and the named ways to break it, each
// built in test set-up by the project's writer and patched where the writer would not go wrong.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "database/database_writer.h"

namespace vellumar::test {

// Where the intact file's parts lie (as the reader derives them), so damage can be aimed.
struct Layout {
  std::uint32_t titlesSize = 0, keywordsSize = 0;
  std::uint32_t postingsOffset = 0, postingIndexOffset = 0, articleIndexOffset = 0, imageIndexOffset = 0,
                articleDataOffset = 0, imageDataOffset = 0;
  std::size_t fileSize = 0;
};

// Articles 0 (style sheet) to 3, images 1 to 3, keywords alpha, greek, letter, empty. Image 3 is the
// last entry of the file and holds the posting of article 2, so a posting range can be aimed to run
// off the end of the file through one readable posting.
DatabaseContent IntactContent();
std::string IntactBytes();
Layout LayoutOf(const std::string& bytes);

// The decoded pages of the intact file.
std::string IntactArticle(int n);

}  // namespace vellumar::test
