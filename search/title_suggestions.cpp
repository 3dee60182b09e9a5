#include "search/title_suggestions.h"

#include <algorithm>
#include <array>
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
  folded_.clear();
  titles_.clear();
  entries_.clear();
  const std::int64_t last = std::min<std::int64_t>(articleCount, titles.Count() - 1);
  for (std::int64_t article = 1; article < last; ++article) {
    const std::string_view title = titles.At(article + 1);
    std::string folded = FoldForMatching(title);
    // Blanks around a title would only hide its start from a prefix match.
    if (!folded.empty() && folded.back() == ' ') folded.pop_back();
    if (!folded.empty() && folded.front() == ' ') folded.erase(0, 1);
    if (folded.empty()) continue;
    entries_.push_back(Entry{folded_.size(), folded.size(), titles_.size(), title.size(),
                             static_cast<std::int32_t>(article)});
    folded_ += folded;
    folded_ += '\0';
    titles_ += title;
  }
  built_ = true;
}

std::vector<TitleMatch> TitleSuggester::Suggest(std::string_view typed, std::size_t limit) const {
  std::string needle = FoldForMatching(typed);
  needle.erase(0, needle.find_first_not_of(' '));
  if (needle.empty() || limit == 0 || entries_.empty()) return {};

  // One pass over all folded titles: each hit is placed in its title by a cursor that only moves
  // forward; a title's best kind is kept, and a title is left as soon as a word starts with the text.
  struct Candidate {
    std::size_t entry;
    TitleMatchKind kind;
  };
  std::vector<Candidate> candidates;
  const std::string_view haystack(folded_);
  std::size_t entry = 0;
  for (std::size_t at = haystack.find(needle); at != std::string_view::npos; at = haystack.find(needle, at)) {
    while (entry + 1 < entries_.size() && entries_[entry + 1].start <= at) ++entry;
    const Entry& e = entries_[entry];
    const TitleMatchKind kind = at == e.start ? TitleMatchKind::Prefix
                                : !IsWordByte(static_cast<unsigned char>(haystack[at - 1]))
                                    ? TitleMatchKind::WordPrefix
                                    : TitleMatchKind::Contains;
    if (!candidates.empty() && candidates.back().entry == entry) {
      candidates.back().kind = std::min(candidates.back().kind, kind);
    } else {
      candidates.push_back({entry, kind});
    }
    at = kind == TitleMatchKind::Contains ? at + 1 : e.start + e.length + 1;
  }

  const auto key = [this](const Candidate& c) {
    const Entry& e = entries_[c.entry];
    return std::make_tuple(c.kind, e.length, std::string_view(folded_).substr(e.start, e.length), e.article);
  };
  const std::size_t count = std::min(limit, candidates.size());
  std::partial_sort(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(count),
                    candidates.end(),
                    [&](const Candidate& a, const Candidate& b) { return key(a) < key(b); });

  std::vector<TitleMatch> matches;
  matches.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const Entry& e = entries_[candidates[i].entry];
    matches.push_back(
        {e.article, std::string_view(titles_).substr(e.titleStart, e.titleLength), candidates[i].kind});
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
