#include <algorithm>
#include <new>
#include <ostream>
#include <string_view>
#include <vector>

#include "database/ulzmadec.h"
#include "tools/orx_commands.h"
#include "tools/orx_util.h"

namespace vellumar::orx {
namespace {

constexpr std::uint64_t kReachable = std::uint64_t{1} << 31;  // positions are signed 32-bit
constexpr char kSeparator = '`';

std::uint32_t U32At(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i)
    value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
  return value;
}

// Walks the database once, bounding every loop and buffer by what the file holds, so a hostile
// header cannot make it run for billions of entries or allocate more than the file's size.
class Checker {
 public:
  Checker(Database& database, std::ostream& out)
      : db_(database),
        out_(out),
        fileSize_(static_cast<std::uint64_t>(std::max<std::int64_t>(0, database.stream().Size()))),
        reach_(std::min(fileSize_, kReachable)) {}

  int Run() {
    CheckHeader();
    CheckBlocks();
    ReadTitles();
    CheckArticles();
    CheckImages();
    CheckPostings();
    if (problems_ == 0)
      out_ << "no problems found\n";
    else
      out_ << problems_ << (problems_ == 1 ? " problem" : " problems") << " found\n";
    return problems_ == 0 ? 0 : 1;
  }

 private:
  struct Table {
    std::string elements;  // the elements that lie inside the file, 4 bytes each
    std::uint32_t entries = 0;
    std::uint32_t Start(std::uint32_t i) const { return U32At(elements, 4 * std::size_t{i}); }
    std::uint32_t End(std::uint32_t i) const { return U32At(elements, 4 * std::size_t{i} + 4); }
  };

  std::ostream& Report() {
    ++problems_;
    return out_;
  }

  // True when [position, position + length) lies in the part of the file a reader can reach.
  bool Inside(std::uint64_t position, std::uint64_t length) const {
    return position <= reach_ && length <= reach_ - position;
  }

  void CheckHeader() {
    if (fileSize_ < 252)
      Report() << "header: the file has " << fileSize_
               << " bytes and ends inside the header (bytes 220 to 251)\n";
    if (fileSize_ > kReachable)
      Report() << "file: " << fileSize_ << " bytes; a reader reaches only the first " << kReachable << "\n";
  }

  // The block positions computed without wrapping, to see what the header really claims.
  void CheckBlocks() {
    const Header& h = db_.header();
    const BlockPositions& p = db_.positions();
    const std::uint64_t postings = 252 + std::uint64_t{h.TitlesSize} + h.KeywordsSize;
    const std::uint64_t postingIndex = postings + h.PostingsSize;
    const std::uint64_t articleIndex = postingIndex + 4 * (std::uint64_t{h.KeywordCount} + 1);
    const std::uint64_t imageIndex = articleIndex + 4 * (std::uint64_t{h.ArticleCount} + 1);
    const std::uint64_t articleData = imageIndex + 4 * (std::uint64_t{h.ImageCount} + 1);
    const std::uint64_t imageData = articleData + h.ArticleDataSize;
    const std::pair<const char*, std::pair<std::uint64_t, std::uint32_t>> derived[] = {
        {"PostingsOffset", {postings, p.PostingsOffset}},
        {"PostingIndexOffset", {postingIndex, p.PostingIndexOffset}},
        {"ArticleIndexOffset", {articleIndex, p.ArticleIndexOffset}},
        {"ImageIndexOffset", {imageIndex, p.ImageIndexOffset}},
        {"ArticleDataOffset", {articleData, p.ArticleDataOffset}},
        {"ImageDataOffset", {imageData, p.ImageDataOffset}},
    };
    for (const auto& [name, values] : derived) {
      if (values.first != values.second) {
        Report() << "header: the values sum past 2^32: " << name << " is " << values.first
                 << ", which wraps to " << values.second << "\n";
        break;  // every later position wraps with it
      }
    }
    const struct {
      const char* name;
      std::uint64_t start;
      std::uint64_t length;
    } blocks[] = {
        {"titles block", 252, h.TitlesSize},
        {"keywords block", 252 + std::uint64_t{h.TitlesSize}, h.KeywordsSize},
        {"postings block", postings, h.PostingsSize},
        {"posting index table", postingIndex, 4 * (std::uint64_t{h.KeywordCount} + 1)},
        {"article offset table", articleIndex, 4 * (std::uint64_t{h.ArticleCount} + 1)},
        {"image offset table", imageIndex, 4 * (std::uint64_t{h.ImageCount} + 1)},
        {"article data block", articleData, h.ArticleDataSize},
    };
    for (const auto& b : blocks) {
      if (!Inside(b.start, b.length))
        Report() << b.name << ": bytes " << b.start << " to " << b.start + b.length
                 << " run past the end of the file (" << reach_ << " bytes reachable)\n";
    }
  }

  // Reads the elements of a table at the reader's (wrapped) position, only as far as the file holds them.
  Table ReadTable(std::uint32_t position, std::uint32_t count) {
    Table table;
    if (position >= reach_) return table;
    const std::uint64_t available = (reach_ - position) / 4;
    const std::uint64_t elements = std::min<std::uint64_t>(std::uint64_t{count} + 1, available);
    if (elements < 2) return table;
    table.elements = db_.ReadBytes(position, static_cast<std::int64_t>(4 * elements));
    table.entries = static_cast<std::uint32_t>(table.elements.size() / 4 - 1);
    return table;
  }

  void ReadTitles() {
    const Header& h = db_.header();
    const std::string block = db_.ReadBytes(kTitlesPosition, h.TitlesSize);
    // One flag per item: item p + 1 is the title of article p.
    titled_.assign(1, false);
    for (char c : block) {
      if (c == kSeparator)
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
      const auto length = static_cast<std::int32_t>(table.End(i) - start);
      if (length <= 0) continue;  // an empty entry: an unused number, no damage
      articleStored_[i] = true;
      const std::uint32_t position = p.ArticleDataOffset + start;
      if (!Inside(position, static_cast<std::uint64_t>(length))) {
        Report() << "article " << i << ": bytes " << position << " to " << std::uint64_t{position} + length
                 << " lie outside the file (" << reach_ << " bytes reachable)\n";
        continue;
      }
      if (std::uint64_t{start} + length > h.ArticleDataSize)
        Report() << "article " << i << ": entry " << start << " to " << std::uint64_t{start} + length
                 << " runs past the article data block (" << h.ArticleDataSize << " bytes)\n";
      MemoryStream input(db_.ReadBytes(position, length));
      CountingStream output;
      bool decoded = false;
      try {
        decoded = DecodeLzmaStream(input, output);
      } catch (const std::bad_alloc&) {
        Report() << "article " << i << ": the decoder's memory cannot be allocated\n";
        continue;
      }
      if (!decoded)
        Report() << "article " << i << ": does not decode (" << output.Size()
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
      if (start >= end) continue;
      const std::uint32_t position = p.ImageDataOffset + start;
      if (!Inside(position, end - start))
        Report() << "image " << i << ": bytes " << position << " to "
                 << std::uint64_t{position} + (end - start) << " lie outside the file (" << reach_
                 << " bytes reachable)\n";
    }
  }

  // Keyword item k + 2 belongs to posting entry k; walked in step with the postings.
  class KeywordCursor {
   public:
    explicit KeywordCursor(std::string block) : block_(std::move(block)) {
      Skip();
      Skip();
    }
    std::string_view Current() const {
      if (atEnd_) return {};
      const std::size_t end = std::min(block_.find(kSeparator, at_), block_.size());
      return std::string_view(block_).substr(at_, end - at_);
    }
    void Skip() {
      if (atEnd_) return;
      const std::size_t next = block_.find(kSeparator, at_);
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
    KeywordCursor keyword(db_.ReadBytes(kTitlesPosition + h.TitlesSize, h.KeywordsSize));
    for (std::uint32_t k = 0; k < table.entries; ++k, keyword.Skip()) {
      const std::uint32_t start = table.Start(k);
      const std::uint32_t bytes = table.End(k) - start;
      const std::uint32_t count = bytes / 2;
      if (count == 0) continue;
      const std::uint32_t position = p.PostingsOffset + start;
      if (!Inside(position, std::uint64_t{count} * 2)) {
        Report() << "posting entry " << k << " (\"" << keyword.Current() << "\"): bytes " << position
                 << " to " << std::uint64_t{position} + std::uint64_t{count} * 2 << " lie outside the file ("
                 << reach_ << " bytes reachable)\n";
        continue;
      }
      if (std::uint64_t{start} + std::uint64_t{count} * 2 > h.PostingsSize)
        Report() << "posting entry " << k << " (\"" << keyword.Current()
                 << "\"): runs past the postings block (" << h.PostingsSize << " bytes)\n";
      const std::string numbers = db_.ReadBytes(position, std::int64_t{count} * 2);
      for (std::size_t j = 0; j + 1 < numbers.size(); j += 2) {
        const unsigned article = static_cast<unsigned char>(numbers[j]) |
                                 static_cast<unsigned>(static_cast<unsigned char>(numbers[j + 1])) << 8;
        if (article + 1 >= titled_.size() || !titled_[article + 1])
          Report() << "posting entry " << k << " (\"" << keyword.Current() << "\"): names article " << article
                   << ", which has no title\n";
        if (article >= articleStored_.size() || !articleStored_[article])
          Report() << "posting entry " << k << " (\"" << keyword.Current() << "\"): names article " << article
                   << ", whose entry is empty or missing\n";
      }
    }
  }

  Database& db_;
  std::ostream& out_;
  std::uint64_t fileSize_;
  std::uint64_t reach_;
  std::uint64_t problems_ = 0;
  std::vector<bool> titled_;
  std::vector<bool> articleStored_;
};

}  // namespace

int RunCheck(const Args& args, std::ostream& out, std::ostream& err) {
  if (args.size() != 1) return UsageError("check", "expects one argument", err);
  Database database;
  if (!OpenDatabase("check", args[0], database, err)) return 2;
  return Checker(database, out).Run();
}

}  // namespace vellumar::orx
