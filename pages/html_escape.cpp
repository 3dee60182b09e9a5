/*
 * Escapes text for HTML and encodes it for addresses, one byte at a time with no regard to UTF-8
 * sequences. A multibyte character passes through EscapeHtml unchanged and becomes several %XX
 * groups in PercentEncode. EscapeText escapes first and filters control bytes afterwards; the
 * entities carry no control bytes, so this order gives the same result as the reverse.
 */
#include "pages/html_escape.h"

namespace vellumar {

std::string EscapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

namespace {

// Appends `c` unless it is a control byte; tab, CR and LF become a space.
void AppendUnlessControl(std::string& out, char c) {
  // Tested unsigned, so bytes 0x80 and above, such as UTF-8 sequences, count as printable and are
  // kept.
  const auto byte = static_cast<unsigned char>(c);
  if (c == '\t' || c == '\r' || c == '\n')
    out += ' ';
  else if (byte >= 0x20 && byte != 0x7F)
    out += c;
}

}  // namespace

std::string EscapeText(std::string_view text) {
  std::string out;
  for (const char c : EscapeHtml(text)) AppendUnlessControl(out, c);
  return out;
}

std::string WithoutControlBytes(std::string_view html) {
  std::string out;
  out.reserve(html.size());
  for (const char c : html) AppendUnlessControl(out, c);
  return out;
}

std::string PercentEncode(std::string_view text, std::string_view keep) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                       (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                       byte == '~' || keep.find(c) != std::string_view::npos;
    if (plain) {
      encoded += c;
    } else {
      encoded += '%';
      // High nibble, then low: a space (0x20) gives "%20".
      encoded += kHex[byte >> 4];
      encoded += kHex[byte & 15];
    }
  }
  return encoded;
}

}  // namespace vellumar
