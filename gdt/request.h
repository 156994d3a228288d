#ifndef XML2GDT_GDT_REQUEST_H_
#define XML2GDT_GDT_REQUEST_H_

#include <string>

/// The patient header of the practice system's request file.
class GdtRequest {
 public:
  /// Reads the request file; true when a non-empty patient number was read.
  bool loadRequestFile(const std::string& path);

  /// Takes the request from its bytes, as `loadRequestFile` does from a file.
  bool loadRequestText(const std::string& text);

  /// The collected patient lines, in file order, each ending in CR LF.
  std::string getPatientLines() const { return patientLines; }

  std::string gdtVersion;
  std::string patientNumber;
  std::string lastName;
  std::string firstName;
  std::string patientLines;
  bool loaded = false;
};

#endif  // XML2GDT_GDT_REQUEST_H_
