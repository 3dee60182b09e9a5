#pragma once
// An imported page's HTML in the database's conventions: the body only; links to other entries as
// "N.htm", links to entries that are not imported as plain text, web links kept; pictures as
// "N.jpg"; scripts, frames, embedded objects, event handlers and links of other schemes dropped.
// A small tolerant scanner, not a full HTML parser: whatever the bytes, it ends, and every tag it
// writes is one it rebuilt itself. Text between tags is kept byte for byte.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vellumar::import {

struct RewrittenPicture {
  std::uint32_t number = 0;
  int width = 0;
  int height = 0;
};

struct RewriteHooks {
  // The article number of an entry path (resolved against the page's own path), or none.
  std::function<std::optional<std::uint32_t>(std::string_view path)> article;
  // The image number of a picture's entry path, converted on first use, or none.
  std::function<std::optional<RewrittenPicture>(std::string_view path)> picture;
};

struct RewriteResult {
  std::string body;
  bool hasHeading = false;     // an <h1> of its own
  std::size_t links = 0;       // to imported articles
  std::size_t plainLinks = 0;  // to entries that are not there, now plain text
  std::size_t pictures = 0;
  std::size_t droppedPictures = 0;
};

// `path` is the page's own entry path, which relative links are resolved against.
RewriteResult RewriteHtml(std::string_view html, std::string_view path, const RewriteHooks& hooks);

// The entry path that `reference` names from the page at `base`: query and fragment dropped,
// percent-escapes decoded, "." and ".." applied. Nothing for a reference with a scheme, one that
// leaves the root, or one holding a NUL.
std::optional<std::string> ResolveEntryPath(std::string_view base, std::string_view reference);

// True for http, https, ftp and mailto references, which stay as they are.
bool IsWebLink(std::string_view reference);

// A style sheet made safe to store: no @import, no url() (it would reach outside the database),
// no expression(); the rest kept.
std::string SafeStyleSheet(std::string_view css);

}  // namespace vellumar::import
