// The shell's address codec and policy on arbitrary text: percent-decoding and its round trips, file
// addresses to paths and back, the comparable spelling of a path, the page's forms report (which a
// database page's script can shape), the full-text request of a page link, and which addresses may
// leave the view. Each must hold its contract whatever the bytes.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "app/shell/address.h"
#include "app/shell/address_policy.h"
#include "app/shell/fulltext_address.h"
#include "fuzz/fuzz_support.h"
#include "pages/text_rules.h"

namespace {

using vellumar::fuzz::Fail;

bool StartsWith(const std::string& text, std::string_view prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

void CheckCodec(const std::string& text) {
  if (vellumar::PercentDecode(text).size() > text.size()) Fail("percent-decoding grew the text");
  if (vellumar::PercentDecode(vellumar::PercentEncode(text)) != text) Fail("percent round trip");
  // Every '?' and '#' of the path is encoded, so none of it is taken for a query or fragment.
  if (vellumar::LocalPathFromUrl(vellumar::FileUrlFromPath("/" + text)) != "/" + text)
    Fail("path to file address and back");
  if (vellumar::LocalPathFromUrl(text).size() > text.size()) Fail("a decoded address grew");

  const std::string comparable = vellumar::ComparablePath(text);
  if (comparable.find('\\') != std::string::npos) Fail("a backslash left in a comparable path");
  if (comparable.size() != text.size() && comparable.size() + 1 != text.size())
    Fail("a comparable path lost more than a slash");
}

void CheckFormsReport(const std::string& text) {
  vellumar::DocumentForms forms;
  try {
    forms = vellumar::ParseFormsReport(text);
  } catch (const std::runtime_error&) {
    return;
  }
  std::size_t lines = 0;
  for (const char c : text) lines += c == '\n';
  if (forms.forms.size() != lines) Fail("one form per line after the count");
  std::size_t bytes = 0;
  for (const auto& form : forms.forms)
    for (const auto& control : form) bytes += control.name.size() + control.value.size();
  if (bytes > text.size()) Fail("forms report decoded to more than it held");
}

void CheckFullTextAddress(const std::string& text) {
  const auto request = vellumar::ParseFullTextAddress(text);
  if (!request) return;
  if (text.find('?') == std::string::npos) Fail("a request without a query");
  if (request->start < 0 || request->start > vellumar::kMaxFullTextStart) Fail("start out of range");
  if (request->query.size() > text.size()) Fail("the query grew");
}

void CheckPolicy(const std::string& text) {
  const std::string lower = vellumar::LowerCase(text);
  if (vellumar::MayHandToDesktop(text) &&
      !(StartsWith(lower, "http:") || StartsWith(lower, "https:") || StartsWith(lower, "mailto:")))
    Fail("handed to the desktop: " + text);
  if (vellumar::MayNavigateInView(text, vellumar::NavigationCause::Other) && !StartsWith(lower, "file:") &&
      lower != "about:blank")
    Fail("navigated without a click: " + text);
  for (const auto cause : {vellumar::NavigationCause::Click, vellumar::NavigationCause::Redirect}) {
    if (vellumar::MayNavigateInView(text, cause) && !StartsWith(lower, "file:") && lower != "about:blank" &&
        !StartsWith(lower, "http:") && !StartsWith(lower, "https:"))
      Fail("navigated to a scheme other than the web's: " + text);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  CheckCodec(text);
  CheckFormsReport(text);
  CheckFullTextAddress(text);
  CheckPolicy(text);
  return 0;
}
