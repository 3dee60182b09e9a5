/*
 * Turns imported entries and pictures into a database's articles and keyword lists. Entries take
 * numbers from 1 in their order. The about page, subject pages, a shared page for small subjects,
 * per-initial pages for entries without a subject, and title-range pages then follow from the same
 * counter. That counter skips the two fixed index numbers. The page count is checked against
 * kArticleLimit before anything reaches the sink. Then every article from 0 up to the last number
 * is written in order, the style sheet first, with entry bodies made only as their turn comes.
 * Last come the titles block and the sorted, deduplicated postings.
 */
#include "import/collection.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <tuple>
#include <utility>

#include "import/style_sheet.h"

namespace vellumar::import {
namespace {

// Subjects with fewer entries share one page, so the subject index stays short enough to scan.
constexpr std::size_t kOwnSubjectPage = 5;
// Titles on one page of the title index: pages this long show about as fast as an article.
constexpr std::size_t kTitlesPerPage = 250;

// Ordering by the sort key, then the title, then the number makes lists deterministic even when
// keys or titles are equal.
struct Listed {
  std::string sortKey;
  std::string title;
  std::uint32_t number = 0;
  bool operator<(const Listed& other) const {
    return std::tie(sortKey, title, number) < std::tie(other.sortKey, other.title, other.number);
  }
};

// The title is escaped and the body goes in as it is, so callers pass bodies whose text is already
// escaped.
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

// Page n is the file "n.htm", so links by number match the names the pages are written under.
std::string Link(std::uint32_t number, std::string_view text) {
  return "<a href=\"" + std::to_string(number) + ".htm\">" + EscapeHtml(text) + "</a>";
}

std::string Initial(std::string_view title) {
  // Only the first byte counts. An empty title, or one starting with a UTF-8 lead byte or
  // punctuation, falls under "Symbols".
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
  // Letters rank from 2 ('A') to 27 ('Z'), after symbols (0) and digits (1), so sorting by rank
  // gives the reading order.
  return 2 + (initial.front() - 'A');
}

std::string AnchorName(const std::string& initial) {
  // Anchor ids cannot hold the group names "Symbols" and "0-9" as they are, so those two get short
  // fixed ids and a letter is its own id.
  return initial == "Symbols" ? "sym" : initial == "0-9" ? "num" : initial;
}

// Items in `count` side-by-side lists, filled down one list before the next, as a newspaper's
// columns read. The lists are plain floated blocks: CSS multi-column layout takes WebKit most of a
// second for the title index's 12,000 links, these take no longer than one long list.
std::string Columns(const std::vector<std::string>& items, std::size_t count, const char* listClass) {
  // This is a ceiling division, so the earlier columns hold the extra items. For example, 5 items
  // in 2 columns give 3 then 2. No items gives 0 per column, the loop is skipped, and the output
  // is only the empty wrapper. count must not be 0.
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
  // Taken by value, so sorting leaves the caller's list untouched.
  std::sort(items.begin(), items.end());
  std::vector<std::string> lines;
  lines.reserve(items.size());
  for (const Listed& item : items) lines.push_back("<li>" + Link(item.number, item.title) + "</li>\n");
  return Columns(lines, 2, "entries");
}

std::vector<std::pair<std::string, std::vector<Listed>>> ByInitial(const std::vector<Listed>& items) {
  // The key pairs the rank with the initial, so the map iterates groups in reading order and each
  // initial forms one group.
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
    // Neither division can be by zero, since ByInitial never yields an empty group. For example,
    // 260 titles give 2 pages of 130, and 501 give 3 of 167.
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
  // A range of one title shows it once, without a dash.
  if (range.items.size() == 1) return shortTitle(range.items.front().title);
  return shortTitle(range.items.front().title) + " \u2013 " + shortTitle(range.items.back().title);
}

}  // namespace

// Numbers run from 1 in entry order, stepping over the two index article numbers. Number 0 is the
// style sheet, written first below.
std::vector<std::uint32_t> EntryNumbers(std::size_t count) {
  std::vector<std::uint32_t> numbers;
  numbers.reserve(count);
  std::uint32_t next = 1;
  for (std::size_t i = 0; i < count; ++i) {
    while (next == kTitleIndexArticle || next == kSubjectIndexArticle) ++next;
    numbers.push_back(next++);
  }
  return numbers;
}

std::vector<std::string> KeywordWords(std::string_view text, bool wide) {
  // Words() serves narrow mode. The wide mode keeps ASCII lowercase letters, digits and every byte
  // from 0x80 up, so UTF-8 characters stay inside words. It lowercases ASCII capitals and splits
  // on anything else. For example, "Café-Bar" gives "café" and "bar".
  if (!wide) return Words(text);
  std::vector<std::string> words;
  std::string current;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || byte >= 0x80) {
      current += c;
    } else if (c >= 'A' && c <= 'Z') {
      current += static_cast<char>(c - 'A' + 'a');
    } else if (!current.empty()) {
      words.push_back(std::move(current));
      current.clear();
    }
  }
  if (!current.empty()) words.push_back(std::move(current));
  return words;
}

DatabaseLists BuildCollection(const std::vector<CollectionEntry>& entries,
                              const std::vector<Picture>& pictures, const CollectionText& text,
                              const Lookup& lookup, const BodyMaker& makeBody, const AboutMaker& makeAbout,
                              PageSink& sink, CollectionStats& stats) {
  const std::vector<std::uint32_t> numberOf = EntryNumbers(entries.size());
  // Allocation goes on after the last entry number with the same skipping, so generated pages
  // never collide with entries or the fixed index numbers.
  std::uint32_t next = numberOf.empty() ? 1 : numberOf.back() + 1;
  auto allocate = [&next] {
    while (next == kTitleIndexArticle || next == kSubjectIndexArticle) ++next;
    return next++;
  };
  stats.entries = entries.size();
  // The about page takes the first number after the entries.
  const std::uint32_t aboutNumber = allocate();

  std::size_t links = 0;
  std::size_t unresolved = 0;
  // Wraps lookup to count resolved and unresolved keys. The same resolver goes to makeBody and
  // makeAbout, so both kinds of page add to the totals.
  const Resolver resolve = [&](std::string_view key) -> std::optional<std::uint32_t> {
    const auto found = lookup(key);
    if (found) {
      ++links;
    } else {
      ++unresolved;
    }
    return found;
  };

  // Subjects: the fields that entries name, grouped case-insensitively.
  struct Subject {
    std::string name;
    std::vector<Listed> entries;
    std::uint32_t page = 0;
  };
  std::map<std::string, Subject> subjects;
  std::vector<Listed> withoutSubject;
  std::vector<Listed> allTitles;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const CollectionEntry& d = entries[i];
    const Listed listed{NormalizeKey(d.title), d.title, numberOf[i]};
    allTitles.push_back(listed);
    if (d.subjects.empty()) withoutSubject.push_back(listed);
    // A subject named twice by one entry, under any spelling with the same normalized key, lists
    // that entry only once.
    std::set<std::string> seen;
    for (const std::string& field : d.subjects) {
      const std::string key = NormalizeKey(field);
      if (!seen.insert(key).second) continue;
      Subject& s = subjects[key];
      // A subject keeps the first spelling met as its display name.
      if (s.name.empty()) s.name = field;
      s.entries.push_back(listed);
    }
  }
  const std::string& aboutTitle = text.aboutTitle;
  // The about page appears in the title index but in no subject list.
  allTitles.push_back({NormalizeKey(aboutTitle), aboutTitle, aboutNumber});

  std::map<std::uint32_t, std::pair<std::string, std::string>> pages;  // number -> title, body html
  std::uint32_t otherSubjectsPage = 0;
  for (auto& [key, s] : subjects) {
    // The map iterates by normalized key, so subject page numbers follow that order.
    if (s.entries.size() >= kOwnSubjectPage) s.page = allocate();
  }
  bool anyOther = false;
  for (const auto& [key, s] : subjects) anyOther = anyOther || s.page == 0;
  // The shared page exists only if at least one subject is too small for its own page.
  if (anyOther) otherSubjectsPage = allocate();
  std::vector<std::pair<std::string, std::uint32_t>> initialPages;
  const auto withoutGroups = ByInitial(withoutSubject);
  for (const auto& [initial, list] : withoutGroups) initialPages.emplace_back(initial, allocate());
  const auto titleRanges = TitleRanges(allTitles);
  std::vector<std::uint32_t> titleRangePages;
  // The order of allocation is subject pages, the shared page, initial pages, then title-range
  // pages. The index pages and their link order rely on these numbers.
  for (std::size_t r = 0; r < titleRanges.size(); ++r) titleRangePages.push_back(allocate());
  // next is always one past the last number handed out.
  const std::uint32_t lastNumber = next - 1;
  // A small collection may end below kSubjectIndexArticle, and that number still needs its place.
  // The throw comes before any call to the sink, so nothing is written for an import that is too
  // large.
  if (std::max(lastNumber, kSubjectIndexArticle) >= kArticleLimit) {
    throw FormatLimitError(std::to_string(entries.size()) + " entries make " +
                           std::to_string(lastNumber + 1) +
                           " articles with the indexes, and keyword postings name only articles 0 to " +
                           std::to_string(kArticleLimit - 1) + " (import fewer with --limit)");
  }

  std::map<std::uint32_t, std::string> subjectLinksOf;  // entry number -> its subject line
  for (std::size_t i = 0; i < entries.size(); ++i) {
    std::string line;
    std::set<std::string> seen;
    for (const std::string& field : entries[i].subjects) {
      const std::string key = NormalizeKey(field);
      if (!seen.insert(key).second) continue;
      // at() finds every key here, since the first pass inserted each entry's subject keys.
      const Subject& s = subjects.at(key);
      if (!line.empty()) line += ", ";
      // Small subjects link to the shared page instead of a page of their own.
      line += Link(s.page != 0 ? s.page : otherSubjectsPage, field);
    }
    if (!line.empty()) subjectLinksOf[numberOf[i]] = line;
  }

  // Subject pages.
  for (const auto& [key, s] : subjects) {
    if (s.page == 0) continue;
    std::string body = "<h1>Subject: " + EscapeHtml(s.name) + "</h1>\n<p class=\"count\">" +
                       std::to_string(s.entries.size()) + " entries</p>\n" + ListItems(s.entries);
    // The page title keeps the raw name, since Page escapes it. The heading escapes it here.
    pages[s.page] = {"Subject: " + s.name, std::move(body)};
  }
  if (otherSubjectsPage != 0) {
    std::string body = "<h1>Other subjects</h1>\n<p>Subjects with fewer than " +
                       std::to_string(kOwnSubjectPage) + " entries.</p>\n";
    for (const auto& [key, s] : subjects) {
      // Only subjects without their own page are listed on the shared page.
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
    // With no subjects, every entry is in withoutSubject, so the initial pages cover the whole
    // collection.
    if (subjects.empty()) {
      body += "<p>The " + std::to_string(entries.size()) + " entries of " + EscapeHtml(text.name) +
              ", by initial.</p>\n";
    } else {
      body += "<p>The " + std::to_string(entries.size()) + " entries of " + EscapeHtml(text.name) +
              ", grouped by the subject that an entry names at its start. An entry may belong to several "
              "subjects.</p>\n";
    }
    body += "<p class=\"about\">" + Link(aboutNumber, aboutTitle) + " &middot; " +
            Link(kTitleIndexArticle, "Title index") + "</p>\n";
    // One paragraph, as the articles are made of: the first page of a session that uses lists or
    // floats waits for the view to set that machinery up.
    if (!subjects.empty()) {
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
    } else {
      body += "<h2>Entries by initial</h2>\n<p class=\"letters\">";
    }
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
      // TitleRanges emits the ranges grouped by initial, so a new paragraph opens exactly where
      // the initial changes.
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

  // Every number up to the last one gets a page, so the article table has no holes. Entries' pages
  // are made here, one at a time, as their turn comes.
  const std::uint32_t articleCount = std::max(lastNumber, kSubjectIndexArticle) + 1;
  // Taking the maximum keeps both fixed index numbers inside the table even when the collection
  // ends below them. titles is indexed by article number.
  std::vector<std::string> titles(articleCount);
  std::vector<bool> titleKeywords(articleCount, false);
  // Every picture goes to the sink before any article, in its own order, whether or not an entry
  // shows it.
  for (const Picture& picture : pictures) sink.Image(picture.jpeg);
  std::vector<bool> pictureUsed(pictures.size(), false);
  // This placeholder lets the loop find the about number in pages. Its real body comes from
  // makeAbout at its turn.
  pages[aboutNumber] = {aboutTitle, ""};
  // SIZE_MAX marks a number that holds no entry.
  std::vector<std::size_t> entryOf(articleCount, SIZE_MAX);
  for (std::size_t i = 0; i < entries.size(); ++i) entryOf[numberOf[i]] = i;
  titles[0] = "Style sheet";
  // Article 0 is written first. Its titleKeywords stays false, and the keyword loops start at 1.
  sink.Article(StyleSheet(text.styleSheetHeading) + text.extraStyle);
  for (std::uint32_t n = 1; n < articleCount; ++n) {
    if (entryOf[n] != SIZE_MAX) {
      const CollectionEntry& d = entries[entryOf[n]];
      std::string body = text.entryHeadings ? "<h1>" + EscapeHtml(d.title) + "</h1>\n" : "";
      if (!d.aliases.empty()) {
        std::string names;
        for (const std::string& a : d.aliases) names += (names.empty() ? "" : ", ") + EscapeHtml(a);
        body += "<p class=\"aliases\">Also: " + names + "</p>\n";
      }
      if (const auto found = subjectLinksOf.find(n); found != subjectLinksOf.end()) {
        body += "<p class=\"subjects\">Subject: " + found->second + "</p>\n";
      }
      // A negative or out-of-range picture index shows no figure. The image is named by its
      // picture index, as "n.jpg".
      if (d.picture >= 0 && static_cast<std::size_t>(d.picture) < pictures.size()) {
        const Picture& image = pictures[static_cast<std::size_t>(d.picture)];
        pictureUsed[static_cast<std::size_t>(d.picture)] = true;
        body += "<div class=\"figure\"><img src=\"" + std::to_string(d.picture) + ".jpg\" width=\"" +
                std::to_string(image.width) + "\" height=\"" + std::to_string(image.height) + "\" alt=\"" +
                EscapeHtml(image.caption) + "\"><p class=\"caption\">" + EscapeHtml(image.caption) +
                "</p></div>\n";
      }
      // makeBody gets the entry's index in entries, not its article number.
      body += makeBody(entryOf[n], resolve);
      titles[n] = d.title;
      titleKeywords[n] = true;
      sink.Article(Page(d.title, body));
      continue;
    }
    const auto found = pages.find(n);
    // This happens for numbers below kSubjectIndexArticle that no allocation reached, which keeps
    // the table without holes.
    if (found == pages.end()) {
      titles[n] = "Unused article " + std::to_string(n);
      sink.Article(Page(titles[n], "<h1>" + titles[n] + "</h1>\n<p>This number holds no entry.</p>\n"));
      continue;
    }
    titles[n] = found->second.first;
    // The title index's own pages are a way to the entries, not a subject: their titles give no keywords.
    titleKeywords[n] = std::find(titleRangePages.begin(), titleRangePages.end(), n) == titleRangePages.end();
    if (n == aboutNumber) {
      sink.Article(Page(aboutTitle, "<h1>" + EscapeHtml(aboutTitle) + "</h1>\n" + makeAbout(resolve)));
    } else {
      sink.Article(Page(found->second.first, found->second.second));
    }
    // Each body is freed once written, so the finished pages are not all held until the end.
    std::string().swap(found->second.second);
  }
  stats.links = links;
  stats.unresolvedReferences = unresolved;

  DatabaseLists lists;
  std::vector<std::string> titleItems;
  titleItems.reserve(titles.size());
  // There is one item per article number, from 0 ("Style sheet") to articleCount - 1, so an item's
  // position is its article number.
  for (const std::string& t : titles) titleItems.push_back(TitleItem(t));
  lists.titlesBlock = TitlesBlock(text.titlesItem0, titleItems);

  // Keywords: words of titles and of each entry's aliases and keyword text.
  // Numbers are gathered as they come and sorted once: a tree node per posting cost ten times the
  // memory of the posting itself on a large dictionary.
  std::map<std::string, std::vector<std::uint32_t>> postings;
  auto addWords = [&postings, &text](std::string_view words, std::uint32_t number) {
    for (const std::string& w : KeywordWords(words, text.wideWords)) {
      // Words over 40 bytes and stop words give no posting.
      if (w.size() > 40 || IsStopWord(w)) continue;
      std::vector<std::uint32_t>& numbers = postings[w];
      // This only drops an immediate repeat. Titles, aliases and keyword text come in separate
      // passes, so the numbers are sorted and deduplicated again below.
      if (numbers.empty() || numbers.back() != number) numbers.push_back(number);
    }
  };
  for (std::uint32_t n = 1; n < articleCount; ++n) {
    if (titleKeywords[n]) addWords(titles[n], n);
  }
  for (std::size_t i = 0; i < entries.size(); ++i) {
    for (const std::string& a : entries[i].aliases) addWords(a, numberOf[i]);
    addWords(entries[i].keywordText, numberOf[i]);
  }
  std::vector<std::string> keywords;
  for (auto& [word, numbers] : postings) {
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    keywords.push_back(word);
    lists.postings.emplace_back();
    // Every number here is below kArticleLimit, checked before any page was written. That check's
    // message ties the limit to what postings can name.
    for (std::uint32_t n : numbers) lists.postings.back().push_back(static_cast<std::uint16_t>(n));
  }
  lists.keywordsBlock = KeywordsBlock(text.keywordsItem0, text.keywordsItem1, keywords);
  lists.preamble = text.preamble;
  stats.keywords = postings.size();
  stats.articles = articleCount;
  // A picture counts only if some entry showed it.
  stats.pictures = static_cast<std::size_t>(std::count(pictureUsed.begin(), pictureUsed.end(), true));
  // This counts every subject, including those shown together on the shared page.
  stats.subjectPages = subjects.size();
  return lists;
}

}  // namespace vellumar::import
