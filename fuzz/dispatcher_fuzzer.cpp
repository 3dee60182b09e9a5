// The dispatcher's address handling: LocalPathFromUrl and Reader::WebBeforeNavigate2 on arbitrary
// addresses, against the small encyclopedia opened the way start-up opens it. Input: the address, a
// line feed, then the text the search form's field reports. Whatever the address names, nothing
// may appear beside the database and its page folder.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "app/shell/address.h"
#include "app/shell/reader.h"
#include "fuzz/fuzz_support.h"
#include "search/search_lists.h"
#include "search/string_list.h"

namespace {

class QuietHost final : public vellumar::ShellHost {
 public:
  void ShowErrorMessage(const std::string& message) override {
    vellumar::fuzz::Fail("start-up failed: " + message);
  }
  void RequestQuit() override {}
};

struct Shell {
  vellumar::NullBrowser browser;
  QuietHost host;
  vellumar::Reader reader{browser, host};
  std::string folder = vellumar::fuzz::SubFolder("reader");
  std::vector<std::string> expected;

  Shell() {
    std::ofstream(folder + "Orrindex.orx", std::ios::binary) << vellumar::fuzz::SmallDatabaseBytes();
    reader.OpenDatabase(folder);
    vellumar::LoadSearchLists(reader.database(), reader.lists());
    expected = vellumar::fuzz::FolderEntries(folder);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using vellumar::fuzz::Fail;
  static Shell shell;

  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\n');
  const std::string url = input.substr(0, split);
  shell.browser.forms =
      vellumar::fuzz::KeywordForm(split == std::string::npos ? std::string() : input.substr(split + 1));

  const std::string path = vellumar::LocalPathFromUrl(url);
  if (path.size() > url.size()) Fail("a decoded address grew");

  shell.reader.context().CurrentPage.clear();
  bool cancel = false;
  try {
    shell.reader.WebBeforeNavigate2(url, cancel);
  } catch (const vellumar::ListIndexError&) {
    // A search whose posting lacks a title: the dispatcher passes that on, as it should.
  }
  if (vellumar::fuzz::FolderEntries(shell.folder) != shell.expected)
    Fail("file written beside the page folder");
  return 0;
}
