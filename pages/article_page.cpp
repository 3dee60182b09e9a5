#include "pages/article_page.h"

#include "database/stream.h"
#include "pages/page_folder.h"
#include "pages/page_names.h"
#include "pages/text_rules.h"

namespace vellumar {

ArticlePage ProduceArticlePage(PageContext& context, const std::string& name) {
  ArticlePage produced;
  // A name with a folder part could point anywhere on disk; only names inside the page folder are
  // decoded. Such a name is shown like any other page that could not be produced.
  if (ExtractFileName(name) != name) return produced;
  const std::string target = context.PageFolder + name;
  const std::int32_t number = ArticleNumberOfPage(name);
  std::string page;
  {
    // The page is kept as it is written, so its images are found without reading the file back;
    // the file is closed before they are written.
    FileStream file(target, OpenMode::Create);
    KeepingStream output(file, page);
    produced.article = context.database.ExtractArticle(number, output);
  }
  produced.written = true;
  produced.images = ExtractImages(context, std::move(page));
  return produced;
}

void ShowArticle(PageContext& context, const std::string& name) {
  ClearPageFolder(context.PageFolder, false);
  try {
    ProduceArticlePage(context, name);
  } catch (...) {
    // A page that cannot be produced is still navigated to; the control shows what there is.
  }
  // Recorded before navigating: the before-navigate event raised inside Navigate compares with it.
  context.CurrentPage = name;
  context.Web.Navigate(context.PageFolder + name);
}

}  // namespace vellumar
