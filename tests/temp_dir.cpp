/*
 * Gives each TempDir object its own scratch directory and moves file bytes unchanged.
 */
#include "tests/temp_dir.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::random_device random;
  for (int attempt = 0; attempt < 1000; ++attempt) {
    fs::path candidate = fs::temp_directory_path() / ("xml2gdt-test-" + std::to_string(random()));
    std::error_code error;
    // False for an existing directory too, so a taken name draws another number.
    if (fs::create_directory(candidate, error)) {
      path_ = candidate.string();
      return;
    }
  }
}

TempDir::~TempDir() {
  std::error_code error;
  // With an error_code, filesystem errors do not throw from the destructor.
  fs::remove_all(path_, error);
}

std::string TempDir::write(const std::string& name, const std::string& bytes) const {
  std::string file = (fs::path(path_) / name).string();
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
  // Destroying out flushes and closes the file before the caller uses the path.
  return file;
}

std::string readWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}
