/*
 * Builds database files in two ways. BuildDatabase assembles a whole file in memory from stored
 * bytes it is given. DatabaseFileWriter instead hands each article to worker threads that
 * LZMA-encode it, appends the results in article-number order to one scratch file and images to
 * another, then in Finish writes the header, lists and tables to a third scratch file, copies both
 * data files after them and renames the result onto the target. The queues, counters and failure_
 * are shared under lock_, and changed_ wakes both the adding thread and the workers.
 */
#include "database/database_writer.h"

#include <LzmaEnc.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <unordered_map>
#include <vector>

namespace vellumar {
namespace {

// The encoder asks for the same few large blocks (its state, match finder and window) for every
// entry and clears them itself. Keeping the freed blocks for the next entry of the same settings
// spares a fresh mapping and its page faults per entry (bench/measured.md); the bytes are the same.
struct FreeDeleter {
  // The kept blocks come from malloc, so the owning unique_ptr must release them with free.
  void operator()(void* address) const { std::free(address); }
};
struct KeptBlock {
  std::size_t size = 0;
  std::unique_ptr<void, FreeDeleter> memory;
};
constexpr std::size_t kBlocksKept = 8;
// Freed blocks waiting for reuse on this thread, oldest first.
thread_local std::vector<KeptBlock> t_kept;
// SdkFree receives only an address, so each block handed out is recorded here with its size.
thread_local std::unordered_map<void*, std::size_t> t_sizes;

// Reuses the first kept block of exactly the requested size, otherwise mallocs. A request for zero
// bytes gets nullptr.
void* SdkAlloc(void*, size_t size) {
  if (size == 0) return nullptr;
  for (auto it = t_kept.begin(); it != t_kept.end(); ++it) {
    if (it->size == size) {
      void* address = it->memory.release();
      t_kept.erase(it);
      t_sizes[address] = size;
      return address;
    }
  }
  void* address = std::malloc(size);
  if (address != nullptr) t_sizes[address] = size;
  return address;
}

void SdkFree(void*, void* address) {
  if (address == nullptr) return;
  const auto known = t_sizes.find(address);
  // An address this thread never handed out is freed at once rather than kept.
  if (known == t_sizes.end()) {
    std::free(address);
    return;
  }
  const std::size_t size = known->second;
  t_sizes.erase(known);
  // With eight blocks already kept, the oldest is freed to make room.
  if (t_kept.size() == kBlocksKept) t_kept.erase(t_kept.begin());
  t_kept.push_back({size, std::unique_ptr<void, FreeDeleter>(address)});
}

ISzAlloc g_alloc = {SdkAlloc, SdkFree};

}  // namespace

// Each title is preceded by a separator. Item 0 "x" with titles "a" and "b" gives x, separator, a,
// separator, b, and an empty title list gives item 0 alone.
std::string TitlesBlock(std::string_view item0, const std::vector<std::string>& titleOfArticle) {
  std::string block(item0);
  for (const std::string& title : titleOfArticle) {
    block += kItemSeparator;
    block += title;
  }
  return block;
}

std::string KeywordsBlock(std::string_view item0, std::string_view item1,
                          const std::vector<std::string>& keywords) {
  std::string block(item0);
  // Item 1 is always followed by a separator, so with no keywords the block ends in one.
  block += kItemSeparator;
  block += item1;
  block += kItemSeparator;
  for (std::size_t k = 0; k < keywords.size(); ++k) {
    if (k > 0) block += kItemSeparator;
    block += keywords[k];
  }
  return block;
}

void SetStreamDictionarySize(std::string& stream, std::uint32_t size) { PutU32(stream, 1, size); }

// The low 32 bits go to byte 5 and the high 32 bits to byte 9. ~0 fills all eight bytes with 0xFF.
void SetStreamDeclaredSize(std::string& stream, std::uint64_t size) {
  PutU32(stream, 5, static_cast<std::uint32_t>(size));
  PutU32(stream, 9, static_cast<std::uint32_t>(size >> 32));
}

std::string EncodeLzma(std::string_view data, const LzmaOptions& options) {
  CLzmaEncProps props;
  LzmaEncProps_Init(&props);
  props.level = options.level;
  props.dictSize = options.dictionarySize;
  props.lc = options.lc;
  props.lp = options.lp;
  props.pb = options.pb;
  // Without a declared size, only an end marker shows the decoder where the data stops.
  const bool endMarker = options.endMarker || !options.declareSize;

  // Worst case: incompressible data grows by a little; leave generous room.
  SizeT capacity = data.size() + data.size() / 2 + 1024;
  // LzmaEncode writes the 5 properties bytes at the start, and bytes 5 to 12 are filled with the
  // declared size below.
  std::string out(13 + capacity, '\0');
  SizeT propsSize = 5;
  SizeT destLen = capacity;
  const SRes res = LzmaEncode(reinterpret_cast<Byte*>(out.data()) + 13, &destLen,
                              reinterpret_cast<const Byte*>(data.data()), data.size(), &props,
                              reinterpret_cast<Byte*>(out.data()), &propsSize, endMarker ? 1 : 0, nullptr,
                              &g_alloc, &g_alloc);
  if (res != SZ_OK || propsSize != 5)
    throw std::runtime_error("LZMA encoding failed (" + std::to_string(res) + ")");
  // The properties byte and dictionary size are the encoder's own (it may round the size up) unless
  // a header value was asked for.
  if (options.headerDictionarySize != 0) SetStreamDictionarySize(out, options.headerDictionarySize);
  SetStreamDeclaredSize(out, options.declareSize ? static_cast<std::uint64_t>(data.size()) : ~0ull);
  // Trims the output to the header plus what the encoder wrote.
  out.resize(13 + destLen);
  return out;
}

std::string BuildDatabase(const DatabaseContent& c) {
  std::string out = c.preamble;
  // Pads or cuts the preamble so the header starts exactly at kHeaderPosition.
  out.resize(static_cast<std::size_t>(kHeaderPosition), '\0');

  std::string postingsBlock;
  // Each index starts at 0 and then gets each entry's end, so n entries give n + 1 elements and
  // entry k spans index[k] to index[k+1]. A posting entry with 3 numbers spans 6 bytes.
  std::vector<std::uint32_t> postingIndex{0};
  for (const auto& entry : c.postings) {
    for (std::uint16_t p : entry) AppendU16(postingsBlock, p);
    postingIndex.push_back(static_cast<std::uint32_t>(postingsBlock.size()));
  }
  std::string articleData;
  std::vector<std::uint32_t> articleIndex{0};
  for (const auto& a : c.articles) {
    articleData += a;
    articleIndex.push_back(static_cast<std::uint32_t>(articleData.size()));
  }
  std::string imageData;
  std::vector<std::uint32_t> imageIndex{0};
  for (const auto& i : c.images) {
    imageData += i;
    imageIndex.push_back(static_cast<std::uint32_t>(imageData.size()));
  }

  AppendU32(out, static_cast<std::uint32_t>(c.postings.size()));
  AppendU32(out, static_cast<std::uint32_t>(c.articles.size()));
  AppendU32(out, static_cast<std::uint32_t>(c.images.size()));
  AppendU32(out, static_cast<std::uint32_t>(postingsBlock.size()));
  AppendU32(out, static_cast<std::uint32_t>(articleData.size()));
  AppendU32(out, c.headerValue6);
  AppendU32(out, static_cast<std::uint32_t>(c.titlesBlock.size()));
  AppendU32(out, static_cast<std::uint32_t>(c.keywordsBlock.size()));
  out += c.titlesBlock;
  out += c.keywordsBlock;
  out += postingsBlock;
  for (auto v : postingIndex) AppendU32(out, v);
  for (auto v : articleIndex) AppendU32(out, v);
  for (auto v : imageIndex) AppendU32(out, v);
  out += articleData;
  out += imageData;
  return out;
}

// A file of the writer's own that goes away with it, unless it was renamed to its final name.
class DatabaseFileWriter::Scratch {
 public:
  explicit Scratch(std::filesystem::path path)
      : path_(std::move(path)), file_(path_.string(), OpenMode::Create) {}
  ~Scratch() {
    std::error_code ignored;
    if (!kept_) std::filesystem::remove(path_, ignored);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  FileStream& File() { return file_; }
  void Append(std::string_view bytes) {
    if (!bytes.empty()) file_.Write(bytes.data(), bytes.size());
  }
  // Copies this file's bytes to the end of `target`.
  void CopyTo(Scratch& target) {
    file_.Seek(0);
    std::string buffer(std::size_t{1} << 20, '\0');
    for (std::size_t got; (got = file_.Read(buffer.data(), buffer.size())) > 0;)
      target.Append({buffer.data(), got});
    // Read returns 0 both at the end and on a failure, so a position short of the size means the
    // copy stopped early.
    if (file_.Position() != file_.Size()) throw FileError("Cannot read file \"" + path_.string() + "\"");
  }
  // Gives the file its final name; closes it first so every byte is on its way.
  void RenameTo(const std::filesystem::path& target) {
    { FileStream closing = std::move(file_); }
    std::filesystem::rename(path_, target);
    // From here on the destructor leaves the file in place.
    kept_ = true;
  }

 private:
  std::filesystem::path path_;
  FileStream file_;
  bool kept_ = false;
};

namespace {

// Appends to the whole name: "db" with ".partial" gives "db.partial".
std::filesystem::path Beside(const std::filesystem::path& path, const char* suffix) {
  std::filesystem::path scratch = path;
  scratch += suffix;
  return scratch;
}

}  // namespace

DatabaseFileWriter::DatabaseFileWriter(std::filesystem::path path, FileWriterOptions options)
    : path_(std::move(path)), options_(options) {
  articles_ = std::make_unique<Scratch>(Beside(path_, ".articles.partial"));
  images_ = std::make_unique<Scratch>(Beside(path_, ".images.partial"));
  unsigned threads = options_.threads != 0 ? options_.threads : std::thread::hardware_concurrency();
  // hardware_concurrency may report 0, so at least one worker is started.
  threads = std::max(1u, threads);
  for (unsigned t = 0; t < threads; ++t) workers_.emplace_back([this] { Work(); });
}

DatabaseFileWriter::~DatabaseFileWriter() { Stop(); }

void DatabaseFileWriter::Stop() {
  {
    const std::lock_guard lock(lock_);
    stopping_ = true;
    // Workers return only once waiting_ is empty, so clearing it lets every join finish without
    // encoding the rest. Later calls find workers_ empty.
    waiting_.clear();  // after a failure nobody needs them; after Finish there are none
  }
  changed_.notify_all();
  for (std::thread& t : workers_) t.join();
  workers_.clear();
}

void DatabaseFileWriter::Work() {
  std::unique_lock lock(lock_);
  while (true) {
    changed_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
    if (waiting_.empty()) return;
    // Takes the lowest-numbered page. Extracting the node lets its text be encoded with the lock
    // released.
    auto node = waiting_.extract(waiting_.begin());
    lock.unlock();
    std::string stored;
    std::exception_ptr failure;
    try {
      LzmaOptions lzma = options_.lzma;
      if (options_.fitDictionary) {
        // A 10000-byte page tries 4096, then 8192, and stops at 16384. The loop also stops once
        // the configured dictionary size is reached.
        std::uint32_t fitted = 4096;
        while (fitted < node.mapped().size() && fitted < lzma.dictionarySize) fitted <<= 1;
        lzma.dictionarySize = fitted;
      }
      stored = EncodeLzma(node.mapped(), lzma);
    } catch (...) {
      failure = std::current_exception();
    }
    const std::size_t textSize = node.mapped().size();
    // Frees the page text before the lock is taken again.
    std::string().swap(node.mapped());
    lock.lock();
    // The budget shrinks whether or not encoding succeeded, and the notify below wakes a waiting
    // AddArticle.
    inFlight_ -= textSize;
    if (failure) {
      // Only the first failure is kept and rethrown.
      if (!failure_) failure_ = failure;
    } else {
      // Workers finish out of order, so a result waits in done_ until every lower number has been
      // written.
      done_.emplace(node.key(), std::move(stored));
      try {
        WriteDone();
      } catch (...) {
        if (!failure_) failure_ = std::current_exception();
      }
    }
    changed_.notify_all();
  }
}

void DatabaseFileWriter::WriteDone() {
  // After a failure, results are still dropped and the counter still advances, so done_ empties
  // and Finish's wait on nextToWrite_ can end.
  for (auto next = done_.find(nextToWrite_); next != done_.end(); next = done_.find(nextToWrite_)) {
    if (!failure_) {
      articleBytes_ += next->second.size();
      CheckReachable(0);
      articles_->Append(next->second);
      // Element k + 1 of the article table is where article k ends in the article data.
      articleOffsets_.push_back(static_cast<std::uint32_t>(articleBytes_));
    }
    done_.erase(next);
    ++nextToWrite_;
  }
}

void DatabaseFileWriter::CheckReachable(std::uint64_t listsSize) const {
  const std::uint64_t total =
      static_cast<std::uint64_t>(kTitlesPosition) + listsSize + articleBytes_ + imageBytes_;
  // A total equal to reachableSize is refused as well.
  if (total >= options_.reachableSize)
    throw FormatLimitError("the database would reach " + std::to_string(total) +
                           " bytes, and a reader's positions reach only the first " +
                           std::to_string(options_.reachableSize) + " (import fewer with --limit)");
}

void DatabaseFileWriter::AddArticle(std::string text) {
  std::unique_lock lock(lock_);
  // A page larger than the budget still goes, alone.
  changed_.wait(lock, [this] {
    // At most four pages per worker may wait, and a page is admitted while the bytes in flight are
    // still under budget, so one large page can pass it.
    return failure_ || (waiting_.size() < 4 * workers_.size() && inFlight_ < options_.bytesInFlight);
  });
  if (failure_) std::rethrow_exception(failure_);
  inFlight_ += text.size();
  // Article numbers follow the order of the calls, from 0.
  waiting_.emplace(articlesAdded_++, std::move(text));
  lock.unlock();
  changed_.notify_all();
}

void DatabaseFileWriter::AddImage(std::string_view bytes) {
  const std::lock_guard lock(lock_);
  if (failure_) std::rethrow_exception(failure_);
  // Written on the caller's thread. The lock is still needed because CheckReachable reads
  // articleBytes_, which workers update.
  imageBytes_ += bytes.size();
  CheckReachable(0);
  images_->Append(bytes);
  imageOffsets_.push_back(static_cast<std::uint32_t>(imageBytes_));
}

void DatabaseFileWriter::Finish(const DatabaseLists& lists) {
  {
    std::unique_lock lock(lock_);
    // Waits until every added article has been written, or until a worker has failed.
    changed_.wait(lock, [this] { return failure_ || nextToWrite_ == articlesAdded_; });
    if (failure_) std::rethrow_exception(failure_);
  }
  Stop();

  std::string head = lists.preamble;
  head.resize(static_cast<std::size_t>(kHeaderPosition), '\0');
  std::string postingsBlock;
  std::vector<std::uint32_t> postingIndex{0};
  for (const auto& entry : lists.postings) {
    for (std::uint16_t p : entry) AppendU16(postingsBlock, p);
    postingIndex.push_back(static_cast<std::uint32_t>(postingsBlock.size()));
  }
  // Counts the blocks plus every element of all three tables, so the whole file's size is checked
  // before any output file exists.
  const std::uint64_t listsSize =
      lists.titlesBlock.size() + lists.keywordsBlock.size() + postingsBlock.size() +
      kTableElementSize * (postingIndex.size() + articleOffsets_.size() + imageOffsets_.size());
  CheckReachable(listsSize);
  AppendU32(head, static_cast<std::uint32_t>(lists.postings.size()));
  AppendU32(head, articlesAdded_);
  AppendU32(head, ImagesAdded());
  AppendU32(head, static_cast<std::uint32_t>(postingsBlock.size()));
  AppendU32(head, static_cast<std::uint32_t>(articleBytes_));
  AppendU32(head, lists.headerValue6);
  AppendU32(head, static_cast<std::uint32_t>(lists.titlesBlock.size()));
  AppendU32(head, static_cast<std::uint32_t>(lists.keywordsBlock.size()));
  head += lists.titlesBlock;
  head += lists.keywordsBlock;
  head += postingsBlock;
  for (auto v : postingIndex) AppendU32(head, v);
  for (auto v : articleOffsets_) AppendU32(head, v);
  for (auto v : imageOffsets_) AppendU32(head, v);

  // Nothing exists under path_ until the rename, and a failure before it lets the Scratch
  // destructors remove the partial file.
  output_ = std::make_unique<Scratch>(Beside(path_, ".partial"));
  output_->Append(head);
  std::string().swap(head);
  articles_->CopyTo(*output_);
  images_->CopyTo(*output_);
  output_->RenameTo(path_);
  // The data scratch files are removed by their destructors.
  articles_.reset();
  images_.reset();
}

}  // namespace vellumar
