// An imported bookmarks-and-history file of arbitrary bytes: MemoryFromJson either refuses it with
// an ExchangeError or reads it; what it reads survives a round trip through MemoryToJson, and the
// pages made of it hold no markup from it. The same bytes as an address of those pages must parse.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "store/exchange.h"
#include "store/memory_pages.h"

using vellumar::fuzz::Fail;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const auto request = vellumar::ParseMemoryPageAddress(text)) {
    if (request->start > vellumar::kMaxHistoryStart) Fail("a start past its bound");
    if (request->filter.size() > text.size()) Fail("a filter longer than its address");
  }

  vellumar::MemoryContent content;
  try {
    content = vellumar::MemoryFromJson(text, "fuzz.json");
  } catch (const vellumar::ExchangeError&) {
    return 0;
  }
  if (vellumar::MemoryFromJson(vellumar::MemoryToJson(content), "again.json") != content) Fail("round trip");

  vellumar::EntrySlice slice;
  std::int64_t id = 1;
  for (const auto& list : {content.bookmarks, content.history})
    for (const auto& entry : list) slice.entries.push_back({id++, entry});
  slice.total = slice.entries.size();
  const vellumar::MemoryPageContext context{"db-1", "k",
                                            [](std::int64_t) { return vellumar::CalendarTime{}; }};
  for (const std::string& page :
       {vellumar::BookmarksPageText({}, slice, context), vellumar::HistoryPageText({}, slice, context)}) {
    // Every tag on the page is the program's own; none may come from a title, name or address.
    for (const std::string_view tag : {"<script", "<img", "<iframe", "<b>", "href=\"javascript"})
      if (page.find(tag) != std::string::npos) Fail("markup from the file");
    if (page.find('\0') != std::string::npos) Fail("a NUL in the page");
  }
  return 0;
}
