#pragma once
// Title suggestions as the user types: the best matching titles of the database's title list.
//
// Titles are 8-bit text as the database holds them. They are read as UTF-8, the encoding that every
// page declares; a byte that does not start a valid UTF-8 sequence is read as Windows-1252, the
// 8-bit code page such databases were made with, so an old Latin-1 title list still matches. Matching
// works on a folded copy: ASCII letters lower-cased, the Latin letters of U+00C0 to U+017F (and their
// Windows-1252 bytes) reduced to their base letters (é, É and E9 alone all become e; ß becomes ss,
// æ ae), blanks and control bytes become one space, and every other character keeps its UTF-8 bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "search/range_minimum.h"
#include "search/string_list.h"

namespace vellumar {

// How a title matches the typed text, best first.
enum class TitleMatchKind { Prefix, WordPrefix, Contains };

struct TitleMatch {
  std::int32_t article = 0;  // the article the title names
  std::string_view title;    // the title's bytes as stored; valid while the suggester lives
  TitleMatchKind kind = TitleMatchKind::Contains;
  std::uint32_t source = 0;  // which of the title lists built from (0 for a single one)
};

// One title list of several searched as one (a library of databases).
struct TitleSource {
  const StringList* titles = nullptr;
  std::int64_t articleCount = 0;
};

// The folded form of `text` described above.
std::string FoldForMatching(std::string_view text);

// `text` as UTF-8: valid UTF-8 is kept, any other byte is read as Windows-1252.
std::string TitleAsUtf8(std::string_view text);

class TitleSuggester {
 public:
  // Takes the titles of articles 1 to articleCount - 1 from `titles` (position v + 1 titles article
  // v); article 0 (the style sheet), empty titles and positions past the list are left out.
  void Build(const StringList& titles, std::int64_t articleCount);
  // The same over several lists at once, each match saying which (its position in `sources`);
  // equal titles of two lists rank in the lists' order.
  void Build(const std::vector<TitleSource>& sources);
  bool Built() const { return built_; }
  std::size_t Size() const { return entries_.size(); }

  // At most `limit` titles that contain the folded `typed` text (leading blanks ignored): those that
  // start with it, then those with a word that starts with it, then the rest; within each, shorter
  // titles first, then by folded text, then by source, then by article number. Empty typing gives no
  // titles. The time taken grows with the matches looked at rather than with the titles: the titles
  // are kept in that order, with the folded titles sorted for prefixes and a table of the titles
  // holding each three bytes.
  std::vector<TitleMatch> Suggest(std::string_view typed, std::size_t limit) const;

  // The article whose folded title is the folded `typed` text, blanks around either ignored (of
  // equal titles the lowest article number), or -1. `suggested` is what Suggest gave for `typed`
  // with any limit of at least 1: the answer is its first title when there is one, so only typing
  // with a blank at its end costs a second look.
  std::int32_t ExactTitle(std::string_view typed, const std::vector<TitleMatch>& suggested) const;

 private:
  struct Entry {
    std::size_t start = 0;   // of the folded title in folded_
    std::size_t length = 0;  // of the folded title
    std::size_t titleStart = 0;
    std::size_t titleLength = 0;
    std::int32_t article = 0;
    std::uint32_t source = 0;
  };
  struct Candidate {
    std::uint32_t entry;
    TitleMatchKind kind;
  };

  std::string_view Folded(std::uint32_t entry) const {
    return std::string_view(folded_).substr(entries_[entry].start, entries_[entry].length);
  }
  // The best way `needle` occurs in the title of `entry`, or nothing.
  bool Classify(std::uint32_t entry, std::string_view needle, TitleMatchKind& kind) const;
  // The entries whose folded title starts with `needle`: a range of byFolded_.
  std::pair<std::size_t, std::size_t> PrefixRange(std::string_view needle) const;
  std::vector<Candidate> PrefixMatches(std::string_view needle, std::size_t limit, std::size_t& count) const;
  void OtherMatches(std::string_view needle, std::size_t wanted, std::vector<Candidate>& out) const;

  // Entries in rank order (shorter folded title, folded text, source, article): an entry's index is
  // its rank within a kind of match.
  std::string folded_;  // every folded title in rank order, each followed by a NUL byte
  std::string titles_;  // the stored titles, one after another
  std::vector<Entry> entries_;
  struct WordStart {
    std::uint32_t entry;
    std::uint32_t at;  // in the folded title, after its first byte
  };
  std::string_view FoldedFrom(const WordStart& word) const { return Folded(word.entry).substr(word.at); }
  std::vector<std::uint32_t> byFolded_;      // entries in folded text order
  std::vector<WordStart> byWord_;            // the titles' other word starts, in folded text order from there
  RangeMinimum firstByFolded_;               // the best ranked entries of a range of byFolded_
  RangeMinimum firstByWord_;                 // the same for byWord_
  std::vector<std::uint32_t> bucketStarts_;  // where each three-byte bucket's entries start in bucketed_
  std::vector<std::uint32_t> bucketed_;      // per bucket, the entries holding such bytes, in rank order
  bool built_ = false;
};

}  // namespace vellumar
