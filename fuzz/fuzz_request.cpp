// Arbitrary bytes as a request file, read in memory.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_check.h"
#include "gdt/request.h"
#include "platform/text.h"

namespace {

bool isCollectedField(const std::string& field) {
  return field == "9218" || field == "3000" || field == "3101" || field == "3102" ||
         field == "3103" || field == "3105" || field == "3110";
}

/// `text` with a CR put before every LF that has none: the same request with
/// CR LF line ends instead of bare LF ones.
std::string withCrLf(const std::string& text) {
  std::string converted;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) converted += '\r';
    converted += text[i];
  }
  return converted;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const GdtRequest request = parseRequest(splitTextLines(text));
  FUZZ_CHECK(request.hasPatientNumber == !request.patientNumber.empty());

  // Each collected line: at least length digits and field identifier, one of
  // the seven collected fields, ending in CR LF with no other LF in it. The
  // last 3000 line carries the patient number.
  const std::string lines = request.patientLines;
  std::string lastPatientNumber;
  size_t start = 0;
  while (start < lines.size()) {
    const size_t lf = lines.find('\n', start);
    FUZZ_CHECK(lf != std::string::npos);
    const std::string line = lines.substr(start, lf + 1 - start);
    FUZZ_CHECK(line.size() >= 7 + 2);
    FUZZ_CHECK(line[line.size() - 2] == '\r');
    const std::string field = line.substr(3, 4);
    FUZZ_CHECK(isCollectedField(field));
    if (field == "3000") lastPatientNumber = line.substr(7, line.size() - 9);
    start = lf + 1;
  }
  FUZZ_CHECK(lastPatientNumber == request.patientNumber);

  // CR LF and bare LF line ends read alike.
  const GdtRequest crLf = parseRequest(splitTextLines(withCrLf(text)));
  FUZZ_CHECK(crLf.hasPatientNumber == request.hasPatientNumber);
  FUZZ_CHECK(crLf.patientLines == request.patientLines);
  FUZZ_CHECK(crLf.patientNumber == request.patientNumber);
  FUZZ_CHECK(crLf.lastName == request.lastName);
  FUZZ_CHECK(crLf.firstName == request.firstName);
  FUZZ_CHECK(crLf.gdtVersion == request.gdtVersion);
  return 0;
}
