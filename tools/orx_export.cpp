// `orx export DB PAGE-NAME DIR`: the reader's own page production, pointed at a folder of the user's
// choice and without the clean-up, so an article can be taken out with its pictures.
#include <ostream>
#include <set>

#include "pages/article_page.h"
#include "pages/page_names.h"
#include "pages/text_rules.h"
#include "tools/orx_commands.h"
#include "tools/orx_util.h"

namespace vellumar::orx {

int RunExport(const Args& options, std::ostream& out, std::ostream& err) {
  Args args = options;
  const auto limit = TakePageSizeLimit("export", args, err);
  if (!limit) return 2;
  if (args.size() != 3) return UsageError("export", "expects three arguments", err);
  const std::string& databasePath = args[0];
  const std::string& pageName = args[1];
  if (pageName.empty() || ExtractFileName(pageName) != pageName)
    return UsageError("export", "the page name \"" + pageName + "\" is not a file name", err);
  // The number is the page name less its last four characters, as the reader reads it.
  std::int32_t number = 0;
  try {
    number = ArticleNumberOfPage(pageName);
  } catch (const ConvertError& e) {
    return UsageError("export", e.what(), err);
  }
  std::string folder = args[2];
  if (!DirectoryExists(folder)) {
    err << "orx export: Cannot use folder \"" << folder << "\". No such directory\n";
    return 2;
  }
  if (!IsPathDelimiter(folder.back())) folder += '/';

  Database database;
  if (!OpenDatabase("export", databasePath, database, err)) return 2;
  database.SetPageSizeLimit(*limit);

  const std::string target = folder + pageName;
  NullBrowser web;
  PageContext context{database, folder, web, ""};
  ArticlePage page;
  try {
    page = ProduceArticlePage(context, pageName);
  } catch (const FileError& e) {
    err << "orx export: " << e.what() << "\n";
    return 2;
  }
  const std::vector<std::string>& images = page.images;

  out << target << "\n";
  std::set<std::string> listed;
  for (const std::string& image : images)
    if (listed.insert(image).second) out << image << "\n";

  if (!page.article.complete) {
    err << "orx export: article " << number << " of \"" << databasePath << "\" does not decode; \"" << target
        << "\" holds what was decoded\n";
    return 1;
  }
  return 0;
}

}  // namespace vellumar::orx
