/*
 * Validates a database file for `orx check` and prints one line per problem. Checker's passes run
 * in a fixed order: header and block bounds, titles, then the article, image and posting tables.
 * ReadTitles and CheckArticles fill the titled_ and articleStored_ flags that CheckPostings reads,
 * so the posting pass must come last. Every problem passes through Report, which counts it and
 * caps the lines printed per kind, and Run returns 1 when any problem was counted, else 0.
 */
#include <algorithm>
#include <iterator>
#include <map>
#include <new>
#include <ostream>
#include <string_view>
#include <utility>
#include <vector>

#include "database/ulzmadec.h"
#include "tools/orx_commands.h"
#include "tools/orx_util.h"

namespace vellumar::orx {
namespace {

// Every bounds test uses reach_, the smaller of this and the file's size; a larger file is
// reported by CheckHeader.
constexpr std::uint64_t kReachable = kReachableSize;
// Lines printed per kind of problem: a hostile file can hold millions of problems of one kind
// (overlapping posting ranges in a few kilobytes), and the report stays readable and small.
constexpr std::uint64_t kLinesPerKind = 20;

enum class Kind { Header, Article, Image, Posting };
// Indexed by Kind's value, so the order must follow the enum.
constexpr const char* kKindNames[] = {"header", "article", "image", "posting"};

// Walks the database once, bounding every loop and buffer by what the file holds, so a hostile
// header cannot make it run for billions of entries or allocate more than the file's size.
class Checker {
 public:
  // A negative FileSize is clamped to 0 and treated as an empty file.
  Checker(Database& database, std::ostream& out)
      : db_(database),
        out_(out),
        fileSize_(static_cast<std::uint64_t>(std::max<std::int64_t>(0, database.FileSize()))),
        reach_(std::min(fileSize_, kReachable)) {}

  int Run() {
    CheckHeader();
    CheckBlocks();
    ReadTitles();
    CheckArticles();
    CheckImages();
    CheckPostings();
    // With 25 article problems, 20 lines are printed and then "... and 5 more article problems".
    for (std::size_t k = 0; k < std::size(kKindNames); ++k) {
      if (counts_[k] > kLinesPerKind)
        out_ << "... and " << counts_[k] - kLinesPerKind << " more " << kKindNames[k] << " problems\n";
    }
    if (problems_ == 0)
      out_ << "no problems found\n";
    else
      out_ << problems_ << (problems_ == 1 ? " problem" : " problems") << " found\n";
    return problems_ == 0 ? 0 : 1;
  }

 private:
  // A table of n entries needs n+1 boundaries; entries is one less than the elements read, and
  // zero when none were read.
  struct Table {
    std::vector<std::uint32_t> elements;  // the elements that lie inside the file
    std::uint32_t entries = 0;
    std::uint32_t Start(std::uint32_t i) const { return elements[i]; }
    std::uint32_t End(std::uint32_t i) const { return elements[i + 1]; }
  };

  // Where one problem's line goes: the report, or nowhere once its kind has filled its lines.
  std::ostream& Report(Kind kind) {
    // Every problem counts toward the total, even when its line is discarded.
    ++problems_;
    const std::uint64_t count = ++counts_[static_cast<std::size_t>(kind)];
    return count <= kLinesPerKind ? out_ : discard_;
  }

  // bytes holds what the decoder produced before it stopped, kept on failure too.
  struct Decoded {
    bool decoded = false;
    bool outOfMemory = false;
    std::int64_t bytes = 0;
  };

  // Entries that share one stored stream (same bytes of the file) decode it once.
  const Decoded& Decode(const Extent& extent) {
    // Keyed by position and size; a second lookup returns the stored result without reading or
    // decoding again.
    const auto [it, added] = decoded_.try_emplace({extent.position, extent.size});
    if (!added) return it->second;
    MemoryStream input(db_.ReadBytes(extent));
    // Only the output's size is used, so the decoded page is never kept.
    CountingSink output;
    try {
      it->second.decoded = DecodeLzmaStream(input, output);
    } catch (const std::bad_alloc&) {
      it->second.outOfMemory = true;
    }
    it->second.bytes = output.Size();
    return it->second;
  }

  // True when [position, position + length) lies in the part of the file a reader can reach.
  bool Inside(std::uint64_t position, std::uint64_t length) const {
    // Avoids overflow by testing position first and then comparing length with the room left: with
    // reach_ 1000, position 990 and length 20, 20 > 10 puts the range outside.
    return position <= reach_ && length <= reach_ - position;
  }

  void CheckHeader() {
    if (fileSize_ < kTitlesPosition)
      Report(Kind::Header) << "header: the file has " << fileSize_
                           << " bytes and ends inside the header (bytes " << kHeaderPosition << " to "
                           << kTitlesPosition - 1 << ")\n";
    if (fileSize_ > kReachable)
      Report(Kind::Header) << "file: " << fileSize_ << " bytes; a reader reaches only the first "
                           << kReachable << "\n";
  }

  // The block positions computed without wrapping, to see what the header really claims.
  void CheckBlocks() {
    for (const UnwrappedPosition& p : UnwrappedPositions(db_.header())) {
      if (p.unwrapped != p.wrapped) {
        Report(Kind::Header) << "header: the values sum past 2^32: " << p.name << " is " << p.unwrapped
                             << ", which wraps to " << p.wrapped << "\n";
        break;  // every later position wraps with it
      }
    }
    for (const UnwrappedBlock& b : UnwrappedBlocks(db_.header())) {
      if (!Inside(b.start, b.size))
        Report(Kind::Header) << b.name << ": bytes " << b.start << " to " << b.start + b.size
                             << " run past the end of the file (" << reach_ << " bytes reachable)\n";
    }
  }

  // The elements of a table at the reader's (wrapped) position, only as far as the file holds them.
  Table ReadTable(std::uint32_t position, std::uint32_t count) {
    Table table;
    table.elements = db_.ReadTable(position, count);
    table.entries = table.elements.empty() ? 0 : static_cast<std::uint32_t>(table.elements.size() - 1);
    return table;
  }

  void ReadTitles() {
    const std::string block = db_.TitlesBlock();
    // One flag per item: TitleItemOfArticle tells which belongs to an article.
    titled_.assign(1, false);
    // Items are separators plus one; an item holding any byte is flagged: "ab", separator,
    // separator, "c" gives true, false, true.
    for (char c : block) {
      if (c == kItemSeparator)
        titled_.push_back(false);
      else
        titled_.back() = true;
    }
  }

  void CheckArticles() {
    const Header& h = db_.header();
    const BlockPositions& p = db_.positions();
    const Table table = ReadTable(p.ArticleIndexOffset, h.ArticleCount);
    articleStored_.assign(table.entries, false);
    for (std::uint32_t i = 0; i < table.entries; ++i) {
      const std::uint32_t start = table.Start(i);
      // End minus start wraps in unsigned arithmetic when end < start, and the int32 cast turns it
      // negative: start 10, end 4 gives -6, skipped as empty.
      const auto length = static_cast<std::int32_t>(table.End(i) - start);
      if (length <= 0) continue;  // an empty entry: an unused number, no damage
      articleStored_[i] = true;
      // The addition wraps in 32 bits, giving the same position the reader computes.
      const std::uint32_t position = p.ArticleDataOffset + start;
      const Extent extent{.position = position, .size = length};
      if (!Inside(position, static_cast<std::uint64_t>(length))) {
        Report(Kind::Article) << "article " << i << ": bytes " << position << " to "
                              << std::uint64_t{position} + length << " lie outside the file (" << reach_
                              << " bytes reachable)\n";
        continue;
      }
      // Reported but not skipped: the bytes still lie in the file, so the stream is decoded as
      // well.
      if (std::uint64_t{start} + length > h.ArticleDataSize)
        Report(Kind::Article) << "article " << i << ": entry " << start << " to "
                              << std::uint64_t{start} + length << " runs past the article data block ("
                              << h.ArticleDataSize << " bytes)\n";
      const Decoded& result = Decode(extent);
      // Output that stopped at exactly kPageSizeLimit bytes is reported as hitting the limit, not
      // as corruption.
      if (result.outOfMemory)
        Report(Kind::Article) << "article " << i << ": the decoder's memory cannot be allocated\n";
      else if (!result.decoded && static_cast<std::uint64_t>(result.bytes) == kPageSizeLimit)
        Report(Kind::Article) << "article " << i << ": decodes past the page size limit of " << kPageSizeLimit
                              << " bytes\n";
      else if (!result.decoded)
        Report(Kind::Article) << "article " << i << ": does not decode (" << result.bytes
                              << " bytes decoded before the failure)\n";
    }
  }

  void CheckImages() {
    const Header& h = db_.header();
    const BlockPositions& p = db_.positions();
    const Table table = ReadTable(p.ImageIndexOffset, h.ImageCount);
    for (std::uint32_t i = 0; i < table.entries; ++i) {
      const std::uint32_t start = table.Start(i);
      const std::uint32_t end = table.End(i);
      // Compared unsigned, so reversed and empty entries are skipped without the cast the article
      // pass needs.
      if (start >= end) continue;
      const std::uint32_t position = p.ImageDataOffset + start;
      if (!Inside(position, end - start))
        Report(Kind::Image) << "image " << i << ": bytes " << position << " to "
                            << std::uint64_t{position} + (end - start) << " lie outside the file (" << reach_
                            << " bytes reachable)\n";
    }
  }

  // Keyword items walked in step with the posting entries (PostingEntryOfKeywordItem).
  class KeywordCursor {
   public:
    // Skips the leading keyword items with no posting entry (a negative
    // PostingEntryOfKeywordItem), so the cursor starts on the item paired with entry 0.
    explicit KeywordCursor(std::string block) : block_(std::move(block)) {
      for (std::int32_t item = 0; PostingEntryOfKeywordItem(item) < 0; ++item) Skip();
    }
    std::string_view Current() const {
      if (atEnd_) return {};
      // The last item has no separator after it; find gives npos and min turns it into the block's
      // end.
      const std::size_t end = std::min(block_.find(kItemSeparator, at_), block_.size());
      return std::string_view(block_).substr(at_, end - at_);
    }
    void Skip() {
      if (atEnd_) return;
      // Once past the last item atEnd_ stays set and Current returns an empty name for any later
      // posting entry.
      const std::size_t next = block_.find(kItemSeparator, at_);
      if (next == std::string::npos)
        atEnd_ = true;
      else
        at_ = next + 1;
    }

   private:
    std::string block_;
    std::size_t at_ = 0;
    bool atEnd_ = false;
  };

  void CheckPostings() {
    const Header& h = db_.header();
    const BlockPositions& p = db_.positions();
    const Table table = ReadTable(p.PostingIndexOffset, h.KeywordCount);
    KeywordCursor keyword(db_.KeywordsBlock());
    // The cursor moves in the loop's increment, so it advances for skipped entries too and stays
    // in step with k.
    for (std::uint32_t k = 0; k < table.entries; ++k, keyword.Skip()) {
      const std::uint32_t start = table.Start(k);
      const std::uint32_t bytes = table.End(k) - start;
      // Rounds down: trailing bytes that do not fill a whole posting are ignored.
      const std::uint32_t count = bytes / kPostingSize;
      if (count == 0) continue;
      const std::uint32_t position = p.PostingsOffset + start;
      if (!Inside(position, std::uint64_t{count} * kPostingSize)) {
        Report(Kind::Posting) << "posting entry " << k << " (\"" << keyword.Current() << "\"): bytes "
                              << position << " to "
                              << std::uint64_t{position} + std::uint64_t{count} * kPostingSize
                              << " lie outside the file (" << reach_ << " bytes reachable)\n";
        continue;
      }
      if (std::uint64_t{start} + std::uint64_t{count} * kPostingSize > h.PostingsSize)
        Report(Kind::Posting) << "posting entry " << k << " (\"" << keyword.Current()
                              << "\"): runs past the postings block (" << h.PostingsSize << " bytes)\n";
      const std::vector<std::uint16_t> articles =
          ParsePostings(db_.ReadBytes({.position = position, .size = std::int64_t{count} * kPostingSize}));
      for (const unsigned article : articles) {
        const auto titleItem = static_cast<std::size_t>(TitleItemOfArticle(article));
        if (titleItem >= titled_.size() || !titled_[titleItem])
          Report(Kind::Posting) << "posting entry " << k << " (\"" << keyword.Current()
                                << "\"): names article " << article << ", which has no title\n";
        // One article can give two problems: no title and no stored entry.
        if (article >= articleStored_.size() || !articleStored_[article])
          Report(Kind::Posting) << "posting entry " << k << " (\"" << keyword.Current()
                                << "\"): names article " << article << ", whose entry is empty or missing\n";
      }
    }
  }

  Database& db_;
  std::ostream& out_;
  std::uint64_t fileSize_;
  std::uint64_t reach_;
  std::uint64_t problems_ = 0;
  std::uint64_t counts_[std::size(kKindNames)] = {};
  // A null stream buffer makes every write set badbit and go nowhere.
  std::ostream discard_{nullptr};
  std::map<std::pair<std::uint32_t, std::int64_t>, Decoded> decoded_;
  std::vector<bool> titled_;
  std::vector<bool> articleStored_;
};

}  // namespace

int RunCheck(const Args& args, std::ostream& out, std::ostream& err) {
  // Run returns 0 or 1; argument and open failures return 2, keeping the codes apart.
  if (args.size() != 1) return UsageError("check", "expects one argument", err);
  Database database;
  if (!OpenDatabase("check", args[0], database, err)) return 2;
  return Checker(database, out).Run();
}

}  // namespace vellumar::orx
