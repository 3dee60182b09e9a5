/*
 * Runs the pack command, which turns a source folder into database bytes. ReadSource gathers the
 * numbered article, raw and image files, the style sheet, the titles, the keywords and the
 * optional per-article LZMA settings into a DatabaseContent; BuildDatabase serializes it and
 * WriteDatabase stores it. The style sheet and the .htm articles are compressed in parallel by
 * EncodeAll, and raw files then fill their own slots unchanged. A malformed source throws
 * SourceError and exits with status 1, while file and filesystem failures exit with status 2. The
 * whole database is built in memory and checked against the reader's reachable size before
 * anything is written.
 */
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "database/database_writer.h"
#include "database/stream.h"
#include "tools/orx_commands.h"
#include "tools/orx_util.h"

namespace vellumar::orx {
namespace {

namespace fs = std::filesystem;

// Far above any real encyclopedia, low enough that a stray file name cannot demand gigabytes of table.
constexpr std::uint32_t kMaxEntryNumber = 1u << 24;
// Upper bound, 1 MiB, for the dictionary size that Encode chooses itself when no dict= setting
// applies.
constexpr std::uint32_t kDefaultMaxDictionary = 1u << 20;

// The source folder is readable but says something the format does not allow.
class SourceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::string ReadWholeFile(const fs::path& path) {
  // Binary mode keeps CR LF and every other byte unchanged. An open failure names the file and the
  // system message for errno.
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw FileError("Cannot open file \"" + path.string() + "\". " + std::generic_category().message(errno));
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) throw FileError("Cannot read file \"" + path.string() + "\"");
  // Moving out of the ostringstream avoids copying the whole file contents a second time.
  return std::move(bytes).str();
}

std::optional<std::uint32_t> ParseDecimal(std::string_view text) {
  // Strict decimal: up to ten digits, no sign, and no leading zero except for "0" itself, so each
  // number has one spelling. Accumulating in 64 bits lets the final check catch ten-digit values
  // above 4294967295, such as 9999999999.
  if (text.empty() || text.size() > 10) return std::nullopt;
  if (text.size() > 1 && text.front() == '0') return std::nullopt;  // one spelling per number
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (value > 0xFFFFFFFFu) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

// Files named N.ext in `folder`, by number. A missing folder gives none.
std::map<std::uint32_t, fs::path> NumberedFiles(const fs::path& folder, std::string_view extension) {
  std::map<std::uint32_t, fs::path> files;
  std::error_code ec;
  // A missing or unreadable folder yields an empty map; the error_code keeps is_directory from
  // throwing.
  if (!fs::is_directory(folder, ec)) return files;
  // This iterator takes no error_code, so a listing failure throws filesystem_error, which RunPack
  // reports with status 2.
  for (const auto& item : fs::directory_iterator(folder)) {
    const std::string name = item.path().filename().string();
    if (name.starts_with(".")) continue;  // editors' and file managers' own files
    // A name without the extension gets an empty stem, which ParseDecimal rejects, so a stray file
    // is an error rather than being skipped. For example, "12.htm" gives 12, while "12.html",
    // "a.htm" and "012.htm" all throw.
    const std::string_view stem =
        name.ends_with(extension) ? std::string_view(name).substr(0, name.size() - extension.size()) : "";
    const auto number = ParseDecimal(stem);
    // Subfolders and numbers above kMaxEntryNumber also throw.
    if (!item.is_regular_file() || !number || *number > kMaxEntryNumber)
      throw SourceError("\"" + item.path().string() + "\" is not named N" + std::string(extension) +
                        " with N from 0 to " + std::to_string(kMaxEntryNumber));
    // Because every number has one spelling, two files can never map to the same number, and
    // emplace never meets a duplicate.
    files.emplace(*number, item.path());
  }
  return files;
}

// Lines without their CR LF or LF; empty lines are dropped, the line number kept for messages.
std::vector<std::pair<int, std::string>> ReadLines(const fs::path& path) {
  std::vector<std::pair<int, std::string>> lines;
  std::error_code ec;
  // A missing file gives no lines, which makes titles.tsv, keywords.tsv and lzma.tsv optional.
  if (!fs::exists(path, ec)) return lines;
  const std::string text = ReadWholeFile(path);
  std::size_t begin = 0;
  int number = 0;
  while (begin < text.size()) {
    std::size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(begin, end - begin);
    // Only one CR right before the LF is removed; a CR anywhere else stays part of the line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Every line is counted, including the empty lines that are dropped, so messages match an
    // editor's line numbers. A last line without a newline is still read, and a trailing newline
    // adds no extra line.
    ++number;
    if (!line.empty()) lines.emplace_back(number, std::move(line));
    begin = end + 1;
  }
  return lines;
}

std::string Where(const fs::path& path, int line) {
  return path.string() + ":" + std::to_string(line) + ": ";
}

void RequireNoSeparator(const std::string& text, const fs::path& path, int line) {
  // A title or keyword containing kItemSeparator is rejected, and the message gives its file and
  // line.
  if (text.find(kItemSeparator) != std::string::npos)
    throw SourceError(Where(path, line) + "the grave accent (`) separates items and cannot be part of one");
}

std::vector<std::string> SplitWords(std::string_view text) {
  // Splits only on runs of spaces and tabs, so leading, trailing and repeated blanks produce no
  // empty words. For example, "  a\t b " gives "a" and "b".
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    std::size_t j = i;
    while (j < text.size() && text[j] != ' ' && text[j] != '\t') ++j;
    if (j > i) words.emplace_back(text.substr(i, j - i));
    i = j;
  }
  return words;
}

// Encoder settings of one article: the options plus whether the dictionary was chosen explicitly.
struct EncoderSettings {
  LzmaOptions options;
  // When this is true, Encode keeps dictionarySize as set; otherwise Encode picks a size from the
  // article length.
  bool explicitDictionary = false;
};

int ParseRange(const std::string& key, const std::string& value, int low, int high,
               const std::string& where) {
  // Bounds are inclusive. Every caller passes a non-negative low, so the casts to unsigned keep
  // the comparison correct.
  const auto number = ParseDecimal(value);
  if (!number || *number < static_cast<std::uint32_t>(low) || *number > static_cast<std::uint32_t>(high))
    throw SourceError(where + key + " must be from " + std::to_string(low) + " to " + std::to_string(high));
  return static_cast<int>(*number);
}

void ApplySetting(EncoderSettings& s, const std::string& word, const std::string& where) {
  // The word is split at its first '='. A later word with the same key overrides an earlier one,
  // so "level=3 level=9" ends at 9.
  const auto eq = word.find('=');
  if (eq == std::string::npos) throw SourceError(where + "\"" + word + "\" is not KEY=VALUE");
  const std::string key = word.substr(0, eq);
  const std::string value = word.substr(eq + 1);
  if (key == "lc") {
    s.options.lc = ParseRange(key, value, 0, 8, where);
  } else if (key == "lp") {
    s.options.lp = ParseRange(key, value, 0, 4, where);
  } else if (key == "pb") {
    s.options.pb = ParseRange(key, value, 0, 4, where);
  } else if (key == "level") {
    s.options.level = ParseRange(key, value, 0, 9, where);
  } else if (key == "dict") {
    const auto number = ParseDecimal(value);
    // The dictionary size must be from 4096 to 2^30 bytes.
    if (!number || *number < 4096 || *number > (1u << 30))
      throw SourceError(where + "dict must be from 4096 to 1073741824");
    s.options.dictionarySize = *number;
    s.explicitDictionary = true;
  } else if (key == "size") {
    if (value != "declared" && value != "unknown")
      throw SourceError(where + "size must be declared or unknown");
    s.options.declareSize = value == "declared";
  } else if (key == "eopm") {
    if (value != "yes" && value != "no") throw SourceError(where + "eopm must be yes or no");
    s.options.endMarker = value == "yes";
  } else {
    throw SourceError(where + "unknown setting \"" + key + "\"");
  }
}

struct EncoderTable {
  EncoderSettings defaults;
  // The raw words are kept instead of parsed settings because they must be applied over the final
  // defaults, and the default line may come after the article lines.
  std::map<std::uint32_t, std::vector<std::string>> perArticle;  // applied on top of the defaults
  std::vector<std::string> defaultWords;
};

EncoderTable ReadEncoderTable(const fs::path& path) {
  // Lines starting with # are comments. The first word of every other line is "default" or an
  // article number, and a second default line or a second line for the same article throws.
  EncoderTable table;
  std::map<std::uint32_t, std::string> whereOf;
  bool haveDefault = false;
  for (auto& [line, text] : ReadLines(path)) {
    // front() is always valid here because ReadLines drops empty lines. A line of blanks only
    // gives no words and is skipped below.
    if (text.front() == '#') continue;
    auto words = SplitWords(text);
    if (words.empty()) continue;
    const std::string where = Where(path, line);
    const std::string subject = words.front();
    words.erase(words.begin());
    if (subject == "default") {
      if (haveDefault) throw SourceError(where + "a second default line");
      haveDefault = true;
      for (const auto& w : words) ApplySetting(table.defaults, w, where);
      continue;
    }
    const auto number = ParseDecimal(subject);
    if (!number) throw SourceError(where + "a line starts with \"default\" or an article number");
    if (!table.perArticle.emplace(*number, words).second)
      throw SourceError(where + "a second line for article " + subject);
    // Validate now so the message points at the line.
    EncoderSettings probe;
    // Each word's checks depend only on the word itself, so validating against fresh settings
    // reports bad values with this line's location.
    for (const auto& w : words) ApplySetting(probe, w, where);
  }
  return table;
}

EncoderSettings SettingsFor(const EncoderTable& table, std::uint32_t article) {
  EncoderSettings s = table.defaults;
  const auto it = table.perArticle.find(article);
  // Every word here already passed the same checks in ReadEncoderTable, so none can fail, and no
  // location is needed.
  if (it != table.perArticle.end())
    for (const auto& w : it->second) ApplySetting(s, w, "");
  return s;
}

std::string Encode(const std::string& data, EncoderSettings s, const fs::path& from) {
  if (!s.explicitDictionary) {
    // A dictionary larger than the page gains nothing and costs the encoder time to set up.
    std::uint32_t dict = 4096;
    while (dict < data.size() && dict < kDefaultMaxDictionary) dict <<= 1;
    // Uses the smallest power of two from 4096 that reaches the data size, capped at
    // kDefaultMaxDictionary. For example, 10000 bytes goes 4096, 8192, 16384, and a 5 MB page
    // stops at 1 MiB. Empty data keeps 4096.
    s.options.dictionarySize = dict;
  }
  try {
    return EncodeLzma(data, s.options);
  } catch (const std::exception& e) {
    // Encoder failures become SourceError, carrying the source path and leading to exit status 1.
    throw SourceError(from.string() + ": " + e.what());
  }
}

struct EncodeJob {
  // Indexes content.articles directly, so it must be below that vector's size when EncodeAll runs.
  std::uint32_t article;
  fs::path from;
  std::string data;
  EncoderSettings settings;
};

// Articles are encoded independently, so they are spread over the machine's cores; each result goes
// to its own slot, which keeps the output the same whatever the scheduling.
void EncodeAll(std::vector<EncodeJob>& jobs, std::vector<std::string>& articles) {
  std::atomic<std::size_t> next{0};
  std::mutex failureLock;
  std::exception_ptr failure;
  auto work = [&] {
    // Each worker claims the next unclaimed index from the atomic counter, so every job runs
    // exactly once. The remaining jobs still run after a failure.
    for (std::size_t i = next++; i < jobs.size(); i = next++) {
      try {
        // No lock is needed because each article number occurs in at most one job: 0 comes only
        // from style.css, and 0.htm is refused.
        articles[jobs[i].article] = Encode(jobs[i].data, jobs[i].settings, jobs[i].from);
        // Frees each input as soon as it is encoded, which lowers peak memory.
        std::string().swap(jobs[i].data);
      } catch (...) {
        const std::lock_guard lock(failureLock);
        // Only the first exception is kept; later ones are dropped.
        if (!failure) failure = std::current_exception();
      }
    }
  };
  // Roughly one worker per 64 jobs, capped at the core count (0 cores is treated as 1), minus the
  // calling thread, which works too. For example, 200 jobs on 8 cores give min(8, 4) - 1 = 3
  // helpers, and no jobs give 0.
  const unsigned helpers =
      std::min<std::size_t>(std::max(1u, std::thread::hardware_concurrency()), jobs.size() / 64 + 1) - 1;
  std::vector<std::jthread> threads;
  for (unsigned t = 0; t < helpers; ++t) threads.emplace_back(work);
  work();
  // After the joins, every slot write is complete and failure can be read without the lock.
  threads.clear();  // joins
  if (failure) std::rethrow_exception(failure);
}

DatabaseContent ReadSource(const fs::path& root) {
  DatabaseContent content;
  const auto articles = NumberedFiles(root / "articles", ".htm");
  const auto raw = NumberedFiles(root / "raw", ".bin");
  const auto images = NumberedFiles(root / "images", ".jpg");
  const fs::path styleSheet = root / "style.css";
  std::error_code ec;
  const bool haveStyleSheet = fs::is_regular_file(styleSheet, ec);

  // Slot 0 is filled from style.css or raw/0.bin, so articles/0.htm is refused.
  if (articles.count(0))
    throw SourceError((root / "articles" / "0.htm").string() + ": article 0 is style.css");
  // A raw file may not share its number with an .htm article, and raw/0.bin may not coexist with
  // style.css.
  for (const auto& [n, path] : raw)
    if (articles.count(n) || (n == 0 && haveStyleSheet))
      throw SourceError(path.string() + ": article " + std::to_string(n) + " is given twice");
  if (!haveStyleSheet && !raw.count(0))
    throw SourceError(styleSheet.string() + ": the style sheet is missing");

  std::uint32_t last = 0;
  if (!articles.empty()) last = std::max(last, articles.rbegin()->first);
  if (!raw.empty()) last = std::max(last, raw.rbegin()->first);
  // The vector covers every slot up to the highest number. Numbers without a file stay empty, so
  // articles 1, 2 and 5 give six slots, with 3 and 4 empty.
  content.articles.resize(std::size_t{last} + 1);

  const EncoderTable encoders = ReadEncoderTable(root / "lzma.tsv");
  // An lzma.tsv line must name an .htm article or 0. Raw articles are stored as they are, so
  // settings for them are refused.
  for (const auto& [n, words] : encoders.perArticle)
    if (n > last || (!articles.count(n) && n != 0))
      throw SourceError((root / "lzma.tsv").string() + ": article " + std::to_string(n) +
                        " has no .htm file");
  std::vector<EncodeJob> jobs;
  // All source files are read into memory before any encoding starts.
  if (haveStyleSheet) jobs.push_back({0, styleSheet, ReadWholeFile(styleSheet), SettingsFor(encoders, 0)});
  for (const auto& [n, path] : articles)
    jobs.push_back({n, path, ReadWholeFile(path), SettingsFor(encoders, n)});
  EncodeAll(jobs, content.articles);
  // Runs after EncodeAll, into slots that no job wrote, as checked above.
  for (const auto& [n, path] : raw) content.articles[n] = ReadWholeFile(path);

  // Images get a vector up to the highest image number, and the gaps stay empty.
  if (!images.empty()) content.images.resize(std::size_t{images.rbegin()->first} + 1);
  for (const auto& [n, path] : images) content.images[n] = ReadWholeFile(path);

  // Title item 0 belongs to no article; item N + 1 is article N's title.
  const fs::path titlesPath = root / "titles.tsv";
  std::map<std::uint32_t, std::string> titles;
  for (auto& [line, text] : ReadLines(titlesPath)) {
    const auto tab = text.find('\t');
    // A line with no tab, or with no valid number before its first tab, throws.
    const auto number = tab == std::string::npos ? std::nullopt : ParseDecimal(text.substr(0, tab));
    if (!number || *number > kMaxEntryNumber)
      throw SourceError(Where(titlesPath, line) + "expected N<TAB>title");
    // The title is everything after the first tab, so further tabs are kept, and the title may be
    // empty.
    const std::string title = text.substr(tab + 1);
    RequireNoSeparator(title, titlesPath, line);
    if (!titles.emplace(*number, title).second)
      throw SourceError(Where(titlesPath, line) + "a second title for article " + std::to_string(*number));
  }
  // The vector reaches both the last article and the last titled number, so a title for a number
  // with no article is still kept.
  std::uint32_t lastTitled = last;
  if (!titles.empty()) lastTitled = std::max(lastTitled, titles.rbegin()->first);
  std::vector<std::string> titleOfArticle(std::size_t{lastTitled} + 1);
  for (auto& [n, title] : titles) titleOfArticle[n] = std::move(title);
  content.titlesBlock = TitlesBlock("", titleOfArticle);

  // Line k of the file is posting entry k.
  const fs::path keywordsPath = root / "keywords.tsv";
  std::vector<std::string> keywords;
  for (auto& [line, text] : ReadLines(keywordsPath)) {
    const auto tab = text.find('\t');
    // A keyword with nothing after its tab is allowed and gets an empty posting list. For example,
    // "apple\t3 17" lists articles 3 and 17.
    if (tab == std::string::npos) throw SourceError(Where(keywordsPath, line) + "expected keyword<TAB>N N N");
    const std::string keyword = text.substr(0, tab);
    RequireNoSeparator(keyword, keywordsPath, line);
    std::vector<std::uint16_t> numbers;
    for (const auto& word : SplitWords(std::string_view(text).substr(tab + 1))) {
      const auto number = ParseDecimal(word);
      // Postings hold 16-bit numbers, so article numbers above 65535 are refused.
      if (!number || *number > 0xFFFF)
        throw SourceError(Where(keywordsPath, line) + "\"" + word +
                          "\" is not an article number from 0 to 65535");
      numbers.push_back(static_cast<std::uint16_t>(*number));
    }
    // The keyword and its posting list are pushed together, so index k of each refers to the same
    // line.
    keywords.push_back(keyword);
    content.postings.push_back(std::move(numbers));
  }
  content.keywordsBlock = KeywordsBlock("", "", keywords);
  return content;
}

void WriteDatabase(const std::string& path, const std::string& bytes) {
  FileStream file(path, OpenMode::Create);
  file.Write(bytes.data(), bytes.size());  // a short write throws, naming the file and the reason
}

}  // namespace

int RunPack(const Args& args, std::ostream&, std::ostream& err) {
  if (args.size() != 2) return UsageError("pack", "expects two arguments", err);
  std::error_code ec;
  // Checked first, so a non-folder argument gets a plain message and status 2 instead of an
  // empty-source error.
  if (!fs::is_directory(args[0], ec)) {
    err << "orx pack: \"" << args[0] << "\" is not a folder\n";
    return 2;
  }
  try {
    const std::string bytes = BuildDatabase(ReadSource(args[0]));
    // Every byte the reader uses must lie below 2^31, where its signed positions end.
    if (bytes.size() >= kReachableSize)
      throw SourceError("the database would be " + std::to_string(bytes.size()) +
                        " bytes; a reader reaches only the first 2147483648");
    // Runs only after the size check, so nothing is written for an oversized database.
    WriteDatabase(args[1], bytes);
  } catch (const SourceError& e) {
    err << "orx pack: " << e.what() << "\n";
    return 1;
  } catch (const FileError& e) {
    err << "orx pack: " << e.what() << "\n";
    return 2;
  } catch (const fs::filesystem_error& e) {
    err << "orx pack: " << e.what() << "\n";
    return 2;
  }
  return 0;
}

}  // namespace vellumar::orx
