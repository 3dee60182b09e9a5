#pragma once
// A collection's articles in the database's conventions: each entry one page, numbered in the order
// given, around the two index articles the reader opens from its toolbar; an "About" article; the
// subject index and the title index with guide words; titles, keywords and postings. Pages go out one
// at a time, in number order, to a sink (the streaming writer, or memory), so the entries' bodies are
// made only when their turn comes and never all held.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database/database_writer.h"
#include "database/format.h"
#include "import/dictd_text.h"

namespace vellumar::import {

// Article numbers the reader opens from its toolbar; no entry is ever put there.
inline constexpr auto kTitleIndexArticle = static_cast<std::uint32_t>(vellumar::kTitleIndexArticle);
inline constexpr auto kSubjectIndexArticle = static_cast<std::uint32_t>(vellumar::kSubjectsIndexArticle);
// Postings are 16-bit, so every article that a keyword can name must stay below this.
inline constexpr std::uint32_t kArticleLimit = 65536;

// A picture shown by the entry whose index headword it names.
struct Picture {
  std::string headword;  // lower case
  std::string caption;
  int width = 0;
  int height = 0;
  std::string jpeg;  // complete file bytes
};

// What the indexes need of one entry; its body is asked for when its page is written.
struct CollectionEntry {
  std::string title;
  std::vector<std::string> aliases;   // shown under the title, and keywords
  std::vector<std::string> subjects;  // fields of the subject index
  std::string keywordText;            // more words to find it by (a definition's first sentence)
  int picture = -1;                   // index into the pictures given, or none
};

// Where the pages go, in number order from 0; images get the next image number.
class PageSink {
 public:
  virtual ~PageSink() = default;
  virtual void Article(std::string text) = 0;
  virtual std::uint32_t Image(std::string_view bytes) = 0;
};

// The pages in memory (tests, and the sample's own checks); images kept as given.
class MemorySink final : public PageSink {
 public:
  void Article(std::string text) override { pages.push_back(std::move(text)); }
  std::uint32_t Image(std::string_view bytes) override {
    images.emplace_back(bytes);
    return static_cast<std::uint32_t>(images.size() - 1);
  }
  std::vector<std::string> pages;
  std::vector<std::string> images;
};

// The streaming writer as a sink.
class WriterSink final : public PageSink {
 public:
  explicit WriterSink(DatabaseFileWriter& writer) : writer_(writer) {}
  void Article(std::string text) override { writer_.AddArticle(std::move(text)); }
  std::uint32_t Image(std::string_view bytes) override {
    writer_.AddImage(bytes);
    return writer_.ImagesAdded() - 1;
  }

 private:
  DatabaseFileWriter& writer_;
};

// The words a collection says about itself.
struct CollectionText {
  std::string styleSheetHeading;  // the style sheet's first-line comment
  std::string name;               // in running text: "the Free On-line Dictionary of Computing"
  std::string aboutTitle;         // "About this collection"
  std::string titlesItem0;        // the titles block's item 0, which belongs to no article
  std::string keywordsItem0;      // the keywords block's items 0 and 1, which own no posting
  std::string keywordsItem1;
  std::string preamble;    // bytes before the header
  std::string extraStyle;  // appended to the style sheet (a source's own, made safe)
  // Words of letters outside ASCII are keywords too (the sample keeps ASCII words only).
  bool wideWords = false;
  // The builder heads each entry's page with its title; a source whose bodies carry their own
  // heading turns this off.
  bool entryHeadings = true;
};

struct CollectionStats {
  std::size_t entries = 0;
  std::size_t articles = 0;  // article table entries, style sheet included
  std::size_t pictures = 0;  // given pictures that an entry shows
  std::size_t keywords = 0;
  std::size_t links = 0;
  std::size_t unresolvedReferences = 0;
  std::size_t subjectPages = 0;
};

// Finds the number of an entry by a reference key (NormalizeKey form), counting what it finds.
using Lookup = std::function<std::optional<std::uint32_t>(std::string_view key)>;

// An entry's page body after its heading, subjects and picture; `resolve` counts links.
using BodyMaker = std::function<std::string(std::size_t entry, const Resolver& resolve)>;
// The About article's body after its heading.
using AboutMaker = std::function<std::string(const Resolver& resolve)>;

// The numbers entries get, in order: 1, 2, ... passing over the two index articles.
std::vector<std::uint32_t> EntryNumbers(std::size_t count);

// Writes every article, 0 (the style sheet) to the last, to `sink`, and gives the lists for the
// writer. `lookup` turns a reference key into an entry's number (without counting). Throws
// FormatLimitError, before any page is written, when the articles would pass the postings' 65,536.
DatabaseLists BuildCollection(const std::vector<CollectionEntry>& entries,
                              const std::vector<Picture>& pictures, const CollectionText& text,
                              const Lookup& lookup, const BodyMaker& body, const AboutMaker& about,
                              PageSink& sink, CollectionStats& stats);

// Lower-case words for keywords: ASCII letters and digits, and with `wide` also every byte of a
// UTF-8 sequence, so that words of other scripts are kept whole.
std::vector<std::string> KeywordWords(std::string_view text, bool wide);

}  // namespace vellumar::import
