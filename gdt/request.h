#ifndef XML2GDT_GDT_REQUEST_H_
#define XML2GDT_GDT_REQUEST_H_

#include <optional>
#include <string>
#include <vector>

/// The patient header of the practice system's request file.
struct GdtRequest {
  std::string gdtVersion;     // the last 9218 content
  std::string patientNumber;  // the last 3000 content
  std::string lastName;       // the last 3101 content
  std::string firstName;      // the last 3102 content
  std::string birthDate;      // the last 3103 content (DDMMYYYY as the request writes it)
  /// The 9218, 3000, 3101, 3102, 3103, 3105 and 3110 lines in file order,
  /// each as read followed by CR LF.
  std::string patientLines;
  /// Whether a non-empty patient number was read.
  bool hasPatientNumber = false;
  /// The routing and coding lines, from any request line: the last content
  /// of each; unset when the request has no such line.
  std::optional<std::string> receiverId;    // 8315
  std::optional<std::string> senderId;      // 8316
  std::optional<std::string> characterSet;  // 9206
  bool hasGdtVersion = false;               // a 9218 line was read
};

/// The request that the lines of a request file (line ends removed) make.
GdtRequest parseRequest(const std::vector<std::string>& lines);

#endif  // XML2GDT_GDT_REQUEST_H_
