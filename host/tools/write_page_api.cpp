// Build step: writes the page API script with the host's page operations
// filled in from the application's one table of them, so the script's list of
// methods can never name an operation the host does not have.
//
// Usage: write_page_api <page_api.js> <out.js>

#include "app/application.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: write_page_api <page_api.js> <out.js>\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "write_page_api: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::string script((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string placeholder = "__DASOMPAN_PAGE_OPERATIONS__";
  const std::size_t at = script.find(placeholder);
  if (at == std::string::npos || script.find(placeholder, at + 1) != std::string::npos) {
    std::cerr << "write_page_api: " << argv[1] << " must hold " << placeholder << " exactly once\n";
    return 1;
  }
  script.replace(at, placeholder.size(), dasompan::app::page_api_operations().dump());
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out << script;
  out.close();
  if (!out) {
    std::cerr << "write_page_api: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
