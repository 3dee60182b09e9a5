#include "app/shell/memory_command.h"

#include "store/exchange.h"
#include "store/open_store.h"

namespace vellumar {

namespace {

constexpr const char* kExport = "--export-memory";
constexpr const char* kImport = "--import-memory";

}  // namespace

std::optional<int> RunMemoryCommand(const std::vector<std::string>& arguments, const std::string& storeFolder,
                                    std::ostream& out, std::ostream& error) {
  if (arguments.empty() || (arguments[0] != kExport && arguments[0] != kImport)) return std::nullopt;
  if (arguments.size() != 2 || arguments[1].empty()) {
    error << "vellumar: " << arguments[0] << " takes one file: vellumar " << arguments[0] << " FILE\n";
    return 2;
  }
  const bool exporting = arguments[0] == kExport;
  const std::string& file = arguments[1];
  OpenedStore opened = OpenStore(storeFolder);
  if (!opened.message.empty()) error << "vellumar: " << opened.message << "\n";
  try {
    if (exporting) {
      ExportMemory(*opened.store, file);
      out << "Bookmarks and history written to " << file << "\n";
    } else {
      const ImportCounts counts = ImportMemory(*opened.store, file);
      out << counts.bookmarks << " bookmarks added and " << counts.visits << " visits read from " << file
          << "\n";
    }
    return 0;
  } catch (const std::exception& failure) {
    error << "vellumar: " << failure.what() << "\n";
    return 2;
  }
}

}  // namespace vellumar
