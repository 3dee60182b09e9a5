/*
 * Implements `orx extract` and `orx image`, which write an article's decoded page or an image's
 * stored bytes to a named file or to out. Both parse their arguments, open the database, and
 * create any target file through CreateTarget before reading data. Problems with the content
 * itself return 1, argument and file errors 2.
 */
#include <memory>
#include <new>
#include <ostream>

#include "tools/orx_commands.h"
#include "tools/orx_util.h"

namespace vellumar::orx {
namespace {

// The target is created before anything is decoded, so it exists whatever the decode gives.
std::unique_ptr<Stream> CreateTarget(const std::string& command, const std::string& path, std::ostream& err) {
  try {
    // A FileError becomes a message and null, which callers turn into exit code 2.
    return std::make_unique<FileStream>(path, OpenMode::Create);
  } catch (const FileError& e) {
    err << "orx " << command << ": " << e.what() << "\n";
    return nullptr;
  }
}

// Decodes into `target`; an allocation the stream's header asks for and the machine refuses is a
// failed decode.
bool Extract(Database& database, std::int32_t article, Stream& target, std::string& reason) {
  try {
    return database.ExtractArticle(article, target).complete;
  } catch (const std::bad_alloc&) {
    reason = "the decoder's memory cannot be allocated";
    return false;
  }
}

}  // namespace

int RunExtract(const Args& options, std::ostream& out, std::ostream& err) {
  Args args = options;
  const auto limit = TakePageSizeLimit("extract", args, err);
  if (!limit) return 2;
  if (args.size() < 2 || args.size() > 3) return UsageError("extract", "expects two or three arguments", err);
  const auto number = ParseEntryNumber("extract", args[1], err);
  if (!number) return 2;
  Database database;
  if (!OpenDatabase("extract", args[0], database, err)) return 2;
  database.SetPageSizeLimit(*limit);

  // The default reason, replaced by Extract on an allocation failure or below when the limit was
  // hit.
  std::string reason = "the stream is empty, refused or corrupt";
  bool decoded = false;
  std::int64_t written = 0;
  if (args.size() == 3) {
    auto target = CreateTarget("extract", args[2], err);
    if (!target) return 2;
    decoded = Extract(database, *number, *target, reason);
    // Read after decoding, so the message reports how much partial output was written.
    written = target->Size();
  } else {
    OstreamStream target(out);
    decoded = Extract(database, *number, target, reason);
    out.flush();
    written = target.Size();
  }
  // Output that stopped exactly at the limit is blamed on the limit: with a limit of 1048576,
  // 1048576 bytes written gives this reason.
  if (!decoded && static_cast<std::uint64_t>(written) == *limit)
    reason = "it reaches the page size limit of " + std::to_string(*limit) + " bytes; --limit sets another";
  if (!decoded) {
    err << "orx extract: article " << *number << " of \"" << args[0] << "\" does not decode (" << reason
        << "); " << written << " bytes written\n";
    return 1;
  }
  return 0;
}

int RunImage(const Args& args, std::ostream& out, std::ostream& err) {
  if (args.size() < 2 || args.size() > 3) return UsageError("image", "expects two or three arguments", err);
  const auto number = ParseEntryNumber("image", args[1], err);
  if (!number) return 2;
  Database database;
  if (!OpenDatabase("image", args[0], database, err)) return 2;

  const Extent extent = database.ImageExtent(*number);
  // An empty image creates no file and writes nothing.
  if (extent.size == 0) {
    err << "orx image: image " << *number << " of \"" << args[0] << "\" is empty\n";
    return 1;
  }
  const std::string bytes = database.ReadBytes(extent);
  if (args.size() == 3) {
    auto target = CreateTarget("image", args[2], err);
    if (!target) return 2;
    target->Write(bytes.data(), bytes.size());  // a short write throws, naming the file
  } else {
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
  }
  // The bytes read are written before this test, so a short read leaves the part the file holds in
  // the target and still exits with 1.
  if (static_cast<std::int64_t>(bytes.size()) < extent.size) {
    err << "orx image: image " << *number << " of \"" << args[0] << "\" claims " << extent.size
        << " bytes, the file holds " << bytes.size() << " of them\n";
    return 1;
  }
  return 0;
}

}  // namespace vellumar::orx
