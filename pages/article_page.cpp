#include "pages/article_page.h"

#include "database/stream.h"
#include "pages/page_folder.h"
#include "pages/text_rules.h"

namespace vellumar {

namespace {

std::string ReadWholeFile(const std::string& path) {
  FileStream file(path, OpenMode::ReadExclusive);
  std::string bytes(static_cast<std::size_t>(file.Size()), '\0');
  file.Seek(0);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const std::size_t got = file.Read(bytes.data() + done, bytes.size() - done);
    if (got == 0) break;
    done += got;
  }
  bytes.resize(done);
  return bytes;
}

// Decodes the article the name stands for into the page folder and writes its images. Throws on
// the first failure.
void ProducePage(PageContext& context, const std::string& name) {
  // A name with a folder part could point anywhere on disk; only names inside the page folder are
  // decoded. Such a name is shown like any other page that could not be produced.
  if (ExtractFileName(name) != name) return;
  const std::string target = context.PageFolder + name;
  // The suffix is dropped by its length, whatever it is.
  const std::int32_t number = StrToInt(Copy(name, 1, static_cast<int>(name.size()) - 4));
  context.database.ExtractArticle(number, target);
  ExtractImages(context, ReadWholeFile(target));
}

}  // namespace

void ShowArticle(PageContext& context, const std::string& name) {
  ClearPageFolder(context.PageFolder, false);
  try {
    ProducePage(context, name);
  } catch (...) {
    // A page that cannot be produced is still navigated to; the control shows what there is.
  }
  // Recorded before navigating: the before-navigate event raised inside Navigate compares with it.
  context.CurrentPage = name;
  context.Web.Navigate(context.PageFolder + name);
}

}  // namespace vellumar
