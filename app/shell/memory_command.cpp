/*
 * Runs the command-line export or import of bookmarks and visits. It answers only when the first
 * argument names one of the two commands, requires exactly one non-empty file, opens the store in
 * storeFolder, and turns any std::exception into status 2.
 */
#include "app/shell/memory_command.h"

#include "store/exchange.h"
#include "store/open_store.h"

namespace vellumar {

namespace {

constexpr const char* kExport = "--export-memory";
constexpr const char* kImport = "--import-memory";

// Gives "1 bookmark" for one, and "0 bookmarks" or "12 bookmarks" otherwise.
std::string Counted(std::size_t count, const char* one, const char* many) {
  return std::to_string(count) + ' ' + (count == 1 ? one : many);
}

}  // namespace

std::string ImportSummary(const ImportCounts& counts, const std::string& file) {
  return Counted(counts.bookmarks, "bookmark", "bookmarks") + " added and " +
         Counted(counts.visits, "visit", "visits") + " read from " + file;
}

std::optional<int> RunMemoryCommand(const std::vector<std::string>& arguments, const std::string& storeFolder,
                                    std::ostream& out, std::ostream& error) {
  // Any other first argument returns nothing, and the reader starts normally.
  if (arguments.empty() || (arguments[0] != kExport && arguments[0] != kImport)) return std::nullopt;
  // "--export-memory a b" or an empty file name gets the usage line and status 2.
  if (arguments.size() != 2 || arguments[1].empty()) {
    error << "vellumar: " << arguments[0] << " takes one file: vellumar " << arguments[0] << " FILE\n";
    return 2;
  }
  const bool exporting = arguments[0] == kExport;
  const std::string& file = arguments[1];
  OpenedStore opened = OpenStore(storeFolder);
  // The store's message is written out, but the command still runs on the store that was opened.
  if (!opened.message.empty()) error << "vellumar: " << opened.message << "\n";
  try {
    if (exporting) {
      ExportMemory(*opened.store, file);
      out << "Bookmarks and history written to " << file << "\n";
    } else {
      const ImportCounts counts = ImportMemory(*opened.store, file);
      out << ImportSummary(counts, file) << "\n";
    }
    return 0;
  } catch (const std::exception& failure) {
    error << "vellumar: " << failure.what() << "\n";
    return 2;
  }
}

}  // namespace vellumar
