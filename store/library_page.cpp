/*
 * Renders library.htm from rows supplied by the caller: a count line, then one list item per known
 * database built by AppendRow, in the order given. Times go through the context's calendar
 * function and sizes through SizeText.
 */
#include "store/library_page.h"

#include <cstdio>

#include "pages/html_escape.h"
#include "pages/page_file.h"
#include "store/library_address.h"
#include "store/memory_pages.h"

namespace vellumar {

namespace {

// The same head as the other pages of the reader's memory.
constexpr std::string_view kPageHead =
    "<link rel=\"stylesheet\" href=\"orrindex.css\" type=\"text/css\"></head>"
    "<center><h2>Vellumar</h2></center><br><center>Library</center><hr>";

// Zero-pads to two digits, so WhenText reads YYYY-MM-DD HH:MM.
std::string TwoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

std::string WhenText(const CalendarTime& t) {
  return std::to_string(t.year) + "-" + TwoDigits(t.month) + "-" + TwoDigits(t.day) + " " +
         TwoDigits(t.hour) + ":" + TwoDigits(t.minute);
}

void AppendRow(std::string& body, const LibraryRow& row, const LibraryPageContext& context) {
  const KnownDatabase& known = row.known;
  // The open database is bold, never a link and never offered for forgetting. Another database
  // gets an open link only when its identity is well formed and its file exists. It gets a forget
  // link whenever its identity is well formed, even with the file missing.
  const bool current = known.database.identity == context.currentIdentity;
  const bool linkable = WellFormedIdentity(known.database.identity);
  // An empty title falls back to the database name.
  const std::string title = PageText(known.title.empty() ? known.database.name : known.title);
  body += "<li>";
  if (current) {
    body += "<b>" + title + "</b> (open now)";
  } else if (linkable && row.size) {
    body += "<a href=\"" + EscapeHtml(LibraryOpenAddress(known.database.identity)) + "\">" + title + "</a>";
  } else {
    body += title;
  }
  body += " &middot; ";
  body += row.size ? SizeText(*row.size) : std::string("file missing");
  body += " &middot; " + std::to_string(known.articles) + (known.articles == 1 ? " article" : " articles");
  body += " &middot; last used " + WhenText(context.calendar(known.lastUsed));
  body += "<br><small>" + (row.size ? std::string() : std::string("last seen at ")) +
          PageText(known.database.path) + "</small>";
  if (!current && linkable) {
    body += " &middot; <a href=\"" + EscapeHtml(LibraryForgetAddress(known.database.identity, context.key)) +
            "\">Forget</a>";
  }
  body += "</li>\r";
}

}  // namespace

// Below 1024 this is a plain count. Otherwise the value is divided by 1024 until under 1024 or at
// TiB, then printed with one decimal: 4608 gives 4.5 KiB, and 2^50 bytes stays at 1024.0 TiB.
std::string SizeText(std::int64_t bytes) {
  if (bytes < 1024) return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
  static constexpr const char* kUnits[] = {"KiB", "MiB", "GiB", "TiB"};
  double value = static_cast<double>(bytes) / 1024;
  std::size_t unit = 0;
  while (value >= 1024 && unit + 1 < std::size(kUnits)) {
    value /= 1024;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %s", value, kUnits[unit]);
  return text;
}

std::string LibraryPageText(const std::vector<LibraryRow>& rows, const LibraryPageContext& context) {
  std::string text;
  text.reserve(rows.size() * 400 + 1024);
  text += kPageOpening;
  text += kPageHead;
  // With no rows the page ends after the message, with no list.
  if (rows.empty()) {
    text += "<p>No databases yet. Press Ctrl+O to open one.</p>";
    return text;
  }
  text += "<p>" + std::to_string(rows.size()) + (rows.size() == 1 ? " database" : " databases") +
          ", the one used last first. Ctrl+O opens another.</p><ul>";
  for (const LibraryRow& row : rows) AppendRow(text, row, context);
  text += "</ul>";
  return text;
}

}  // namespace vellumar
