// Assembles the sample database content from the parsed dictionary: numbering, pages, index
// articles, titles, keywords and postings.
#include <algorithm>
#include <exception>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <thread>
#include <tuple>
#include <utility>

#include "sample/foldoc.h"
#include "sample/style_sheet.h"

namespace vellumar::sample {
namespace {

// Subjects with fewer entries share one page, so the subject index stays short enough to scan.
constexpr std::size_t kOwnSubjectPage = 5;
// Titles on one page of the title index: pages this long show about as fast as an article.
constexpr std::size_t kTitlesPerPage = 250;

struct Definition {
  std::uint32_t offset = 0;
  std::uint32_t length = 0;
  std::vector<std::string> headwords;  // index spellings, lower case
  Entry entry;
  std::uint32_t number = 0;
  int image = -1;
};

struct Listed {
  std::string sortKey;
  std::string title;
  std::uint32_t number = 0;
  bool operator<(const Listed& other) const {
    return std::tie(sortKey, title, number) < std::tie(other.sortKey, other.title, other.number);
  }
};

std::string Page(std::string_view title, std::string_view body) {
  std::string page;
  page += "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">";
  page += "<title>" + EscapeHtml(title) + "</title>";
  page += "<link rel=\"stylesheet\" type=\"text/css\" href=\"orrindex.css\"></head>\n<body>\n";
  page += "<div class=\"nav\"><a href=\"" + std::to_string(kSubjectIndexArticle) + ".htm\">Subjects</a> | ";
  page += "<a href=\"" + std::to_string(kTitleIndexArticle) + ".htm\">Titles</a></div>\n";
  page += body;
  page += "</body></html>\n";
  return page;
}

std::string Link(std::uint32_t number, std::string_view text) {
  return "<a href=\"" + std::to_string(number) + ".htm\">" + EscapeHtml(text) + "</a>";
}

std::string Initial(std::string_view title) {
  const unsigned char c = title.empty() ? 0 : static_cast<unsigned char>(title.front());
  if (c >= 'a' && c <= 'z') return std::string(1, static_cast<char>(c - 'a' + 'A'));
  if (c >= 'A' && c <= 'Z') return std::string(1, static_cast<char>(c));
  if (c >= '0' && c <= '9') return "0-9";
  return "Symbols";
}

// Groups in reading order: symbols, digits, then the letters.
int InitialRank(const std::string& initial) {
  if (initial == "Symbols") return 0;
  if (initial == "0-9") return 1;
  return 2 + (initial.front() - 'A');
}

std::string AnchorName(const std::string& initial) {
  return initial == "Symbols" ? "sym" : initial == "0-9" ? "num" : initial;
}

// Items in `count` side-by-side lists, filled down one list before the next, as a newspaper's
// columns read. The lists are plain floated blocks: CSS multi-column layout takes WebKit most of a
// second for the title index's 12,000 links, these take no longer than one long list.
std::string Columns(const std::vector<std::string>& items, std::size_t count, const char* listClass) {
  const std::size_t perColumn = (items.size() + count - 1) / count;
  std::string html = "<div class=\"columns\">\n";
  for (std::size_t start = 0; start < items.size(); start += perColumn) {
    html += "<ul class=\"" + std::string(listClass) + " of" + std::to_string(count) + "\">\n";
    for (std::size_t i = start; i < std::min(items.size(), start + perColumn); ++i) html += items[i];
    html += "</ul>\n";
  }
  html += "</div>\n";
  return html;
}

std::string ListItems(std::vector<Listed> items) {
  std::sort(items.begin(), items.end());
  std::vector<std::string> lines;
  lines.reserve(items.size());
  for (const Listed& item : items) lines.push_back("<li>" + Link(item.number, item.title) + "</li>\n");
  return Columns(lines, 2, "entries");
}

std::vector<std::pair<std::string, std::vector<Listed>>> ByInitial(const std::vector<Listed>& items) {
  std::map<std::pair<int, std::string>, std::vector<Listed>> groups;
  for (const Listed& item : items) {
    const std::string initial = Initial(item.title);
    groups[{InitialRank(initial), initial}].push_back(item);
  }
  std::vector<std::pair<std::string, std::vector<Listed>>> out;
  for (auto& [key, list] : groups) out.emplace_back(key.second, std::move(list));
  return out;
}

struct TitleRange {
  std::string initial;
  std::vector<Listed> items;  // sorted
};

// Each initial's titles in as few pages of at most kTitlesPerPage as hold them, evenly filled.
std::vector<TitleRange> TitleRanges(const std::vector<Listed>& titles) {
  std::vector<TitleRange> ranges;
  for (auto& [initial, list] : ByInitial(titles)) {
    std::sort(list.begin(), list.end());
    const std::size_t pageCount = (list.size() + kTitlesPerPage - 1) / kTitlesPerPage;
    const std::size_t perPage = (list.size() + pageCount - 1) / pageCount;
    for (std::size_t start = 0; start < list.size(); start += perPage) {
      const auto end = list.begin() + static_cast<std::ptrdiff_t>(std::min(list.size(), start + perPage));
      ranges.push_back(
          {initial, std::vector<Listed>(list.begin() + static_cast<std::ptrdiff_t>(start), end)});
    }
  }
  return ranges;
}

// "first – last" of a range's titles, each cut to a few words' length.
std::string RangeLabel(const TitleRange& range) {
  const auto shortTitle = [](const std::string& title) {
    constexpr std::size_t kLength = 24;
    if (title.size() <= kLength) return title;
    std::size_t cut = kLength;
    while (cut > 0 && (static_cast<unsigned char>(title[cut]) & 0xC0) == 0x80) --cut;  // whole characters
    return title.substr(0, cut) + "\u2026";
  };
  if (range.items.size() == 1) return shortTitle(range.items.front().title);
  return shortTitle(range.items.front().title) + " \u2013 " + shortTitle(range.items.back().title);
}

std::vector<std::string> CompressAll(const std::vector<std::string>& pages) {
  std::vector<std::string> stored(pages.size());
  LzmaOptions options;
  // Pages are small; a small dictionary keeps the encoder's set-up cheap for thousands of them.
  options.dictionarySize = 1u << 18;
  const unsigned workers = std::max(1u, std::min(4u, std::thread::hardware_concurrency()));
  std::vector<std::thread> threads;
  std::vector<std::exception_ptr> errors(workers);
  for (unsigned w = 0; w < workers; ++w) {
    threads.emplace_back([&, w] {
      try {
        for (std::size_t i = w; i < pages.size(); i += workers) stored[i] = EncodeLzma(pages[i], options);
      } catch (...) {
        errors[w] = std::current_exception();
      }
    });
  }
  for (std::thread& t : threads) t.join();
  for (const std::exception_ptr& e : errors) {
    if (e) std::rethrow_exception(e);
  }
  return stored;
}

}  // namespace

SampleResult BuildSample(const SampleInput& input) {
  SampleResult result;
  SampleStats& stats = result.stats;

  // Definitions, in the dictionary's own order; several headwords may share one definition.
  std::map<std::pair<std::uint32_t, std::uint32_t>, std::vector<std::string>> ranges;
  std::string infoText;
  std::string shortName;
  for (const IndexLine& line : ParseIndex(input.indexText)) {
    if (std::uint64_t{line.offset} + line.length > input.dictText.size()) {
      throw std::runtime_error("dictionary index points past the end of the data: " + line.headword);
    }
    const std::string text = input.dictText.substr(line.offset, line.length);
    if (line.headword.rfind("00-database-", 0) == 0) {
      if (line.headword == "00-database-info") infoText = text;
      if (line.headword == "00-database-short") shortName = ParseEntry(text).body;
      continue;
    }
    ranges[{line.offset, line.length}].push_back(line.headword);
  }

  std::vector<Definition> definitions;
  definitions.reserve(ranges.size());
  std::uint32_t next = 1;
  auto allocate = [&next] {
    while (next == kTitleIndexArticle || next == kSubjectIndexArticle) ++next;
    return next++;
  };
  for (auto& [range, headwords] : ranges) {
    Definition d;
    d.offset = range.first;
    d.length = range.second;
    d.headwords = std::move(headwords);
    std::sort(d.headwords.begin(), d.headwords.end());
    d.entry = ParseEntry(std::string_view(input.dictText).substr(d.offset, d.length));
    if (d.entry.title.empty()) d.entry.title = d.headwords.front();
    definitions.push_back(std::move(d));
  }
  // Numbers follow the titles alphabetically, so neighbouring numbers are neighbouring entries.
  std::sort(definitions.begin(), definitions.end(), [](const Definition& a, const Definition& b) {
    const std::string ka = NormalizeKey(a.entry.title);
    const std::string kb = NormalizeKey(b.entry.title);
    return std::tie(ka, a.entry.title, a.offset, a.length) < std::tie(kb, b.entry.title, b.offset, b.length);
  });
  for (Definition& d : definitions) d.number = allocate();
  stats.definitions = definitions.size();
  const std::uint32_t aboutNumber = allocate();

  // Reference keys: index headwords first (the dictionary's own lookup), then printed spellings.
  std::map<std::string, std::uint32_t> keys;
  for (const Definition& d : definitions) {
    for (const std::string& h : d.headwords) keys.emplace(NormalizeKey(h), d.number);
  }
  for (const Definition& d : definitions) {
    keys.emplace(NormalizeKey(d.entry.title), d.number);
    for (const std::string& a : d.entry.aliases) keys.emplace(NormalizeKey(a), d.number);
  }
  std::size_t links = 0;
  std::size_t unresolved = 0;
  const Resolver resolve = [&](std::string_view key) -> std::optional<std::uint32_t> {
    auto found = keys.find(std::string(key));
    // Plural references ("{compilers}") name singular headwords.
    if (found == keys.end() && key.size() > 3 && key.back() == 's')
      found = keys.find(std::string(key.substr(0, key.size() - 1)));
    if (found == keys.end()) {
      ++unresolved;
      return std::nullopt;
    }
    ++links;
    return found->second;
  };

  // Images go to the definitions that their headwords name.
  std::map<std::string, std::size_t> imageByHeadword;
  for (std::size_t i = 0; i < input.images.size(); ++i) imageByHeadword.emplace(input.images[i].headword, i);
  std::vector<bool> imageUsed(input.images.size(), false);
  for (Definition& d : definitions) {
    for (const std::string& h : d.headwords) {
      const auto found = imageByHeadword.find(h);
      if (found != imageByHeadword.end() && !imageUsed[found->second]) {
        d.image = static_cast<int>(found->second);
        imageUsed[found->second] = true;
        break;
      }
    }
  }

  // Subjects: the fields that entries name, grouped case-insensitively.
  struct Subject {
    std::string name;
    std::vector<Listed> entries;
    std::uint32_t page = 0;
  };
  std::map<std::string, Subject> subjects;
  std::vector<Listed> withoutSubject;
  std::vector<Listed> allTitles;
  for (const Definition& d : definitions) {
    const Listed listed{NormalizeKey(d.entry.title), d.entry.title, d.number};
    allTitles.push_back(listed);
    if (d.entry.fields.empty()) withoutSubject.push_back(listed);
    std::set<std::string> seen;
    for (const std::string& field : d.entry.fields) {
      const std::string key = NormalizeKey(field);
      if (!seen.insert(key).second) continue;
      Subject& s = subjects[key];
      if (s.name.empty()) s.name = field;
      s.entries.push_back(listed);
    }
  }
  const std::string aboutTitle = "About this collection / Copyright";
  allTitles.push_back({NormalizeKey(aboutTitle), aboutTitle, aboutNumber});

  std::map<std::uint32_t, std::pair<std::string, std::string>> pages;  // number -> title, body html
  std::uint32_t otherSubjectsPage = 0;
  for (auto& [key, s] : subjects) {
    if (s.entries.size() >= kOwnSubjectPage) s.page = allocate();
  }
  bool anyOther = false;
  for (const auto& [key, s] : subjects) anyOther = anyOther || s.page == 0;
  if (anyOther) otherSubjectsPage = allocate();
  std::vector<std::pair<std::string, std::uint32_t>> initialPages;
  const auto withoutGroups = ByInitial(withoutSubject);
  for (const auto& [initial, list] : withoutGroups) initialPages.emplace_back(initial, allocate());
  const auto titleRanges = TitleRanges(allTitles);
  std::vector<std::uint32_t> titleRangePages;
  for (std::size_t r = 0; r < titleRanges.size(); ++r) titleRangePages.push_back(allocate());
  const std::uint32_t lastNumber = next - 1;
  if (std::max(lastNumber, kSubjectIndexArticle) >= kArticleLimit) {
    throw std::runtime_error("too many articles for 16-bit postings");
  }

  std::map<std::uint32_t, std::string> subjectLinksOf;  // definition number -> its subject line
  for (const Definition& d : definitions) {
    std::string line;
    std::set<std::string> seen;
    for (const std::string& field : d.entry.fields) {
      const std::string key = NormalizeKey(field);
      if (!seen.insert(key).second) continue;
      const Subject& s = subjects.at(key);
      if (!line.empty()) line += ", ";
      line += Link(s.page != 0 ? s.page : otherSubjectsPage, field);
    }
    if (!line.empty()) subjectLinksOf[d.number] = line;
  }

  // Definition pages.
  for (const Definition& d : definitions) {
    std::string body = "<h1>" + EscapeHtml(d.entry.title) + "</h1>\n";
    if (!d.entry.aliases.empty()) {
      std::string names;
      for (const std::string& a : d.entry.aliases) names += (names.empty() ? "" : ", ") + EscapeHtml(a);
      body += "<p class=\"aliases\">Also: " + names + "</p>\n";
    }
    if (const auto found = subjectLinksOf.find(d.number); found != subjectLinksOf.end()) {
      body += "<p class=\"subjects\">Subject: " + found->second + "</p>\n";
    }
    if (d.image >= 0) {
      const SampleImage& image = input.images[static_cast<std::size_t>(d.image)];
      body += "<div class=\"figure\"><img src=\"" + std::to_string(d.image) + ".jpg\" width=\"" +
              std::to_string(image.width) + "\" height=\"" + std::to_string(image.height) + "\" alt=\"" +
              EscapeHtml(image.caption) + "\"><p class=\"caption\">" + EscapeHtml(image.caption) +
              "</p></div>\n";
    }
    body += RenderBody(d.entry.body, resolve);
    pages[d.number] = {d.entry.title, std::move(body)};
  }
  stats.links = links;
  stats.unresolvedReferences = unresolved;

  // About this collection, with the dictionary's notice and the package's copyright.
  {
    std::string body = "<h1>" + EscapeHtml(aboutTitle) + "</h1>\n";
    body +=
        "<p>This collection is the Free On-line Dictionary of Computing (FOLDOC), edited by Denis Howe, "
        "as the Debian package dict-foldoc distributes it. Every definition of the dictionary is one "
        "article here; its cross-references became links, and the subject and title indexes were "
        "made from the entries themselves. The text of the definitions is unchanged.</p>\n";
    if (!shortName.empty())
      body += "<p class=\"edition\">Edition: " + EscapeHtml(CollapseBlanks(shortName)) + "</p>\n";
    body += "<h2>The dictionary's notice</h2>\n";
    body += RenderBody(ParseEntry(infoText).body, resolve);
    body += "<h2>Copyright and licence</h2>\n";
    body += "<p>The dictionary is distributed under the GNU Free Documentation License";
    if (const auto gfdl = keys.find("gnu free documentation license"); gfdl != keys.end()) {
      body += " (its text: " + Link(gfdl->second, "GNU Free Documentation License") + ")";
    }
    body += "; so is this collection. The package's copyright file reads:</p>\n";
    body += "<pre>" + EscapeHtml(input.packageCopyright) + "</pre>\n";
    body += "<p>The pictures of this collection were drawn by the program that built it.</p>\n";
    pages[aboutNumber] = {aboutTitle, std::move(body)};
  }

  // Subject pages.
  for (const auto& [key, s] : subjects) {
    if (s.page == 0) continue;
    std::string body = "<h1>Subject: " + EscapeHtml(s.name) + "</h1>\n<p class=\"count\">" +
                       std::to_string(s.entries.size()) + " entries</p>\n" + ListItems(s.entries);
    pages[s.page] = {"Subject: " + s.name, std::move(body)};
  }
  if (otherSubjectsPage != 0) {
    std::string body = "<h1>Other subjects</h1>\n<p>Subjects with fewer than " +
                       std::to_string(kOwnSubjectPage) + " entries.</p>\n";
    for (const auto& [key, s] : subjects) {
      if (s.page != 0) continue;
      body += "<h2>" + EscapeHtml(s.name) + "</h2>\n" + ListItems(s.entries);
    }
    pages[otherSubjectsPage] = {"Other subjects", std::move(body)};
  }
  for (std::size_t g = 0; g < withoutGroups.size(); ++g) {
    const std::string title = "Entries without a subject: " + withoutGroups[g].first;
    pages[initialPages[g].second] = {
        title, "<h1>" + EscapeHtml(title) + "</h1>\n" + ListItems(withoutGroups[g].second)};
  }

  // Subject index.
  {
    std::string body = "<h1>Subject index</h1>\n";
    body += "<p>The " + std::to_string(definitions.size()) +
            " entries of the Free On-line Dictionary of Computing, grouped by the subject that an entry "
            "names at its start. An entry may belong to several subjects.</p>\n";
    body += "<p class=\"about\">" + Link(aboutNumber, aboutTitle) + " &middot; " +
            Link(kTitleIndexArticle, "Title index") + "</p>\n";
    // One paragraph, as the articles are made of: the first page of a session that uses lists or
    // floats waits for the view to set that machinery up.
    body += "<h2>Subjects</h2>\n<p class=\"subject-list\">";
    bool first = true;
    for (const auto& [key, s] : subjects) {
      if (s.page == 0) continue;
      if (!first) body += " &middot; ";
      first = false;
      body += Link(s.page, s.name) + "&nbsp;<span class=\"count\">(" + std::to_string(s.entries.size()) +
              ")</span>";
    }
    if (otherSubjectsPage != 0)
      body += std::string(first ? "" : " &middot; ") + Link(otherSubjectsPage, "Other subjects");
    body += "</p>\n";
    body += "<h2>Entries without a subject, by initial</h2>\n<p class=\"letters\">";
    for (const auto& [initial, number] : initialPages) body += Link(number, initial) + " ";
    body += "</p>\n";
    pages[kSubjectIndexArticle] = {"Subject index", std::move(body)};
  }

  // Title index: one line per initial with links to its pages of titles, each page named by its
  // first and last titles, as a printed dictionary's guide words. A single page of all 12,000 links
  // takes WebKit seconds to show; these pages take about as long as an article.
  {
    std::string body = "<h1>Title index</h1>\n<p>The " + std::to_string(allTitles.size()) +
                       " titles of the collection, by initial, in pages of at most " +
                       std::to_string(kTitlesPerPage) + ".</p>\n";
    // Plain paragraphs, as the articles are made of: the first page of a session that uses a table
    // or a list waits for the view to set that machinery up.
    for (std::size_t r = 0; r < titleRanges.size(); ++r) {
      const TitleRange& range = titleRanges[r];
      if (r == 0 || titleRanges[r - 1].initial != range.initial) {
        if (r != 0) body += "</p>\n";
        body += "<p class=\"ranges\" id=\"" + AnchorName(range.initial) + "\"><span class=\"initial\">" +
                range.initial + "</span> ";
      } else {
        body += " &middot; ";
      }
      body += Link(titleRangePages[r], RangeLabel(range));
    }
    if (!titleRanges.empty()) body += "</p>\n";
    pages[kTitleIndexArticle] = {"Title index", std::move(body)};
  }
  for (std::size_t r = 0; r < titleRanges.size(); ++r) {
    const TitleRange& range = titleRanges[r];
    const std::string title = "Titles " + RangeLabel(range);
    std::string body = "<h1>" + EscapeHtml(title) + "</h1>\n<p class=\"letters\">";
    if (r > 0)
      body += Link(titleRangePages[r - 1], "\u2190 " + RangeLabel(titleRanges[r - 1])) + " &middot; ";
    body += Link(kTitleIndexArticle, "Title index");
    if (r + 1 < titleRanges.size())
      body += " &middot; " + Link(titleRangePages[r + 1], RangeLabel(titleRanges[r + 1]) + " \u2192");
    body += "</p>\n" + ListItems(range.items);
    pages[titleRangePages[r]] = {title, std::move(body)};
  }

  // Every number up to the last one gets a page, so the article table has no holes.
  const std::uint32_t articleCount = std::max(lastNumber, kSubjectIndexArticle) + 1;
  std::vector<std::string> html(articleCount);
  std::vector<std::string> titles(articleCount);
  html[0] = StyleSheet();
  titles[0] = "Style sheet";
  for (std::uint32_t n = 1; n < articleCount; ++n) {
    const auto found = pages.find(n);
    if (found == pages.end()) {
      titles[n] = "Unused article " + std::to_string(n);
      html[n] = Page(titles[n], "<h1>" + titles[n] + "</h1>\n<p>This number holds no entry.</p>\n");
    } else {
      titles[n] = found->second.first;
      html[n] = Page(found->second.first, found->second.second);
    }
  }

  // Titles block: item 0 names the collection, then the title of each article.
  DatabaseContent& content = result.content;
  std::vector<std::string> titleItems;
  titleItems.reserve(titles.size());
  for (const std::string& t : titles) titleItems.push_back(TitleItem(t));
  content.titlesBlock = TitlesBlock("FOLDOC sample titles", titleItems);

  // Keywords: words of titles and of each definition's first sentence.
  std::map<std::string, std::set<std::uint32_t>> postings;
  auto addWords = [&postings](std::string_view text, std::uint32_t number) {
    for (const std::string& w : Words(text)) {
      if (w.size() <= 40 && !IsStopWord(w)) postings[w].insert(number);
    }
  };
  // The title index's own pages are a way to the entries, not a subject: their titles give no keywords.
  const std::set<std::uint32_t> navigationPages(titleRangePages.begin(), titleRangePages.end());
  for (std::uint32_t n = 1; n < articleCount; ++n) {
    if (pages.count(n) != 0 && navigationPages.count(n) == 0) addWords(titles[n], n);
  }
  for (const Definition& d : definitions) {
    for (const std::string& a : d.entry.aliases) addWords(a, d.number);
    addWords(FirstSentence(d.entry.body), d.number);
  }
  // Items 0 and 1 own no posting entry; capitals keep them from ever matching a typed word.
  std::vector<std::string> keywords;
  for (const auto& [word, numbers] : postings) {
    keywords.push_back(word);
    content.postings.emplace_back();
    for (std::uint32_t n : numbers) content.postings.back().push_back(static_cast<std::uint16_t>(n));
  }
  content.keywordsBlock = KeywordsBlock("FOLDOC", "KEYWORDS", keywords);
  stats.keywords = postings.size();

  content.articles = CompressAll(html);
  result.pages = std::move(html);
  for (const SampleImage& image : input.images) content.images.push_back(image.jpeg);
  content.preamble = "Vellumar database: sample from the Free On-line Dictionary of Computing (GNU FDL)\n";
  stats.articles = articleCount;
  stats.images = static_cast<std::size_t>(std::count(imageUsed.begin(), imageUsed.end(), true));
  stats.subjectPages = subjects.size();
  return result;
}

}  // namespace vellumar::sample
