#include "fulltext/index_build.h"

#include <xapian.h>

#include <filesystem>
#include <functional>
#include <string_view>
#include <system_error>

#include "database/database.h"
#include "database/format.h"
#include "fulltext/article_source.h"
#include "fulltext/article_text.h"
#include "fulltext/index_location.h"
#include "fulltext/index_schema.h"
#include "fulltext/process.h"
#include "search/search_lists.h"

namespace vellumar {

namespace fs = std::filesystem;

namespace {

// Documents per transaction: large enough for Xapian to write in bulk, small enough that its
// buffered postings stay a few megabytes and a stop discards little.
constexpr std::uint32_t kBatch = 1000;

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

// Thrown by the polls inside one article when the progress callback asks to stop.
struct StopRequested {};

// Indexes `text` piece by piece, each cut after a space where there is one, calling `poll` before
// every piece of a text longer than one piece.
void IndexInPieces(Xapian::TermGenerator& generator, std::string_view text,
                   const std::function<void()>& poll) {
  if (text.size() <= kTextPiece) {
    generator.index_text(Xapian::Utf8Iterator(text.data(), text.size()));
    return;
  }
  while (!text.empty()) {
    poll();
    std::size_t cut = text.size();
    if (cut > kTextPiece) {
      const std::size_t space = text.rfind(' ', kTextPiece);
      cut = space == std::string_view::npos || space == 0 ? kTextPiece : space + 1;
    }
    // The generator carries its term positions over, so phrases still match across a cut.
    generator.index_text(Xapian::Utf8Iterator(text.data(), cut));
    text.remove_prefix(cut);
  }
}

std::string TitleOf(const SearchLists& lists, std::int32_t number) {
  const long long position = static_cast<long long>(number) + 1;
  if (position >= lists.Titles.Count()) return {};
  return std::string(lists.Titles.At(position));
}

// Indexes every article into `db`; returns false when stopped.
bool AddArticles(Database& database, Xapian::WritableDatabase& db, const BuildProgress& progress,
                 BuildReport& report) {
  SearchLists lists;
  LoadSearchLists(database, lists);
  Xapian::TermGenerator generator;
  generator.set_stemmer(Xapian::Stem(kStemLanguage));
  generator.set_database(db);
  generator.set_flags(Xapian::TermGenerator::FLAG_SPELLING);

  const std::uint32_t total = database.header().ArticleCount;
  bool inBatch = false;
  std::uint32_t n = 0;
  // Inside one article (its decoding, its text, its pieces) the callback is asked again with the
  // count before it, so a stop never waits for a large article to end.
  const auto poll = [&] {
    if (progress && !progress(n, total)) throw StopRequested{};
  };
  database.SetProgressHook(poll);
  struct HookReset {
    Database& database;
    ~HookReset() { database.SetProgressHook({}); }
  } hookReset{database};
  for (; n < total; ++n) {
    const auto number = static_cast<std::int32_t>(n);
    if (IsIndexedArticle(number)) {
      const DecodedEntry entry = DecodeArticleInMemory(database, number);
      if (entry.state == EntryState::Damaged) ++report.skipped;
      if (entry.state == EntryState::Decoded) {
        if (!inBatch) db.begin_transaction();
        inBatch = true;
        const std::string title = TitleOf(lists, number);
        std::string text = PlainText(entry.bytes, poll);
        Xapian::Document document;
        generator.set_document(document);
        generator.index_text(PlainText(title), kTitleWeight);
        generator.increase_termpos(kTitleGap);
        IndexInPieces(generator, text, poll);
        if (text.size() > kStoredTextLimit) text.resize(kStoredTextLimit);
        document.set_data(StoredData(number, title, text));
        document.add_boolean_term(ArticleTerm(number));
        db.add_document(document);
        if (++report.indexed % kBatch == 0) {
          db.commit_transaction();
          inBatch = false;
        }
      }
    }
    if (progress && !progress(n + 1, total)) return false;
  }
  if (inBatch) db.commit_transaction();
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
      // the folder is flushed once at the end instead, before the marker makes it usable.
      Xapian::WritableDatabase db(partial.path(), Xapian::DB_CREATE_OR_OVERWRITE | Xapian::DB_NO_SYNC);
      try {
        if (!AddArticles(database, db, progress, report)) return report;
      } catch (const StopRequested&) {
        return report;  // the transaction is dropped with the partial folder
      }
      db.set_metadata(kArticleCountKey, std::to_string(report.indexed));
      db.set_metadata(kSkippedCountKey, std::to_string(report.skipped));
      db.commit();
      db.close();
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
                        const BuildProgress& progress, BuildReport* report) {
  // Reading a large database whole takes seconds; its identity is kept beside the indexes.
  const std::string name = IndexFolderName(databasePath, root);
  std::error_code ec;
  fs::create_directories(root, ec);
  if (ec) throw IndexError("Cannot create folder \"" + root + "\". " + ec.message());
  RemoveOtherIndexes(root, name);
  const std::string folder = (fs::path(root) / name).string();
  if (IsCompleteIndex(folder)) return folder;
  // A folder without the marker is what a crash or a full disk left: rebuilt, never used.
  const BuildReport built = BuildIndex(databasePath, folder, progress);
  if (report) *report = built;
  return built.complete ? folder : std::string();
}

}  // namespace vellumar
