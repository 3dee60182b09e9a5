// `orx export DB PAGE-NAME DIR`: the reader's own page production, pointed at a folder of the user's
// choice and without the clean-up, so an article can be taken out with its pictures.
#include <new>
#include <ostream>
#include <set>

#include "database/ulzmadec.h"
#include "pages/article_page.h"
#include "pages/text_rules.h"
#include "tools/orx_commands.h"
#include "tools/orx_util.h"

namespace vellumar::orx {
namespace {

// Nobody displays what export writes.
class NoBrowser final : public BrowserControl {
 public:
  void Navigate(const std::string&) override {}
  DocumentForms ReadForms() override { return {}; }
};

// ExtractArticle keeps the decoder's verdict to itself; decoding the entry once more in memory,
// into a sink, tells whether the page came out whole.
bool ArticleDecodes(Database& database, std::int32_t number) {
  const BlockPositions& p = database.positions();
  const EntryRange range = database.ReadEntryRange(p.ArticleIndexOffset, number);
  const auto length = static_cast<std::int32_t>(range.end - range.start);
  MemoryStream input(length > 0 ? database.ReadBytes(p.ArticleDataOffset + range.start, length)
                                : std::string());
  CountingStream sink;
  try {
    return DecodeLzmaStream(input, sink);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

std::string ReadPage(const std::string& path) {
  FileStream file(path, OpenMode::ReadExclusive);
  std::string bytes(static_cast<std::size_t>(file.Size()), '\0');
  file.Seek(0);
  bytes.resize(file.Read(bytes.data(), bytes.size()));
  return bytes;
}

}  // namespace

int RunExport(const Args& args, std::ostream& out, std::ostream& err) {
  if (args.size() != 3) return UsageError("export", "expects three arguments", err);
  const std::string& databasePath = args[0];
  const std::string& pageName = args[1];
  if (pageName.empty() || ExtractFileName(pageName) != pageName)
    return UsageError("export", "the page name \"" + pageName + "\" is not a file name", err);
  // The number is the page name less its last four characters, as the reader reads it.
  const auto number =
      ParseEntryNumber("export", Copy(pageName, 1, static_cast<int>(pageName.size()) - 4), err);
  if (!number) return 2;
  std::string folder = args[2];
  if (!DirectoryExists(folder)) {
    err << "orx export: Cannot use folder \"" << folder << "\". No such directory\n";
    return 2;
  }
  if (!IsPathDelimiter(folder.back())) folder += '/';

  Database database;
  if (!OpenDatabase("export", databasePath, database, err)) return 2;

  const std::string target = folder + pageName;
  try {
    database.ExtractArticle(*number, target);
  } catch (const FileError& e) {
    err << "orx export: " << e.what() << "\n";
    return 2;
  }
  const bool decoded = ArticleDecodes(database, *number);

  NoBrowser web;
  PageContext context{database, folder, web, ""};
  const std::vector<std::string> images = ExtractImages(context, ReadPage(target));

  out << target << "\n";
  std::set<std::string> listed;
  for (const std::string& image : images)
    if (listed.insert(image).second) out << image << "\n";

  if (!decoded) {
    err << "orx export: article " << *number << " of \"" << databasePath << "\" does not decode; \"" << target
        << "\" holds what was decoded\n";
    return 1;
  }
  return 0;
}

}  // namespace vellumar::orx
