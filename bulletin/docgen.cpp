// bulletin_docgen: the build step that turns the guide source into the C++
// file holding its text block, line table, counts and title.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "bulletin/docbuild.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: bulletin_docgen SOURCE.txt OUTPUT.cpp\n";
    return 2;
  }
  const std::string source_path = argv[1];
  const std::string output_path = argv[2];

  std::ifstream in(source_path, std::ios::binary);
  if (!in) {
    std::cerr << "bulletin_docgen: cannot read " << source_path << "\n";
    return 1;
  }
  std::ostringstream source;
  source << in.rdbuf();

  bulletin::BuiltDocument doc = bulletin::build_document(source.str());
  if (!doc.ok) {
    std::cerr << "bulletin_docgen: " << source_path << ": " << doc.error << "\n";
    return 1;
  }

  // Written beside the target and renamed, so a failed build never leaves
  // half a file that a later build would take as up to date.
  const std::string temp_path = output_path + ".tmp";
  {
    std::ofstream out(temp_path, std::ios::binary | std::ios::trunc);
    out << bulletin::document_source_code(doc, "the guide source");
    if (!out.flush()) {
      std::cerr << "bulletin_docgen: cannot write " << temp_path << "\n";
      return 1;
    }
  }
  if (std::rename(temp_path.c_str(), output_path.c_str()) != 0) {
    std::cerr << "bulletin_docgen: cannot create " << output_path << "\n";
    std::remove(temp_path.c_str());
    return 1;
  }
  return 0;
}
