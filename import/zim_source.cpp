/*
 * Imports a ZIM archive through libzim. ZimBuild opens the archive, and Collect walks its entries
 * by path once: it keeps HTML entries as articles with the main page first, gathers the CSS, and
 * counts everything it skips. Build numbers the articles, fills the collection's texts and hands
 * BuildCollection callbacks that produce each body on demand. Body reads one entry and rewrites it
 * with RewriteHtml, whose hooks resolve links through Find and numberOf_ and pictures through
 * Picture. Picture converts each picture once, stores it through sink_ and caches the outcome.
 * Every skip reason is counted in stats_.skipped.
 */
#include "import/zim_source.h"

#include <zim/archive.h>
#include <zim/entry.h>
#include <zim/error.h>
#include <zim/item.h>

#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "import/html_rewrite.h"
#include "import/picture.h"
#include "import/source_error.h"

namespace vellumar::import {
namespace {

// Chains longer than this are taken for loops.
constexpr int kRedirectHops = 50;
// A source's style sheets beyond this are left out: a page's look does not need more.
constexpr std::size_t kStyleLimit = std::size_t{1} << 20;
// Picture files larger than this are not decoded.
constexpr std::uint64_t kPictureFileLimit = std::uint64_t{64} << 20;

// A path that could name a file outside the collection, or that C strings would cut.
bool IsUnsafePath(const std::string& path) {
  // An empty path, a path holding a NUL, or an absolute path is unsafe.
  if (path.empty() || path.find('\0') != std::string::npos || path.front() == '/') return true;
  // Splits on '/' and rejects any segment that is exactly "..". "a/../b" and "a/.." are unsafe,
  // while "a..b" is fine. The loop runs while start <= size so the last segment is checked, and it
  // ends because start moves past the size after that segment.
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    if (path.compare(start, slash - start, "..") == 0) return true;
    start = slash + 1;
  }
  return false;
}

// Control characters would break a title's line in lists and the titles block.
std::string CleanTitle(std::string title) {
  // Each byte below 0x20, and DEL, becomes a space before CollapseBlanks is applied.
  for (char& c : title)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  return CollapseBlanks(title);
}

// Any exception from the lookup gives an empty string, which callers treat as no value.
std::string Metadata(const zim::Archive& archive, const std::string& name) {
  try {
    return archive.getMetadata(name);
  } catch (const std::exception&) {
    return {};
  }
}

// "text/html; charset=utf-8" becomes "text/html"; spaces before the semicolon are trimmed too.
std::string BaseType(std::string type) {
  const std::size_t semicolon = type.find(';');
  if (semicolon != std::string::npos) type.resize(semicolon);
  while (!type.empty() && type.back() == ' ') type.pop_back();
  return type;
}

// Kinds of entries that are no article and no picture but belong to a page's making.
bool IsKnownResource(const std::string& type) {
  // Entries of these types are neither kept nor counted as unknown. Images among them are reached
  // only when a page links to them.
  return type == "text/css" || type == "text/javascript" || type == "application/javascript" ||
         type == "application/json" || type.rfind("font/", 0) == 0 ||
         type.rfind("application/font", 0) == 0 || type.rfind("image/", 0) == 0 ||
         type.rfind("audio/", 0) == 0 || type.rfind("video/", 0) == 0 || type == "text/plain" ||
         type == "application/octet-stream+xapian" || type == "application/pdf";
}

struct Article {
  // libzim's entry index, which is the key of numberOf_ and pictures_ and is used to read the body
  // again.
  zim::entry_index_type index = 0;
  std::string title;
  std::string path;
};

class ZimBuild {
 public:
  // The archive is opened in the initializer, so a file libzim cannot read raises SourceError
  // during construction.
  ZimBuild(const std::string& path, const ZimOptions& options, ZimStats& stats)
      : path_(path), options_(options), stats_(stats), archive_(Open(path)) {}

  DatabaseLists Build(PageSink& sink) {
    Collect();
    if (articles_.empty()) throw SourceError(path_ + ": the ZIM file holds no articles");
    // Article i receives numbers[i]. The map lets the link hook turn a target's entry index into
    // its article number.
    const std::vector<std::uint32_t> numbers = EntryNumbers(articles_.size());
    for (std::size_t i = 0; i < articles_.size(); ++i) numberOf_.emplace(articles_[i].index, numbers[i]);

    std::vector<CollectionEntry> entries;
    entries.reserve(articles_.size());
    for (const Article& a : articles_) entries.push_back({a.title, {}, {}, {}, -1});

    CollectionText text;
    // The name falls back from the Title metadata to Name, and then to fixed text.
    text.name = Metadata(archive_, "Title");
    if (text.name.empty()) text.name = Metadata(archive_, "Name");
    if (text.name.empty()) text.name = "this ZIM file";
    text.name = CleanTitle(text.name);
    text.styleSheetHeading = "Pages imported from a ZIM file.";
    text.aboutTitle = "About this collection";
    text.titlesItem0 = TitleItem(text.name);
    text.keywordsItem0 = "IMPORTED";
    text.keywordsItem1 = "KEYWORDS";
    text.preamble = "Vellumar database: imported from the ZIM file " + text.name + "\n";
    // The source's CSS is added, through SafeStyleSheet, only when some was collected.
    text.extraStyle =
        style_.empty() ? "" : "\n/* The source's own style sheets. */\n" + SafeStyleSheet(style_);
    text.wideWords = true;
    text.entryHeadings = false;

    // Set here, before any body is made, because Picture stores images through sink_.
    sink_ = &sink;
    std::size_t done = 0;
    // This lookup returns none for every text.
    const Lookup lookup = [](std::string_view) -> std::optional<std::uint32_t> { return std::nullopt; };
    // `done` is captured by reference and grows by one for each body produced, which drives the
    // progress callback.
    const BodyMaker body = [&](std::size_t i, const Resolver&) {
      std::string html = Body(articles_[i]);
      if (options_.progress) options_.progress(++done, articles_.size());
      return html;
    };
    const AboutMaker about = [&](const Resolver&) { return About(text.name); };
    return BuildCollection(entries, {}, text, lookup, body, about, sink, stats_.collection);
  }

 private:
  static zim::Archive Open(const std::string& path) {
    try {
      return zim::Archive(path);
    } catch (const std::exception& e) {
      throw SourceError(path + ": not a readable ZIM file (" + std::string(e.what()) + ")");
    }
  }

  void Skip(const std::string& reason) { ++stats_.skipped[reason]; }

  void Collect() {
    try {
      // The checksum is verified before anything is kept, for archives that carry one.
      if (archive_.hasChecksum() && !archive_.checkIntegrity(zim::IntegrityCheck::CHECKSUM))
        throw SourceError(path_ + ": the ZIM file is damaged (its checksum does not match its bytes)");
      std::optional<zim::entry_index_type> main;
      if (archive_.hasMainEntry()) {
        zim::Entry entry = archive_.getMainEntry();
        if (const auto target = Follow(entry)) {
          const zim::Entry page = archive_.getEntryByPath(*target);
          // The main page is kept first only when its target is HTML with a safe path; otherwise
          // it is treated like any other entry.
          if (BaseType(page.getItem().getMimetype()) == "text/html" && !IsUnsafePath(page.getPath())) {
            main = *target;
            Keep(page);
          }
        }
      }
      // Starts at 1 when the main page was kept, so the main page counts toward the limit like
      // every other article.
      std::size_t total = articles_.size();
      for (const zim::Entry& entry : archive_.iterByPath()) {
        if (entry.isRedirect()) continue;
        const std::string type = BaseType(entry.getItem().getMimetype());
        if (type == "text/html") {
          // The main page is already kept; skipping it here keeps it from appearing twice.
          if (main && entry.getIndex() == *main) continue;
          if (IsUnsafePath(entry.getPath())) {
            Skip("entries with an unsafe path");
            continue;
          }
          ++total;
          if (articles_.size() < std::min<std::size_t>(options_.limit, kArticleLimit)) Keep(entry);
        } else if (type == "text/css") {
          TakeStyle(entry);
        } else if (!IsKnownResource(type)) {
          Skip("entries of an unknown type");
        }
      }
      // The error is raised only when no limit was given. With a limit of 10 and 500 HTML entries,
      // 10 are kept and no error is raised.
      if (options_.limit == SIZE_MAX && total > articles_.size())
        throw FormatLimitError(path_ + ": " + std::to_string(total) +
                               " articles, and keyword postings name only articles 0 to " +
                               std::to_string(kArticleLimit - 1) + " (import fewer with --limit)");
    } catch (const SourceError&) {
      throw;
    } catch (const FormatLimitError&) {
      throw;
    } catch (const std::exception& e) {
      throw SourceError(path_ + ": the ZIM file is damaged (" + std::string(e.what()) + ")");
    }
  }

  void Keep(const zim::Entry& entry) {
    std::string title = CleanTitle(entry.getTitle());
    // Entries without a usable title are named by their path.
    if (title.empty()) title = CleanTitle(entry.getPath());
    articles_.push_back({entry.getIndex(), std::move(title), entry.getPath()});
  }

  void TakeStyle(const zim::Entry& entry) {
    const zim::Item item = entry.getItem();
    // The size is checked before the data is read. A sheet that would push the total past the
    // limit is left out whole, while a later, smaller sheet may still fit.
    if (style_.size() + item.getSize() > kStyleLimit) {
      Skip("style sheets past 1 MiB");
      return;
    }
    const zim::Blob data = item.getData();
    style_.append(data.data(), data.size());
    // A newline separates one source sheet from the next.
    style_ += '\n';
  }

  // The entry a chain of redirects ends at, or nothing for a loop.
  std::optional<zim::entry_index_type> Follow(zim::Entry entry) {
    // A chain still redirecting after 50 hops counts as a loop; this applies to the main entry as
    // well as to links.
    for (int hop = 0; hop < kRedirectHops; ++hop) {
      if (!entry.isRedirect()) return entry.getIndex();
      entry = entry.getRedirectEntry();
    }
    Skip("links through a redirect loop");
    return std::nullopt;
  }

  // Returns the entry at the end of any redirects, or nothing. Any libzim exception also gives
  // nothing, so the link is treated as pointing at an entry that is not there.
  std::optional<zim::Entry> Find(std::string_view path) {
    try {
      const std::string key(path);
      if (!archive_.hasEntryByPath(key)) return std::nullopt;
      const auto target = Follow(archive_.getEntryByPath(key));
      if (!target) return std::nullopt;
      return archive_.getEntryByPath(*target);
    } catch (const std::exception&) {
      return std::nullopt;
    }
  }

  // The cache is keyed on the final entry index, so a picture reached through different paths or
  // redirects is converted once. A failure is cached as none, so it is counted only once. A path
  // with no entry returns before the cache and is neither cached nor counted.
  std::optional<RewrittenPicture> Picture(std::string_view path) {
    const auto entry = Find(path);
    if (!entry) return std::nullopt;
    const auto known = pictures_.find(entry->getIndex());
    if (known != pictures_.end()) return known->second;
    std::optional<RewrittenPicture> made;
    try {
      const zim::Item item = entry->getItem();
      const std::string type = BaseType(item.getMimetype());
      if (!IsPictureType(type)) {
        Skip("pictures of a type not kept");
      } else if (item.getSize() > kPictureFileLimit) {
        Skip("pictures larger than 64 MiB");
      } else {
        const zim::Blob data = item.getData();
        const ConvertedPicture converted = ConvertPicture({data.data(), data.size()}, options_.pictureWidth);
        if (converted.ok) {
          // sink_->Image stores the JPEG and returns the number used in "N.jpg".
          made = RewrittenPicture{sink_->Image(converted.jpeg), converted.width, converted.height};
          ++stats_.pictures;
        } else if (converted.reason.rfind("claims", 0) == 0) {
          Skip("pictures of more than 100 million pixels");
        } else {
          Skip("pictures that cannot be decoded");
        }
      }
    } catch (const std::exception&) {
      Skip("pictures that cannot be read");
    }
    pictures_.emplace(entry->getIndex(), made);
    return made;
  }

  std::string Body(const Article& article) {
    std::string html;
    try {
      const zim::Item item = archive_.getEntryByPath(article.index).getItem();
      // The item's stored size is compared with pageLimit before any data is read.
      if (item.getSize() > options_.pageLimit) {
        Skip("articles larger than a page may be");
        // An oversized or unreadable article still gets a short page with its title.
        return "<h1>" + EscapeHtml(article.title) + "</h1>\n<p>This article was too large to import.</p>\n";
      }
      const zim::Blob data = item.getData();
      html.assign(data.data(), data.size());
    } catch (const std::exception&) {
      Skip("articles that cannot be read");
      return "<h1>" + EscapeHtml(article.title) + "</h1>\n<p>This article could not be read.</p>\n";
    }
    RewriteHooks hooks;
    hooks.article = [this](std::string_view path) -> std::optional<std::uint32_t> {
      const auto entry = Find(path);
      if (!entry) return std::nullopt;
      const auto found = numberOf_.find(entry->getIndex());
      if (found == numberOf_.end()) return std::nullopt;
      return found->second;
    };
    hooks.picture = [this](std::string_view path) { return Picture(path); };
    RewriteResult rewritten = RewriteHtml(html, article.path, hooks);
    // Frees the raw HTML before the heading string is built.
    std::string().swap(html);
    stats_.links += rewritten.links;
    stats_.plainLinks += rewritten.plainLinks;
    // A heading is added only when the page brings no <h1> of its own.
    if (rewritten.hasHeading) return std::move(rewritten.body);
    return "<h1>" + EscapeHtml(article.title) + "</h1>\n" + rewritten.body;
  }

  // Adds one row for each non-empty metadata field, in kFields' order; the "License" key is shown
  // with the label "Licence". The h2 appears only when there is at least one row.
  std::string About(const std::string& name) {
    std::string body = "<p>This collection was imported from the ZIM file " + EscapeHtml(name) +
                       ". Every article of the file is one article here, the main page first; links "
                       "between articles became links to their pages, pictures became JPEG images, "
                       "and scripts were left out.</p>\n";
    static const std::pair<const char*, const char*> kFields[] = {
        {"Title", "Title"},       {"Description", "Description"},
        {"Creator", "Creator"},   {"Publisher", "Publisher"},
        {"License", "Licence"},   {"Date", "Date"},
        {"Language", "Language"}, {"Source", "Source"}};
    std::string rows;
    for (const auto& [key, label] : kFields) {
      const std::string value = Metadata(archive_, key);
      if (!value.empty())
        rows += "<p class=\"edition\"><b>" + std::string(label) + ":</b> " + EscapeHtml(value) + "</p>\n";
    }
    if (!rows.empty()) body += "<h2>The file's description</h2>\n" + rows;
    return body;
  }

  std::string path_;
  const ZimOptions& options_;
  ZimStats& stats_;
  zim::Archive archive_;
  std::vector<Article> articles_;
  std::unordered_map<zim::entry_index_type, std::uint32_t> numberOf_;
  std::unordered_map<zim::entry_index_type, std::optional<RewrittenPicture>> pictures_;
  std::string style_;
  PageSink* sink_ = nullptr;
};

}  // namespace

// stats is filled through references held by ZimBuild while it builds.
DatabaseLists BuildZim(const std::string& path, const ZimOptions& options, PageSink& sink, ZimStats& stats) {
  ZimBuild build(path, options, stats);
  return build.Build(sink);
}

}  // namespace vellumar::import
