#include "search/title_suggestions.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <tuple>

namespace vellumar {

namespace {

// Windows-1252 bytes 0x80 to 0x9F; 0 where the code page has no character.
constexpr std::array<char32_t, 32> kCp1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Base letters of U+00C0 to U+017F; nullptr where the character is no letter (× and ÷).
constexpr std::array<const char*, 64> kLatin1Letters = {
    "a", "a", "a", "a", "a", "a", "ae", "c",     "e", "e", "e", "e", "i", "i", "i",  "i",   // C0
    "d", "n", "o", "o", "o", "o", "o",  nullptr, "o", "u", "u", "u", "u", "y", "th", "ss",  // D0
    "a", "a", "a", "a", "a", "a", "ae", "c",     "e", "e", "e", "e", "i", "i", "i",  "i",   // E0
    "d", "n", "o", "o", "o", "o", "o",  nullptr, "o", "u", "u", "u", "u", "y", "th", "y"};  // F0
// U+0100 to U+017F: one base letter each, "ij" and "oe" for the two ligatures (marked '2', '3').
constexpr std::string_view kLatinExtendedA =
    "aaaaaa"        // Ā ā Ă ă Ą ą
    "cccccccc"      // Ć … č
    "dddd"          // Ď ď Đ đ
    "eeeeeeeeee"    // Ē … ě
    "gggggggg"      // Ĝ … ģ
    "hhhh"          // Ĥ … ħ
    "iiiiiiiiii"    // Ĩ … ı
    "22"            // Ĳ ĳ
    "jj"            // Ĵ ĵ
    "kkk"           // Ķ ķ ĸ
    "llllllllll"    // Ĺ … ł
    "nnnnnnnnn"     // Ń … ŋ
    "oooooo"        // Ō … ő
    "33"            // Œ œ
    "rrrrrr"        // Ŕ … ř
    "ssssssss"      // Ś … š
    "tttttt"        // Ţ … ŧ
    "uuuuuuuuuuuu"  // Ũ … ų
    "ww"            // Ŵ ŵ
    "yyy"           // Ŷ ŷ Ÿ
    "zzzzzz"        // Ź … ž
    "s";            // ſ
static_assert(kLatinExtendedA.size() == 0x80);

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Decodes one valid UTF-8 sequence at `at`; returns its length, or 0 when the bytes there are not
// one (overlong forms and surrogates included).
std::size_t DecodeUtf8(std::string_view text, std::size_t at, char32_t& code) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  const unsigned char lead = byte(0);
  const std::size_t left = text.size() - at;
  if (lead < 0x80) {
    code = lead;
    return 1;
  }
  if (lead >= 0xC2 && lead <= 0xDF && left >= 2 && IsContinuation(byte(1))) {
    code = (lead & 0x1Fu) << 6 | (byte(1) & 0x3Fu);
    return 2;
  }
  if (lead >= 0xE0 && lead <= 0xEF && left >= 3 && IsContinuation(byte(1)) && IsContinuation(byte(2))) {
    code = (lead & 0x0Fu) << 12 | (byte(1) & 0x3Fu) << 6 | (byte(2) & 0x3Fu);
    if (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4 && left >= 4 && IsContinuation(byte(1)) && IsContinuation(byte(2)) &&
      IsContinuation(byte(3))) {
    code = (lead & 0x07u) << 18 | (byte(1) & 0x3Fu) << 12 | (byte(2) & 0x3Fu) << 6 | (byte(3) & 0x3Fu);
    if (code < 0x10000 || code > 0x10FFFF) return 0;
    return 4;
  }
  return 0;
}

void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | code >> 6);
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | code >> 12);
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | code >> 18);
    out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// The character at `at` and how many bytes it takes, reading a stray byte as Windows-1252.
std::size_t NextCharacter(std::string_view text, std::size_t at, char32_t& code) {
  if (const std::size_t length = DecodeUtf8(text, at, code)) return length;
  const auto c = static_cast<unsigned char>(text[at]);
  code = c >= 0x80 && c <= 0x9F ? kCp1252High[c - 0x80] : c;
  if (code == 0) code = 0xFFFD;
  return 1;
}

void AppendFolded(std::string& out, char32_t code) {
  if (code < 0x80) {
    const auto c = static_cast<char>(code);
    if (c >= 'A' && c <= 'Z') {
      out += static_cast<char>(c - 'A' + 'a');
    } else if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F) {
      // Runs of blanks and control bytes (a title may hold CR, LF or NUL) become one space.
      if (out.empty() || out.back() != ' ') out += ' ';
    } else {
      out += c;
    }
    return;
  }
  if (code == 0xA0) {  // no-break space
    if (out.empty() || out.back() != ' ') out += ' ';
    return;
  }
  if (code >= 0xC0 && code <= 0xFF && kLatin1Letters[code - 0xC0] != nullptr) {
    out += kLatin1Letters[code - 0xC0];
    return;
  }
  if (code >= 0x100 && code <= 0x17F) {
    const char base = kLatinExtendedA[code - 0x100];
    out += base == '2' ? "ij" : base == '3' ? "oe" : std::string_view(&base, 1);
    return;
  }
  AppendUtf8(out, code);
}

// A word starts at the text's start or after a byte that is no ASCII letter or digit and no part of
// a multi-byte character.
bool IsWordByte(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c >= 0x80; }

constexpr std::size_t kBuckets = 1 << 16;

// The bucket of three folded bytes.
std::uint32_t BucketOf(std::string_view three) {
  const std::uint32_t bytes = static_cast<std::uint32_t>(static_cast<unsigned char>(three[0])) << 16 |
                              static_cast<std::uint32_t>(static_cast<unsigned char>(three[1])) << 8 |
                              static_cast<unsigned char>(three[2]);
  return (bytes * 2654435761u) >> 16;
}

// The first eight bytes of `text` as a big-endian number, short texts padded with zero bytes (which
// no folded title holds): ordered as the texts are, as far as eight bytes tell.
std::uint64_t StartKey(std::string_view text) {
  std::uint64_t key = 0;
  for (std::size_t i = 0; i < 8; ++i)
    key = key << 8 | (i < text.size() ? static_cast<unsigned char>(text[i]) : 0u);
  return key;
}

std::string Trimmed(std::string text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::string FoldForMatching(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    char32_t code = 0;
    at += NextCharacter(text, at, code);
    AppendFolded(out, code);
  }
  return out;
}

std::string TitleAsUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    char32_t code = 0;
    at += NextCharacter(text, at, code);
    AppendUtf8(out, code);
  }
  return out;
}

void TitleSuggester::Build(const StringList& titles, std::int64_t articleCount) {
  Build(std::vector<TitleSource>{{&titles, articleCount}});
}

void TitleSuggester::Build(const std::vector<TitleSource>& sources) {
  struct Item {
    std::string text;
    std::uint64_t key;
    std::string_view title;
    std::int32_t article;
    std::uint32_t source;
  };
  std::vector<Item> all;
  for (std::uint32_t source = 0; source < sources.size(); ++source) {
    const StringList& titles = *sources[source].titles;
    const std::int64_t last = std::min<std::int64_t>(sources[source].articleCount, titles.Count() - 1);
    for (std::int64_t article = 1; article < last; ++article) {
      const std::string_view title = titles.At(article + 1);
      std::string folded = FoldForMatching(title);
      // Blanks around a title would only hide its start from a prefix match.
      if (!folded.empty() && folded.back() == ' ') folded.pop_back();
      if (!folded.empty() && folded.front() == ' ') folded.erase(0, 1);
      if (folded.empty()) continue;
      const std::uint64_t key = StartKey(folded);
      all.push_back({std::move(folded), key, title, static_cast<std::int32_t>(article), source});
    }
  }
  std::sort(all.begin(), all.end(), [](const Item& a, const Item& b) {
    return std::make_tuple(a.text.size(), a.key, std::string_view(a.text), a.source, a.article) <
           std::make_tuple(b.text.size(), b.key, std::string_view(b.text), b.source, b.article);
  });
  folded_.clear();
  titles_.clear();
  entries_.clear();
  entries_.reserve(all.size());
  for (const Item& f : all) {
    entries_.push_back(
        Entry{folded_.size(), f.text.size(), titles_.size(), f.title.size(), f.article, f.source});
    folded_ += f.text;
    folded_ += '\0';
    titles_ += f.title;
  }
  byFolded_.resize(entries_.size());
  // Sorted by the first eight bytes as a number, the rest compared only between equal starts: the
  // sorts are most of the time it takes to make the titles ready.
  struct Keyed {
    std::uint64_t key;
    std::uint32_t entry, at;
  };
  const auto keyedOrder = [this](const Keyed& a, const Keyed& b) {
    if (a.key != b.key) return a.key < b.key;
    const int order = Folded(a.entry).substr(a.at).compare(Folded(b.entry).substr(b.at));
    return order != 0 ? order < 0 : std::make_pair(a.entry, a.at) < std::make_pair(b.entry, b.at);
  };
  std::vector<Keyed> keyed(entries_.size());
  for (std::uint32_t i = 0; i < keyed.size(); ++i) keyed[i] = {StartKey(Folded(i)), i, 0};
  std::sort(keyed.begin(), keyed.end(), keyedOrder);
  for (std::uint32_t i = 0; i < keyed.size(); ++i) byFolded_[i] = keyed[i].entry;

  byWord_.clear();
  keyed.clear();
  for (std::uint32_t entry = 0; entry < entries_.size(); ++entry) {
    const std::string_view text = Folded(entry);
    for (std::uint32_t at = 1; at < text.size(); ++at)
      if (!IsWordByte(static_cast<unsigned char>(text[at - 1])) &&
          IsWordByte(static_cast<unsigned char>(text[at])))
        keyed.push_back({StartKey(text.substr(at)), entry, at});
  }
  std::sort(keyed.begin(), keyed.end(), keyedOrder);
  for (const Keyed& word : keyed) byWord_.push_back({word.entry, word.at});

  firstByFolded_.Build(byFolded_);
  std::vector<std::uint32_t> wordEntries;
  for (const WordStart& word : byWord_) wordEntries.push_back(word.entry);
  firstByWord_.Build(std::move(wordEntries));

  // Each entry once under each three-byte bucket it holds, counted first, then placed.
  bucketStarts_.assign(kBuckets + 1, 0);
  std::vector<std::uint32_t> last(kBuckets, UINT32_MAX);
  const auto eachBucket = [this](std::uint32_t entry, const auto& visit) {
    const std::string_view text = Folded(entry);
    for (std::size_t at = 0; at + 3 <= text.size(); ++at) visit(BucketOf(text.substr(at, 3)));
  };
  for (std::uint32_t entry = 0; entry < entries_.size(); ++entry)
    eachBucket(entry, [&](std::uint32_t bucket) {
      if (last[bucket] != entry) ++bucketStarts_[bucket + 1], last[bucket] = entry;
    });
  for (std::size_t b = 0; b < kBuckets; ++b) bucketStarts_[b + 1] += bucketStarts_[b];
  bucketed_.assign(bucketStarts_.back(), 0);
  std::vector<std::uint32_t> fill(bucketStarts_.begin(), bucketStarts_.end() - 1);
  std::fill(last.begin(), last.end(), UINT32_MAX);
  for (std::uint32_t entry = 0; entry < entries_.size(); ++entry)
    eachBucket(entry, [&](std::uint32_t bucket) {
      if (last[bucket] != entry) bucketed_[fill[bucket]++] = entry, last[bucket] = entry;
    });
  built_ = true;
}

bool TitleSuggester::Classify(std::uint32_t entry, std::string_view needle, TitleMatchKind& kind) const {
  const std::string_view text = Folded(entry);
  bool found = false;
  for (std::size_t at = text.find(needle); at != std::string_view::npos; at = text.find(needle, at + 1)) {
    const TitleMatchKind here = at == 0 ? TitleMatchKind::Prefix
                                : !IsWordByte(static_cast<unsigned char>(text[at - 1]))
                                    ? TitleMatchKind::WordPrefix
                                    : TitleMatchKind::Contains;
    kind = found ? std::min(kind, here) : here;
    found = true;
    if (kind != TitleMatchKind::Contains) break;  // a word start is found before any later title start
  }
  return found;
}

std::pair<std::size_t, std::size_t> TitleSuggester::PrefixRange(std::string_view needle) const {
  const auto first = std::partition_point(byFolded_.begin(), byFolded_.end(),
                                          [&](std::uint32_t e) { return Folded(e) < needle; });
  const auto end = std::partition_point(
      first, byFolded_.end(), [&](std::uint32_t e) { return Folded(e).substr(0, needle.size()) == needle; });
  return {static_cast<std::size_t>(first - byFolded_.begin()),
          static_cast<std::size_t>(end - byFolded_.begin())};
}

std::vector<TitleSuggester::Candidate> TitleSuggester::PrefixMatches(std::string_view needle,
                                                                     std::size_t limit,
                                                                     std::size_t& count) const {
  const auto [first, end] = PrefixRange(needle);
  count = end - first;
  std::vector<Candidate> out;
  // An entry's number is its rank: the best are the smallest numbers of the range.
  firstByFolded_.Smallest(first, end, [&](std::uint32_t entry) {
    out.push_back({entry, TitleMatchKind::Prefix});
    return out.size() < limit;
  });
  return out;
}

void TitleSuggester::OtherMatches(std::string_view needle, std::size_t wanted,
                                  std::vector<Candidate>& out) const {
  // Titles with a later word that starts with the text: a range of the sorted word starts. A word
  // start that is no letter or digit (a blank typed first) is found by the scan below instead.
  if (IsWordByte(static_cast<unsigned char>(needle[0]))) {
    const auto first = std::partition_point(byWord_.begin(), byWord_.end(),
                                            [&](const WordStart& w) { return FoldedFrom(w) < needle; });
    const auto end = std::partition_point(first, byWord_.end(), [&](const WordStart& w) {
      return FoldedFrom(w).substr(0, needle.size()) == needle;
    });
    std::size_t words = 0;
    std::uint32_t previous = UINT32_MAX;
    firstByWord_.Smallest(static_cast<std::size_t>(first - byWord_.begin()),
                          static_cast<std::size_t>(end - byWord_.begin()), [&](std::uint32_t entry) {
                            // A title with two such words comes twice; one that starts with the text
                            // is a prefix match already.
                            if (entry == previous) return true;
                            previous = entry;
                            if (Folded(entry).substr(0, needle.size()) == needle) return true;
                            out.push_back({entry, TitleMatchKind::WordPrefix});
                            return ++words < wanted;
                          });
    if (words == wanted) return;
    wanted -= words;
  }
  // The rest hold the text inside a word (or, for a text that starts with a blank or a sign, anywhere
  // but at their start): looked for, in rank order, among the titles of the rarest three bytes of the
  // text when it has three, or else among all.
  const bool wordsFound = IsWordByte(static_cast<unsigned char>(needle[0]));
  // Every three bytes of the text as a bucket's list, the shortest first: a title is looked at only
  // when it is in all of them.
  struct List {
    const std::uint32_t* at;
    const std::uint32_t* end;
  };
  std::vector<List> lists;
  for (std::size_t at = 0; at + 3 <= needle.size(); ++at) {
    const std::uint32_t bucket = BucketOf(needle.substr(at, 3));
    lists.push_back({bucketed_.data() + bucketStarts_[bucket], bucketed_.data() + bucketStarts_[bucket + 1]});
  }
  std::sort(lists.begin(), lists.end(),
            [](const List& a, const List& b) { return a.end - a.at < b.end - b.at; });
  const std::uint32_t* list = lists.empty() ? nullptr : lists.front().at;
  const std::size_t from = 0,
                    to = lists.empty() ? entries_.size() : static_cast<std::size_t>(lists.front().end - list);
  const auto inEveryList = [&](std::uint32_t entry) {
    for (std::size_t l = 1; l < lists.size(); ++l) {
      lists[l].at = std::lower_bound(lists[l].at, lists[l].end, entry);
      if (lists[l].at == lists[l].end || *lists[l].at != entry) return false;
    }
    return true;
  };
  std::vector<Candidate> found;
  std::size_t better = 0;  // word prefixes among them, when the scan looks for those too
  std::vector<Candidate> contained;
  for (std::size_t i = from; i < to && better < wanted; ++i) {
    const auto entry = list != nullptr ? list[i] : static_cast<std::uint32_t>(i);
    TitleMatchKind kind;
    if (!inEveryList(entry) || !Classify(entry, needle, kind) || kind == TitleMatchKind::Prefix) continue;
    if (kind == TitleMatchKind::WordPrefix) {
      if (wordsFound) continue;
      found.push_back({entry, kind});
      ++better;
    } else if (contained.size() < wanted) {
      contained.push_back({entry, kind});
      // Only word prefixes could still come before these, and they are all known.
      if (wordsFound && contained.size() == wanted) break;
    }
  }
  out.insert(out.end(), found.begin(), found.end());
  out.insert(out.end(), contained.begin(), contained.end());
}

std::vector<TitleMatch> TitleSuggester::Suggest(std::string_view typed, std::size_t limit) const {
  std::string needle = FoldForMatching(typed);
  needle.erase(0, needle.find_first_not_of(' '));
  if (needle.empty() || limit == 0 || entries_.empty()) return {};

  std::size_t prefixes = 0;
  std::vector<Candidate> candidates = PrefixMatches(needle, limit, prefixes);
  if (prefixes < limit) OtherMatches(needle, limit - prefixes, candidates);
  const std::size_t count = std::min(limit, candidates.size());
  std::partial_sort(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(count),
                    candidates.end(), [](const Candidate& a, const Candidate& b) {
                      return std::make_pair(a.kind, a.entry) < std::make_pair(b.kind, b.entry);
                    });
  std::vector<TitleMatch> matches;
  matches.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const Entry& e = entries_[candidates[i].entry];
    matches.push_back({e.article, std::string_view(titles_).substr(e.titleStart, e.titleLength),
                       candidates[i].kind, e.source});
  }
  return matches;
}

std::int32_t TitleSuggester::ExactTitle(std::string_view typed,
                                        const std::vector<TitleMatch>& suggested) const {
  std::string needle = FoldForMatching(typed);
  needle.erase(0, needle.find_first_not_of(' '));  // what Suggest looked for
  const std::string folded = Trimmed(needle);
  if (folded.empty()) return -1;
  // A title that is the text starts with it and is the shortest such: Suggest puts it first.
  const std::vector<TitleMatch> again = folded == needle ? std::vector<TitleMatch>() : Suggest(folded, 1);
  const std::vector<TitleMatch>& matches = folded == needle ? suggested : again;
  if (matches.empty() || Trimmed(FoldForMatching(matches.front().title)) != folded) return -1;
  return matches.front().article;
}

}  // namespace vellumar
