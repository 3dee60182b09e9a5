#pragma once
// The shell's address codec: how a local path becomes the address the browser control loads, how an
// address the control reports becomes a local path again, and how the report of the shown document's
// forms is read. All of it is plain text work, testable without a display.
#include <string>
#include <string_view>

#include "pages/address_query.h"  // PercentDecode
#include "pages/browser.h"
#include "pages/html_escape.h"  // PercentEncode

namespace vellumar {

// "file://" + `path` with every byte outside the unreserved set and '/' percent-encoded.
std::string FileUrlFromPath(const std::string& path);

// Turns a file: URL into its local path (percent-decoded); any other address is returned unchanged.
// The query and fragment are kept undecoded.
std::string LocalPathFromUrl(const std::string& url);

// `path` in one spelling for comparing: every backslash a slash, and the leading slash of a file
// address's drive path ("/C:/dir", as a view reports file:///C:/dir) dropped. Views on Windows
// report with slashes the paths that the reader wrote with backslashes.
std::string ComparablePath(std::string_view path);

// The script that reports the shown document's forms in the shape ParseFormsReport reads.
extern const char* const kReadFormsScript;

// Parses what the form-reading script returns: the number of FORM elements on the first line, then
// one line per form of '&'-separated name=value pairs, both percent-encoded (UTF-8). Throws
// std::runtime_error "The document's forms could not be read" for any other shape.
DocumentForms ParseFormsReport(const std::string& report);

}  // namespace vellumar
