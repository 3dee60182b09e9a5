#include "pages/page_file.h"

#include "database/stream.h"

namespace vellumar {

void WritePageFile(const std::string& path, std::string_view text) {
  // A NUL ends the text, as it would end a C string handed to the list that holds the lines.
  if (const auto nul = text.find('\0'); nul != std::string_view::npos) text = text.substr(0, nul);

  std::string bytes;
  bytes.reserve(text.size() + text.size() / 32 + 2);
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t lineEnd = text.find_first_of("\r\n", i);
    if (lineEnd == std::string_view::npos) {
      bytes.append(text.substr(i));
      bytes.append("\r\n");
      break;
    }
    bytes.append(text.substr(i, lineEnd - i));
    bytes.append("\r\n");
    i = lineEnd + 1;
    if (text[lineEnd] == '\r' && i < text.size() && text[i] == '\n') ++i;
  }

  FileStream file(path, OpenMode::Create);
  file.Write(bytes.data(), bytes.size());
}

}  // namespace vellumar
