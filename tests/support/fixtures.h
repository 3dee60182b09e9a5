#pragma once
// Small fixture databases, built by the project's own writer in test set-up.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "database/database.h"
#include "database/database_writer.h"

namespace vellumar::test {

// A readable description of a database; Content() turns it into the writer's input.
struct Fixture {
  std::string styleSheet = "body { color: black; }\n";
  std::map<int, std::string> articles;     // article number -> HTML (LZMA-encoded on build)
  std::map<int, std::string> rawArticles;  // article number -> stored bytes as they are
  std::map<int, std::string> images;       // image number -> bytes
  std::map<int, std::string> titles;       // article number -> title
  std::vector<std::pair<std::string, std::vector<std::uint16_t>>> keywords;  // in list order
  LzmaOptions lzma;

  DatabaseContent Content() const;
  std::string Bytes() const { return BuildDatabase(Content()); }
};

// A small encyclopedia: style sheet, articles 1..3 (article 2 names images 1 and 2), the two index
// articles 2537 and 2670, titles for all of them and a few keywords.
Fixture SmallEncyclopedia();

// A database over a file's bytes in memory, without touching the disk.
inline Database InMemory(std::string bytes) {
  return Database(std::make_unique<MemoryStream>(std::move(bytes)));
}

// Writes the fixture's file to `path` and opens it the way the reader does.
Database OpenOnDisk(const std::string& path, const Fixture& fixture);

// A JPEG-looking byte string that is different for every n.
std::string FakeJpeg(int n);

}  // namespace vellumar::test
