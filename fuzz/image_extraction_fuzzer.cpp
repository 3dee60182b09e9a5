// ExtractImages over arbitrary page text against the small encyclopedia. Whatever the text names,
// files may appear only directly inside the page folder, and only as number + ".jpg".
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "database/database.h"
#include "fuzz/fuzz_support.h"
#include "pages/article_page.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using vellumar::fuzz::Fail;
  // These statics are made once per process. The root should only ever hold the page folder, so
  // the listing check below catches any file written beside it.
  static const std::string root = vellumar::fuzz::SubFolder("images");
  static const std::string pages = vellumar::fuzz::SubFolder("images/HTML");
  // The database is built once and only read. Files are the only state left from one run, and the
  // emptying at the end clears them.
  static vellumar::Database database(
      std::make_unique<vellumar::MemoryStream>(vellumar::fuzz::SmallDatabaseBytes()));
  static vellumar::NullBrowser browser;

  vellumar::PageContext context{database, pages, browser, std::string()};
  const std::vector<std::string> written =
      vellumar::ExtractImages(context, std::string(reinterpret_cast<const char*>(data), size));
  for (const std::string& path : written) {
    if (path.compare(0, pages.size(), pages) != 0) Fail("image written outside the page folder: " + path);
    const std::string name = path.substr(pages.size());
    // All bytes before ".jpg" must be digits, and the size check needs at least one. For "12.jpg"
    // the first non-digit is at 2 = 6 - 4. For "1a.jpg" it is at 1, which fails.
    if (name.size() < 5 || name.compare(name.size() - 4, 4, ".jpg") != 0 ||
        name.find_first_not_of("0123456789") != name.size() - 4)
      Fail("image file with an unexpected name: " + name);
  }
  if (vellumar::fuzz::FolderEntries(root) != std::vector<std::string>{"HTML"})
    Fail("file written beside the page folder");
  // Emptying the folder lets the next input start with nothing written, so its checks see only its
  // own files.
  vellumar::fuzz::EmptyFolder(pages);
  return 0;
}
