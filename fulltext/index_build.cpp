#include "fulltext/index_build.h"

#include <xapian.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "database/database.h"
#include "database/format.h"
#include "fulltext/article_source.h"
#include "fulltext/article_text.h"
#include "fulltext/index_location.h"
#include "fulltext/index_schema.h"
#include "fulltext/process.h"
#include "fulltext/text_match.h"
#include "search/search_lists.h"

namespace vellumar {

namespace fs = std::filesystem;

namespace {

// Documents per transaction: Xapian's own flush size, so postings are written in a few large runs;
// a stop drops the open one instead of writing it out.
constexpr std::uint32_t kBatch = 10000;
// Entries in flight between the thread that reads articles and the one that writes the index: enough
// to keep both busy, few enough that the documents held stay small.
constexpr std::size_t kQueueLength = 64;
// How often the writer asks the progress callback while it waits for a long article.
constexpr auto kPollInterval = std::chrono::milliseconds(50);
// The most distinct words counted for the spelling table: a database of random bytes stops adding
// new ones there instead of growing without bound.
constexpr std::size_t kMaxSpellingWords = 1u << 20;

class PartialGuard {
 public:
  explicit PartialGuard(std::string path) : path_(std::move(path)) {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  ~PartialGuard() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  PartialGuard(const PartialGuard&) = delete;
  PartialGuard& operator=(const PartialGuard&) = delete;
  const std::string& path() const { return path_; }
  void Release() { path_.clear(); }

 private:
  std::string path_;
};

// Text goes to Xapian in pieces of about this size, so a stop is heard within one piece's work
// (milliseconds) even inside the largest article.
constexpr std::size_t kTextPiece = 32 * 1024;

// Thrown by the polls inside one article when the build is to stop.
struct StopRequested {};

// Indexes `text` piece by piece, each cut after a space where there is one, calling `poll` before
// every piece of a text longer than one piece.
void IndexInPieces(Xapian::TermGenerator& generator, std::string_view text,
                   const std::function<void()>& poll) {
  while (!text.empty()) {
    std::size_t cut = text.size();
    if (cut > kTextPiece) {
      poll();
      const std::size_t space = text.rfind(' ', kTextPiece);
      cut = space == std::string_view::npos || space == 0 ? kTextPiece : space + 1;
    }
    generator.index_text_without_positions(Xapian::Utf8Iterator(text.data(), cut));
    text.remove_prefix(cut);
  }
}

std::string TitleOf(const SearchLists& lists, std::int32_t number) {
  const long long position = static_cast<long long>(number) + 1;
  if (position >= lists.Titles.Count()) return {};
  return std::string(lists.Titles.At(position));
}

// One database entry on its way to the index.
struct Entry {
  std::uint32_t number = 0;
  EntryState state = EntryState::Empty;
  Xapian::Document document;  // when Decoded
  std::string title;          // its text, when Decoded
  std::string subjects;       // the subject line's text, when Decoded
  std::string body;           // the rest of its text, when Decoded
};

// The hand-over from the reading thread to the writing one: bounded, and either side can end it.
class EntryQueue {
 public:
  enum class Got { Entry, Waiting, Finished };

  // Blocks while the queue is full; false once the build stops.
  bool Push(Entry entry) {
    std::unique_lock lock(mutex_);
    notFull_.wait(lock, [&] { return stopped_ || entries_.size() < kQueueLength; });
    if (stopped_) return false;
    entries_.push_back(std::move(entry));
    notEmpty_.notify_one();
    return true;
  }
  Got Pop(Entry& entry) {
    std::unique_lock lock(mutex_);
    if (!notEmpty_.wait_for(lock, kPollInterval, [&] { return finished_ || !entries_.empty(); }))
      return Got::Waiting;
    if (entries_.empty()) return Got::Finished;
    entry = std::move(entries_.front());
    entries_.pop_front();
    notFull_.notify_one();
    return Got::Entry;
  }
  void Finish() {
    const std::lock_guard lock(mutex_);
    finished_ = true;
    notEmpty_.notify_all();
  }
  void Stop() {
    const std::lock_guard lock(mutex_);
    stopped_ = true;
    notFull_.notify_all();
  }
  bool Stopped() const {
    const std::lock_guard lock(mutex_);
    return stopped_;
  }
  // The reading thread counts its polls inside long articles, so the writer asks the callback
  // between their pieces only, as BuildProgress promises.
  void CountPoll() { ++polls_; }
  std::uint64_t Polls() const { return polls_; }

 private:
  mutable std::mutex mutex_;
  std::condition_variable notFull_, notEmpty_;
  std::deque<Entry> entries_;
  bool finished_ = false;
  bool stopped_ = false;
  std::atomic<std::uint64_t> polls_{0};
};

// Reads, decodes and turns into documents every entry of `database`, on its own thread, so the
// writer's work overlaps the decoding.
void ReadEntries(Database& database, EntryQueue& queue, std::exception_ptr& failure) {
  const auto poll = [&] {
    queue.CountPoll();
    if (queue.Stopped()) throw StopRequested{};
  };
  try {
    SearchLists lists;
    LoadSearchLists(database, lists);
    Xapian::TermGenerator generator;
    generator.set_stemmer(Xapian::Stem(kStemLanguage));
    generator.set_stemming_strategy(Xapian::TermGenerator::STEM_ALL);
    database.SetProgressHook(poll);
    const std::uint32_t total = database.header().ArticleCount;
    for (std::uint32_t n = 0; n < total; ++n) {
      Entry entry;
      entry.number = n;
      const auto number = static_cast<std::int32_t>(n);
      if (IsIndexedArticle(number)) {
        DecodedEntry decoded = DecodeArticleInMemory(database, number);
        entry.state = decoded.state;
        if (decoded.state == EntryState::Decoded) {
          const std::string title = TitleOf(lists, number);
          ArticleSections sections = SplitArticle(decoded.bytes, title, poll);
          decoded.bytes.clear();
          decoded.bytes.shrink_to_fit();
          entry.title = PlainText(title);
          generator.set_document(entry.document);
          generator.index_text_without_positions(entry.title, kTitleWeight);
          generator.index_text_without_positions(sections.subjects);
          IndexInPieces(generator, sections.body, poll);
          // The generator holds a reference to the document it fills. Xapian's reference counts are
          // not atomic: were it still held here, the writer dropping its own reference while this
          // thread moves on to the next document would race on the count, and a lost decrement
          // leaks the document (or a lost increment frees it twice). Handed over, it has one owner.
          generator.set_document(Xapian::Document());
          // Moved, not joined: a copy of a long article's text would be work the stop waits for.
          entry.subjects = std::move(sections.subjects);
          entry.body = std::move(sections.body);
        }
      }
      if (!queue.Push(std::move(entry))) break;
    }
  } catch (const StopRequested&) {
  } catch (...) {
    failure = std::current_exception();
  }
  database.SetProgressHook({});
  queue.Finish();
}

// Counts the words the spelling table may offer.
class SpellingWords {
 public:
  // Calls `poll` before each further kTextPiece of a text longer than that, as the writer counts the
  // words of a long article in about a third of a second: a stop is heard between pieces.
  void Add(std::string_view text, bool title, const std::function<void()>& poll = {}) {
    std::size_t nextPoll = kTextPiece;
    ForEachWord(text, [&](const TextWord& word) {
      if (poll && word.start >= nextPoll) {
        poll();
        nextPoll = word.start + kTextPiece;
      }
      if (word.lower.size() < kSpellingMinimumLength || word.lower.size() > kSpellingMaximumLength)
        return true;
      if (word.lower.find_first_of("0123456789_") != std::string::npos) return true;
      auto found = counts_.find(word.lower);
      if (found == counts_.end()) {
        if (counts_.size() >= kMaxSpellingWords) return true;
        found = counts_.emplace(word.lower, Count{}).first;
      }
      ++found->second.count;
      found->second.title = found->second.title || title;
      return true;
    });
  }
  void WriteTo(Xapian::WritableDatabase& db) const {
    for (const auto& [word, count] : counts_)
      if (count.title || count.count >= kSpellingMinimumCount) db.add_spelling(word, count.count);
  }

 private:
  struct Count {
    std::uint32_t count = 0;
    bool title = false;
  };
  std::unordered_map<std::string, Count> counts_;
};

// Writes every article into `db` as the reading thread hands it over; returns false when stopped.
bool AddArticles(Database& database, Xapian::WritableDatabase& db, const BuildProgress& progress,
                 BuildReport& report) {
  const std::uint32_t total = database.header().ArticleCount;
  EntryQueue queue;
  std::exception_ptr failure;
  std::thread reader(ReadEntries, std::ref(database), std::ref(queue), std::ref(failure));
  struct Join {
    EntryQueue& queue;
    std::thread& thread;
    ~Join() {
      queue.Stop();
      if (thread.joinable()) thread.join();
    }
  } join{queue, reader};

  SpellingWords spelling;
  std::uint32_t done = 0;
  // A stop drops the open batch with the database (outside a batch its destructor would commit).
  bool inBatch = false;
  std::uint64_t lastPolls = 0;
  const auto poll = [&] {
    if (progress && !progress(done, total)) throw StopRequested{};
  };
  for (;;) {
    Entry entry;
    const EntryQueue::Got got = queue.Pop(entry);
    if (got == EntryQueue::Got::Finished) break;
    if (got == EntryQueue::Got::Entry) {
      if (entry.state == EntryState::Damaged) ++report.skipped;
      if (entry.state == EntryState::Decoded) {
        if (!inBatch) db.begin_transaction();
        inBatch = true;
        db.replace_document(entry.number, entry.document);
        spelling.Add(entry.title, true);
        spelling.Add(entry.subjects, false);
        spelling.Add(entry.body, false, poll);
        if (++report.indexed % kBatch == 0) {
          db.commit_transaction();
          inBatch = false;
        }
      }
      done = entry.number + 1;
    }
    // While one long article is read, the callback still hears from the build every interval.
    if (got == EntryQueue::Got::Waiting) {
      const std::uint64_t polls = queue.Polls();
      if (polls == lastPolls) continue;
      lastPolls = polls;
    }
    if (progress && !progress(done, total)) return false;
  }
  queue.Stop();
  reader.join();
  if (failure) std::rethrow_exception(failure);
  if (done < total) return false;
  if (inBatch) db.commit_transaction();
  spelling.WriteTo(db);
  return true;
}

}  // namespace

bool IsIndexedArticle(std::int32_t number) {
  return number != kStyleSheetEntry && number != kTitleIndexArticle && number != kSubjectsIndexArticle;
}

BuildReport BuildIndex(const std::string& databasePath, const std::string& folder,
                       const BuildProgress& progress) {
  Database database;
  database.Open(databasePath);
  BuildReport report;
  PartialGuard partial(PartialFolder(folder));
  try {
    {
      // Xapian's own syncs at every commit would stall the reader's page writes on the same disk;
      // the folder is flushed once at the end instead, before the marker makes it usable. Without
      // term lists the index cannot replace or remove a document, which it never does.
      const std::string scratch = (fs::path(partial.path()) / "build").string();
      fs::create_directories(partial.path());
      Xapian::WritableDatabase db(
          scratch, Xapian::DB_CREATE_OR_OVERWRITE | Xapian::DB_NO_SYNC | Xapian::DB_NO_TERMLIST);
      try {
        if (!AddArticles(database, db, progress, report)) return report;
      } catch (const StopRequested&) {
        return report;  // what was written goes with the partial folder
      }
      db.set_metadata(kArticleCountKey, std::to_string(report.indexed));
      db.set_metadata(kSkippedCountKey, std::to_string(report.skipped));
      db.set_metadata(kDatabasePathKey, fs::absolute(databasePath).lexically_normal().string());
      db.commit();
      // Written in one pass, the tables are left with half-empty blocks; compacted into one file they
      // take half the space. The document ids stay the article numbers.
      db.compact((fs::path(partial.path()) / kIndexFileName).string(),
                 Xapian::DBCOMPACT_SINGLE_FILE | Xapian::DBCOMPACT_NO_RENUMBER | Xapian::Compactor::FULLER);
      db.close();
      std::error_code ec;
      fs::remove_all(scratch, ec);
    }
    if (!SyncFolderFiles(partial.path()))
      throw IndexError("Cannot build the full-text index \"" + folder +
                       "\". Its files could not be flushed to disk");
    MarkIndexComplete(partial.path(), "articles " + std::to_string(report.indexed) + "\nskipped " +
                                          std::to_string(report.skipped));
  } catch (const Xapian::Error& e) {
    throw IndexError("Cannot build the full-text index \"" + folder + "\". " + e.get_description());
  }
  std::error_code ec;
  fs::remove_all(folder, ec);
  fs::rename(partial.path(), folder, ec);
  if (ec) {
    // Another process may have finished the same index first; its copy is as good as ours.
    if (!IsCompleteIndex(folder))
      throw IndexError("Cannot build the full-text index \"" + folder + "\". " + ec.message());
  } else
    partial.Release();
  report.complete = true;
  return report;
}

std::string EnsureIndex(const std::string& databasePath, const std::string& root,
                        const BuildProgress& progress, BuildReport* report,
                        const std::vector<std::string>& keep) {
  // Reading a large database whole takes seconds; its identity is kept beside the indexes.
  const std::string name = IndexFolderName(databasePath, root);
  std::error_code ec;
  fs::create_directories(root, ec);
  if (ec) throw IndexError("Cannot create folder \"" + root + "\". " + ec.message());
  std::vector<std::string> kept{name};
  for (const std::string& identity : keep) kept.push_back(IndexFolderNameOf(identity));
  RemoveOtherIndexes(root, kept);
  const std::string folder = (fs::path(root) / name).string();
  if (IsCompleteIndex(folder)) return folder;
  // A folder without the marker is what a crash or a full disk left: rebuilt, never used.
  const BuildReport built = BuildIndex(databasePath, folder, progress);
  if (report) *report = built;
  return built.complete ? folder : std::string();
}

}  // namespace vellumar
