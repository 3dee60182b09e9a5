// Writes the small fixture encyclopedia to the file named by the first argument, for the GUI tests
// and the GUI benchmark, which run the real executable beside it.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "tests/fulltext/fulltext_fixture.h"
#include "tests/support/fixtures.h"

int main(int argc, char** argv) {
  if (argc != 2 && !(argc == 3 && std::string(argv[2]) == "fulltext")) {
    std::cerr << "usage: write_fixture <path of Orrindex.orx> [fulltext]\n";
    return 2;
  }
  const std::string bytes =
      (argc == 3 ? vellumar::test::FullTextGuiEncyclopedia() : vellumar::test::SmallEncyclopedia()).Bytes();
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    std::cerr << "cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
