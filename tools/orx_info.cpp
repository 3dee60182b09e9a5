/*
 * Runs the info command. It opens the single database given and prints its header values followed
 * by its block positions, one "Name: value" line each in a fixed order, then returns 0. A wrong
 * argument count returns 2 after a usage message, and so does a database that fails to open, in
 * which case OpenDatabase has already written the error.
 */
#include <ostream>
#include <utility>

#include "tools/orx_commands.h"
#include "tools/orx_util.h"

namespace vellumar::orx {

int RunInfo(const Args& args, std::ostream& out, std::ostream& err) {
  if (args.size() != 1) return UsageError("info", "expects one argument", err);
  Database database;
  if (!OpenDatabase("info", args[0], database, err)) return 2;
  const Header& h = database.header();
  const BlockPositions& p = database.positions();
  // The order of this table is the output order: eight header fields, then six block positions.
  const std::pair<const char*, std::uint32_t> lines[] = {
      {"KeywordCount", h.KeywordCount},
      {"ArticleCount", h.ArticleCount},
      {"ImageCount", h.ImageCount},
      {"PostingsSize", h.PostingsSize},
      {"ArticleDataSize", h.ArticleDataSize},
      {"HeaderValue6", h.HeaderValue6},
      {"TitlesSize", h.TitlesSize},
      {"KeywordsSize", h.KeywordsSize},
      {"PostingsOffset", p.PostingsOffset},
      {"PostingIndexOffset", p.PostingIndexOffset},
      {"ArticleIndexOffset", p.ArticleIndexOffset},
      {"ImageIndexOffset", p.ImageIndexOffset},
      {"ArticleDataOffset", p.ArticleDataOffset},
      {"ImageDataOffset", p.ImageDataOffset},
  };
  for (const auto& [name, value] : lines) out << name << ": " << value << "\n";
  return 0;
}

}  // namespace vellumar::orx
