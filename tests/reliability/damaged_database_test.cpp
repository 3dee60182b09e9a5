// The reader against the damaged-database set. Every fixture is opened the way start-up opens the
// database, then every page, image and search is asked for; each must end in the outcome the reader
// fixes for it, with files written only into the page folder and nothing in the temporary folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/reader.h"
#include "database/decoder_memory.h"
#include "database/stream.h"
#include "pages/text_rules.h"
#include "search/search_page.h"
#include "search/string_list.h"
#include "tests/reliability/damaged_set.h"
#include "tests/support/recording_browser.h"
#include "tests/support/recording_host.h"
#include "tests/support/scoped_state.h"
#include "tests/support/temp_dir.h"

namespace vellumar::test {
namespace {

namespace fs = std::filesystem;

std::string MakeFolders(const TempDir& root) {
  for (const char* name : {"app", "tmp", "cwd"}) fs::create_directories(root / name);
  return root / "tmp";
}

// One run of the reader over a database file: the executable's folder holds the file and the page
// folder, a private temporary folder (which must stay empty: decoding needs no scratch file), and an empty
// working folder.
class ReaderSession {
 public:
  explicit ReaderSession(const std::string& bytes) {
    WriteFileBytes(root_ / "app/Orrindex.orx", bytes);
    opened = reader.OpenDatabase(root_ / "app/");
  }

  // ShowArticle, then the page file's bytes (nullopt when it is missing).
  std::optional<std::string> Show(const std::string& name) {
    ShowArticle(reader.context(), name);
    const std::string path = reader.PageFolder() + name;
    if (!FileExists(path)) return std::nullopt;
    return ReadFileBytes(path);
  }

  enum class Search { NoMatch, Results, IndexError };
  // The search command, then a submission of `keyword`; the hits the lookup gives go to `hits`.
  Search Find(const std::string& keyword, std::vector<SearchHit>* hits = nullptr) {
    reader.ShowSearch();
    fs::remove(reader.PageFolder() + "search.html");
    try {
      RunKeywordSearch(reader.context(), reader.lists(), keyword);
    } catch (const ListIndexError&) {
      EXPECT_FALSE(FileExists(reader.PageFolder() + "search.html")) << "a failed search wrote a page";
      return Search::IndexError;
    }
    // Listed or not, a search that meets no index error writes its page.
    EXPECT_TRUE(FileExists(reader.PageFolder() + "search.html")) << "a search wrote no page";
    std::vector<SearchHit> found;
    if (!LookUpKeyword(reader.database(), reader.lists(), LowerCase(keyword), found)) return Search::NoMatch;
    if (hits) *hits = found;
    return Search::Results;
  }

  // Names in the page folder other than the ones every start-up leaves there.
  std::vector<std::string> PageFiles() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(reader.PageFolder())) {
      const std::string name = e.path().filename().string();
      if (name != "orrindex.css" && name != "help.html" && name != "search.html") names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // Nothing outside the page folder: the executable's folder holds the database and the page folder,
  // the working folder and the temporary folder are empty, and the page folder only holds files.
  void ExpectClean(const std::string& label) const {
    EXPECT_EQ(ListFolder(root_ / "app"), "HTML Orrindex.orx") << label;
    EXPECT_EQ(ListFolder(root_ / "cwd"), "") << label << ": written into the working folder";
    EXPECT_EQ(ListFolder(root_ / "tmp"), "") << label << ": a file was left in the temporary folder";
    for (const auto& e : fs::directory_iterator(reader.PageFolder()))
      EXPECT_TRUE(e.is_regular_file()) << label << ": " << e.path();
  }

 private:
  TempDir root_;
  ScopedEnv tmpdir_{kTempFolderVariable, MakeFolders(root_)};
  ScopedWorkingFolder cwd_{root_ / "cwd"};

 public:
  RecordingBrowser web;
  RecordingHost host;
  Reader reader{web, host};
  bool opened = false;
};

bool IsPrefix(const std::string& part, const std::string& whole) {
  return part.size() <= whole.size() && whole.compare(0, part.size(), part) == 0;
}

// What every fixture goes through: start-up, every article (those of the table, one past it, one
// before it), every keyword. Start-up must succeed (the file is there) and nothing may escape.
void ExerciseEverything(ReaderSession& s, const std::string& label) {
  EXPECT_TRUE(s.opened) << label;
  EXPECT_TRUE(s.host.messages.empty()) << label;
  for (const char* page : {"0.htm", "1.htm", "2.htm", "3.htm", "4.htm", "2537.htm", "-1.htm"}) {
    ResetDecoderMemoryPeak();
    EXPECT_NO_THROW(s.Show(page)) << label << " " << page;
    EXPECT_LE(DecoderMemoryUse().peak, std::size_t{16} << 20) << label << " " << page;
  }
  for (const char* keyword : {"alpha", "greek", "letter", "empty", "nothing"})
    EXPECT_NO_THROW(s.Find(keyword)) << label << " " << keyword;
  s.ExpectClean(label);
}

// --- Truncation: every cut point of the file, the header and every block and table included ---

TEST(Truncated, EveryCutGivesPrefixesOfTheIntactPagesAndSearches) {
  const std::string intact = IntactBytes();
  ReaderSession whole(intact);
  std::vector<std::vector<SearchHit>> intactHits(3);
  const char* keywords[] = {"alpha", "greek", "letter"};
  for (int k = 0; k < 3; ++k)
    ASSERT_EQ(whole.Find(keywords[k], &intactHits[k]), ReaderSession::Search::Results);

  for (std::size_t cut = 0; cut < intact.size(); ++cut) {
    const std::string label = "bad-cut-at-" + std::to_string(cut);
    ReaderSession s(intact.substr(0, cut));
    ExerciseEverything(s, label);
    for (int n = 0; n <= 3; ++n) {
      const auto page = s.Show(std::to_string(n) + ".htm");
      ASSERT_TRUE(page.has_value()) << label << ": the page file is created before decoding";
      EXPECT_TRUE(IsPrefix(*page, IntactArticle(n))) << label << " article " << n << ": " << *page;
    }
    for (int k = 0; k < 3; ++k) {
      std::vector<SearchHit> hits;
      const auto outcome = s.Find(keywords[k], &hits);
      ASSERT_NE(outcome, ReaderSession::Search::IndexError) << label << " " << keywords[k];
      ASSERT_LE(hits.size(), intactHits[k].size()) << label;
      for (std::size_t i = 0; i < hits.size(); ++i) {
        EXPECT_EQ(hits[i].number, intactHits[k][i].number) << label << " " << keywords[k];
        EXPECT_TRUE(IsPrefix(hits[i].title, intactHits[k][i].title)) << label << " " << keywords[k];
      }
    }
  }
}

TEST(Truncated, InsideTheHeaderTheMissingBytesAreZero) {
  const std::string intact = IntactBytes();
  ReaderSession s(intact.substr(0, 230));  // bad-cut-in-header
  ASSERT_TRUE(s.opened);
  const Header& h = s.reader.database().header();
  EXPECT_EQ(h.KeywordCount, GetU32(intact, HeaderValuePosition(HeaderValue::KeywordCount)));
  EXPECT_EQ(h.ArticleCount, GetU32(intact, HeaderValuePosition(HeaderValue::ArticleCount)));
  EXPECT_EQ(h.ImageCount, GetU32(intact, HeaderValuePosition(HeaderValue::ImageCount)) & 0xFFFF);
  EXPECT_EQ(h.PostingsSize + h.ArticleDataSize + h.HeaderValue6 + h.TitlesSize + h.KeywordsSize, 0u);
  EXPECT_EQ(s.Show("1.htm"), "") << "the entry lies past the end: empty page";
  EXPECT_EQ(ReadFileBytes(s.reader.PageFolder() + "orrindex.css"), "");
  EXPECT_EQ(s.Find("alpha"), ReaderSession::Search::NoMatch) << "the keyword list holds one empty item";
  s.ExpectClean("bad-cut-in-header");
}

// --- Every header byte flipped in turn ---

class HeaderByteFlipped : public ::testing::TestWithParam<int> {};

TEST_P(HeaderByteFlipped, EndsCleanly) {
  for (const unsigned mask : {0xFFu, 0x80u, 0x01u}) {
    std::string bytes = IntactBytes();
    bytes[static_cast<std::size_t>(GetParam())] ^= static_cast<char>(mask);
    ReaderSession s(bytes);
    ExerciseEverything(s, "bad-header-byte-" + std::to_string(GetParam()) + "-xor-" + std::to_string(mask));
  }
}

INSTANTIATE_TEST_SUITE_P(EveryHeaderByte, HeaderByteFlipped,
                         ::testing::Range(static_cast<int>(kHeaderPosition),
                                          static_cast<int>(kTitlesPosition)));

// --- Named fixtures, each with the outcome it must give ---

struct DamageCase {
  std::string name;
  std::function<std::string()> build;
  std::function<void(ReaderSession&)> expect;
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

std::string Patched(const std::function<void(std::string&, const Layout&)>& patch) {
  std::string bytes = IntactBytes();
  patch(bytes, LayoutOf(bytes));
  return bytes;
}

// Article 1 stored as the given bytes instead of its stream.
std::string WithArticle1(const std::string& stored) {
  DatabaseContent c = IntactContent();
  c.articles[1] = stored;
  return BuildDatabase(c);
}

std::string Article1Stream(const LzmaOptions& options = {}) { return EncodeLzma(IntactArticle(1), options); }

std::string WithStreamHeader(std::string stream, std::uint32_t dictionary, std::int64_t size) {
  SetStreamDictionarySize(stream, dictionary);
  SetStreamDeclaredSize(stream, static_cast<std::uint64_t>(size));
  return stream;
}

void ExpectPage(ReaderSession& s, const std::string& name, const std::string& expected) {
  EXPECT_EQ(s.Show(name), expected);
}

// Article 1 comes out as a proper prefix of its intact page.
void ExpectArticle1CutShort(ReaderSession& s) {
  const auto page = s.Show("1.htm");
  ASSERT_TRUE(page.has_value());
  EXPECT_LT(page->size(), IntactArticle(1).size());
  EXPECT_TRUE(IsPrefix(*page, IntactArticle(1))) << *page;
}

// Offsets are relative to the table's data block; entry n's elements sit at table + 4n, table + 4n + 4.
void PutEntry(std::string& bytes, std::uint32_t table, int n, std::uint32_t start, std::uint32_t end) {
  PutU32(bytes, table + kTableElementSize * static_cast<std::uint32_t>(n), start);
  PutU32(bytes, table + kTableElementSize * (static_cast<std::uint32_t>(n) + 1), end);
}
std::uint32_t Element(const std::string& bytes, std::uint32_t table, int n) {
  return GetU32(bytes, table + kTableElementSize * static_cast<std::uint32_t>(n));
}

const LzmaOptions kWide = [] {
  LzmaOptions o;
  o.lc = 8;
  o.lp = 4;
  return o;
}();
const LzmaOptions kUnsized = [] {
  LzmaOptions o;
  o.declareSize = false;
  return o;
}();
const LzmaOptions kWideUnsized = [] {
  LzmaOptions o = kWide;
  o.declareSize = false;
  return o;
}();

std::vector<DamageCase> DamageCases() {
  const auto emptyPage1 = [](ReaderSession& s) { ExpectPage(s, "1.htm", ""); };
  const auto intactPage1 = [](ReaderSession& s) { ExpectPage(s, "1.htm", IntactArticle(1)); };
  return {
      // Entries of the article table.
      {"bad-article-empty",
       [] {
         return Patched([](std::string& b, const Layout& l) {
           PutU32(b, l.articleIndexOffset + 8, Element(b, l.articleIndexOffset, 1));
         });
       },
       emptyPage1},
      {"bad-article-inverted",
       [] {
         return Patched([](std::string& b, const Layout& l) {
           PutEntry(b, l.articleIndexOffset, 3, Element(b, l.articleIndexOffset, 4),
                    Element(b, l.articleIndexOffset, 3));
         });
       },
       [](ReaderSession& s) { ExpectPage(s, "3.htm", ""); }},
      {"bad-article-claims-2gib",
       [] {
         return Patched([](std::string& b, const Layout& l) {
           PutU32(b, l.articleIndexOffset + 16, Element(b, l.articleIndexOffset, 3) + 0x7FFFFFFF);
         });
       },
       [](ReaderSession& s) {
         ExpectPage(s, "3.htm", IntactArticle(3));  // the copy stops at the end of the file
       }},
      {"bad-article-position-negative",
       [] {
         return Patched([](std::string& b, const Layout& l) {
           PutEntry(b, l.articleIndexOffset, 1, 0x80000000u, 0x80000100u);
         });
       },
       emptyPage1},
      {"bad-article-start-wraps",
       [] {
         return Patched([](std::string& b, const Layout& l) {
           // data offset + start wraps past 2^32 to the file's first bytes: no stream there.
           PutEntry(b, l.articleIndexOffset, 1, 0u - l.articleDataOffset, 0u - l.articleDataOffset + 200);
         });
       },
       [](ReaderSession& s) { EXPECT_EQ(s.Show("1.htm"), ""); }},
      {"bad-article-number-wraps", [] { return IntactBytes(); },
       [](ReaderSession& s) {
         // 4 x 1073741825 wraps to 4 x 1: the table position is computed in 32 bits.
         ExpectPage(s, "1073741825.htm", IntactArticle(1));
       }},
      // Entries of the image table.
      {"bad-image-claims-2gib",
       [] {
         return Patched([](std::string& b, const Layout& l) {
           PutU32(b, l.imageIndexOffset + 12, Element(b, l.imageIndexOffset, 2) + 0x7FFFFFFF);
         });
       },
       [](ReaderSession& s) {
         s.Show("2.htm");
         EXPECT_EQ(s.PageFiles(), (std::vector<std::string>{"1.jpg", "2.htm"}))
             << "an image past the file is skipped";
       }},
      {"bad-image-inverted",
       [] {
         return Patched([](std::string& b, const Layout& l) {
           PutEntry(b, l.imageIndexOffset, 1, Element(b, l.imageIndexOffset, 2),
                    Element(b, l.imageIndexOffset, 1));
         });
       },
       [](ReaderSession& s) {
         s.Show("2.htm");
         EXPECT_EQ(s.PageFiles(), (std::vector<std::string>{"2.htm", "2.jpg"}));
       }},
      // Posting ranges.
      {"bad-posting-runs-past-file",
       [] {
         return Patched([](std::string& b, const Layout& l) {
           // "letter" is posting entry 2; its range starts at the file's last two bytes (image 3).
           const std::uint32_t start = static_cast<std::uint32_t>(l.fileSize - 2) - l.postingsOffset;
           PutEntry(b, l.postingIndexOffset, 2, start, start + 0x7FFFFFF0);
         });
       },
       [](ReaderSession& s) {
         std::vector<SearchHit> hits;
         ASSERT_EQ(s.Find("letter", &hits), ReaderSession::Search::Results);
         ASSERT_EQ(hits.size(), 1u) << "the postings that are there";
         EXPECT_EQ(hits[0].number, 2u);
         EXPECT_EQ(hits[0].title, "Beta");
       }},
      {"bad-posting-inverted",
       [] {
         return Patched([](std::string& b, const Layout& l) {
           PutEntry(b, l.postingIndexOffset, 1, Element(b, l.postingIndexOffset, 2),
                    Element(b, l.postingIndexOffset, 1));
         });
       },
       [](ReaderSession& s) {
         ASSERT_EQ(s.Find("greek"), ReaderSession::Search::Results);
         EXPECT_NE(ReadFileBytes(s.reader.PageFolder() + "search.html").find(NoResultsText("greek")),
                   std::string::npos);
       }},
      {"bad-posting-without-title",
       [] {
         DatabaseContent c = IntactContent();
         c.postings[0] = {65535};
         return BuildDatabase(c);
       },
       [](ReaderSession& s) { EXPECT_EQ(s.Find("alpha"), ReaderSession::Search::IndexError); }},
      // Header values.
      {"bad-header-titles-2gib",
       [] {
         return Patched([](std::string& b, const Layout&) {
           PutU32(b, HeaderValuePosition(HeaderValue::TitlesSize), 0x7FFFFFFF);
         });
       },
       [](ReaderSession& s) {
         // The titles read stops at the end of the file; the keywords block lies at a negative position.
         EXPECT_EQ(s.Find("alpha"), ReaderSession::Search::NoMatch);
         EXPECT_EQ(s.reader.lists().Keywords.Count(), 1);
       }},
      {"bad-header-sizes-wrap",
       [] {
         return Patched([](std::string& b, const Layout& l) {
           // Titles + keywords sizes wrap to the intact sum: every derived position stays where it was.
           PutU32(b, HeaderValuePosition(HeaderValue::TitlesSize), l.titlesSize + 0x80000000u);
           PutU32(b, HeaderValuePosition(HeaderValue::KeywordsSize), l.keywordsSize + 0x80000000u);
         });
       },
       [](ReaderSession& s) {
         EXPECT_EQ(s.reader.database().positions().PostingsOffset, LayoutOf(IntactBytes()).postingsOffset);
         ExpectPage(s, "2.htm", IntactArticle(2));
       }},
      {"bad-header-count-wraps",
       [] {
         return Patched([](std::string& b, const Layout&) {
           PutU32(b, HeaderValuePosition(HeaderValue::ArticleCount), 0xFFFFFFFFu);
         });
       },
       [](ReaderSession& s) {
         // 4 x (count + 1) wraps to 0: the image table starts where the article table does.
         EXPECT_EQ(s.reader.database().positions().ImageIndexOffset,
                   s.reader.database().positions().ArticleIndexOffset);
       }},
      {"bad-header-all-ff",
       [] {
         return Patched([](std::string& b, const Layout&) {
           for (std::uint32_t i = 0; i < kHeaderValueCount; ++i)
             PutU32(b, HeaderValuePosition(static_cast<HeaderValue>(i)), 0xFFFFFFFFu);
         });
       },
       [](ReaderSession& s) {
         // Every sum wraps: the blocks all start just before the titles, each block runs to the end.
         const BlockPositions& p = s.reader.database().positions();
         EXPECT_EQ(p.PostingsOffset, 250u);
         EXPECT_EQ(p.PostingIndexOffset, 249u);
         EXPECT_EQ(p.ArticleDataOffset, 249u);
         EXPECT_EQ(p.ImageDataOffset, 248u);
       }},
      // Article streams, corrupt in each way the decoder meets.
      {"bad-stream-short-header", [] { return WithArticle1(Article1Stream().substr(0, 3)); }, emptyPage1},
      {"bad-stream-properties-225",
       [] {
         std::string st = Article1Stream();
         st[0] = static_cast<char>(225);
         return WithArticle1(st);
       },
       emptyPage1},
      {"bad-stream-dictionary-2gib",
       [] {
         return WithArticle1(WithStreamHeader(Article1Stream(), 0x80000000u,
                                              static_cast<std::int64_t>(IntactArticle(1).size())));
       },
       emptyPage1},
      {"bad-stream-size-zero", [] { return WithArticle1(WithStreamHeader(Article1Stream(), 1u << 20, 0)); },
       emptyPage1},
      {"bad-stream-huge-dictionary-unsized",
       [] { return WithArticle1(WithStreamHeader(Article1Stream(kUnsized), 0x7FFFFFFFu, -1)); }, intactPage1},
      {"bad-stream-huge-dictionary-unsized-wide",
       [] { return WithArticle1(WithStreamHeader(Article1Stream(kWideUnsized), 0x7FFFFFFFu, -1)); },
       intactPage1},
      {"bad-stream-huge-dictionary-huge-size",
       [] {
         LzmaOptions o;
         o.endMarker = true;
         return WithArticle1(WithStreamHeader(Article1Stream(o), 0x7FFFFFFFu, std::int64_t{1} << 40));
       },
       intactPage1},
      {"bad-stream-truncated",
       [] {
         const std::string st = Article1Stream();
         return WithArticle1(st.substr(0, st.size() / 2));
       },
       ExpectArticle1CutShort},
      {"bad-stream-truncated-wide",
       [] {
         const std::string st = Article1Stream(kWide);
         return WithArticle1(st.substr(0, st.size() / 2));
       },
       ExpectArticle1CutShort},
      {"bad-stream-garbage-data",
       [] {
         std::string st = Article1Stream().substr(0, 13);
         for (int i = 0; i < 400; ++i) st += static_cast<char>((i * 7919 + 13) % 251);
         return WithArticle1(st);
       },
       [](ReaderSession& s) { EXPECT_TRUE(s.Show("1.htm").has_value()); }},
      {"bad-stream-size-larger",
       [] {
         return WithArticle1(WithStreamHeader(Article1Stream(), 1u << 20,
                                              static_cast<std::int64_t>(IntactArticle(1).size()) + 1000));
       },
       [](ReaderSession& s) {
         // Past the real data the range decoder may still give a few symbols before the input runs out.
         const auto page = s.Show("1.htm");
         ASSERT_TRUE(page.has_value());
         EXPECT_TRUE(IsPrefix(IntactArticle(1), *page));
         EXPECT_LE(page->size(), IntactArticle(1).size() + 1000);
       }},
      {"bad-stream-size-smaller",
       [] { return WithArticle1(WithStreamHeader(Article1Stream(), 1u << 20, 10)); },
       [](ReaderSession& s) { ExpectPage(s, "1.htm", IntactArticle(1).substr(0, 10)); }},
      {"bad-stylesheet-garbage",
       [] {
         DatabaseContent c = IntactContent();
         c.articles[0] = std::string(64, '\x5D');
         return BuildDatabase(c);
       },
       [](ReaderSession& s) {
         EXPECT_TRUE(s.opened) << "a style sheet that does not decode is no start-up failure";
         EXPECT_TRUE(FileExists(s.reader.PageFolder() + "orrindex.css"));
       }},
  };
}

class Damaged : public ::testing::TestWithParam<DamageCase> {};

TEST_P(Damaged, GivesItsOutcomeAndEndsCleanly) {
  const DamageCase& c = GetParam();
  ReaderSession s(c.build());
  ExerciseEverything(s, c.name);
  c.expect(s);
  s.ExpectClean(c.name);
}

INSTANTIATE_TEST_SUITE_P(Set, Damaged, ::testing::ValuesIn(DamageCases()),
                         [](const ::testing::TestParamInfo<DamageCase>& param) {
                           std::string name = param.param.name;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

// --- Resource bounds: the worst requests the set makes, in one process ---

TEST(ResourceBounds, WorstFixturesStayWithinMemory) {
  const std::vector<DamageCase> cases = DamageCases();
  std::size_t decoderPeak = 0;
  for (const char* name :
       {"bad-article-claims-2gib", "bad-image-claims-2gib", "bad-header-titles-2gib",
        "bad-posting-runs-past-file", "bad-stream-huge-dictionary-unsized",
        "bad-stream-huge-dictionary-unsized-wide", "bad-stream-huge-dictionary-huge-size"}) {
    const auto it =
        std::find_if(cases.begin(), cases.end(), [&](const DamageCase& c) { return c.name == name; });
    ASSERT_NE(it, cases.end()) << name;
    ReaderSession s(it->build());
    for (const char* page : {"0.htm", "1.htm", "2.htm", "3.htm"}) {
      ResetDecoderMemoryPeak();
      s.Show(page);
      decoderPeak = std::max(decoderPeak, DecoderMemoryUse().peak);
    }
    s.Find("letter");
  }
  const long peakMiB = static_cast<long>(PeakResidentBytes() >> 20);
  RecordProperty("decoder_peak_bytes", static_cast<int>(decoderPeak));
  RecordProperty("process_peak_rss_mib", static_cast<int>(peakMiB));
  std::printf("decoder peak %zu bytes, process peak RSS %ld MiB\n", decoderPeak, peakMiB);
  // The probability tables of lc + lp = 12 are the largest single need (6 MiB); a 2 GiB claim must
  // not show up anywhere near.
  EXPECT_LE(decoderPeak, std::size_t{16} << 20);
  EXPECT_LE(peakMiB, 512) << "under the sanitizers the shadow memory counts too";
}

}  // namespace
}  // namespace vellumar::test
