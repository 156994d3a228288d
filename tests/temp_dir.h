#ifndef XML2GDT_TESTS_TEMP_DIR_H_
#define XML2GDT_TESTS_TEMP_DIR_H_

#include <string>

/// A fresh directory under the system's temporary directory, removed with
/// everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  /// The directory's path, without a separator at its end.
  const std::string& path() const { return path_; }
  /// Writes `bytes` to the file `name` in the directory; returns its path.
  std::string write(const std::string& name, const std::string& bytes) const;

 private:
  std::string path_;
};

/// The whole content of the file at `path`; empty when it cannot be read.
std::string readWhole(const std::string& path);

#endif  // XML2GDT_TESTS_TEMP_DIR_H_
