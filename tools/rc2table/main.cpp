// rc2table <input.rc> <output.cpp>: the string tables and dialog templates of a resource script as C++.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "rc_parser.h"
#include "table_writer.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: rc2table <input.rc> <output.cpp>\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "rc2table: cannot read %s\n", argv[1]);
    return 1;
  }
  std::stringstream source;
  source << in.rdbuf();
  rc::ResourceFile file;
  std::string error;
  if (!rc::ParseResourceFile(argv[1], source.str(), file, error)) {
    std::fprintf(stderr, "rc2table: %s\n", error.c_str());
    return 1;
  }
  std::string name = argv[1];
  std::size_t cut = name.rfind('/');
  std::string text = rc::WriteResourceTable(file, cut == std::string::npos ? name : name.substr(cut + 1));
  // Written beside and renamed, so a failed run leaves no half file for the build to compile.
  std::string temp = std::string(argv[2]) + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary);
    out << text;
    if (!out) {
      std::fprintf(stderr, "rc2table: cannot write %s\n", temp.c_str());
      return 1;
    }
  }
  if (std::rename(temp.c_str(), argv[2]) != 0) {
    std::fprintf(stderr, "rc2table: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
