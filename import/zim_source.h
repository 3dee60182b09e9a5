#pragma once
// A ZIM file as a collection: every article entry (an HTML item) one article, the main page first;
// links between articles as links to their pages, through redirects; pictures as JPEG images; the
// style sheets, made safe, added to the database's; the metadata in the About article. The archive
// is read entry by entry through libzim, so only the articles' titles and numbers are held.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "import/collection.h"

namespace vellumar::import {

struct ZimOptions {
  std::size_t limit = SIZE_MAX;  // articles kept, the main page and then path order
  int pictureWidth = 800;
  std::uint64_t pageLimit = std::uint64_t{32} << 20;  // larger articles are left out, counted
  std::function<void(std::size_t done, std::size_t total)> progress;
};

struct ZimStats {
  CollectionStats collection;
  std::size_t pictures = 0;
  std::size_t links = 0;                       // between imported articles
  std::size_t plainLinks = 0;                  // to entries not imported, now plain text
  std::map<std::string, std::size_t> skipped;  // reason -> entries or pictures left out
};

// Throws SourceError naming the file and the reason when the archive cannot be read (not ZIM,
// damaged, cut short, no articles), and FormatLimitError before any page is written when the
// articles would not fit.
DatabaseLists BuildZim(const std::string& path, const ZimOptions& options, PageSink& sink, ZimStats& stats);

}  // namespace vellumar::import
