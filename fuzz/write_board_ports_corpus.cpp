// Writes the port-stream fuzz target's starting inputs into a folder, one file each:
//   board_ports_corpus fuzz/corpus/board_ports
#include <cstdio>
#include <fstream>
#include <iostream>

#include "fuzz/board_ports_corpus.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: board_ports_corpus FOLDER\n";
    return 2;
  }
  for (const auto& input : orvane::fuzz::boardPortsCorpus()) {
    const std::string path = std::string(argv[1]) + "/" + input.name;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(input.bytes.data()),
              static_cast<std::streamsize>(input.bytes.size()));
    if (!out.flush()) {
      std::cerr << "board_ports_corpus: cannot write " << path << "\n";
      return 1;
    }
  }
  return 0;
}
