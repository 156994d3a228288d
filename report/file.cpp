#include "report/file.h"

#include <cstdio>

#include "platform/paths.h"

namespace {

bool isNameByte(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

/// The most bytes of the patient number a report's name keeps: a file name
/// may not be longer than 255 bytes, and no practice numbers its patients
/// with more.
const size_t kMaxPatientPart = 64;

/// The patient part of a report's name.
std::string patientPart(const std::string& patientNumber) {
  std::string part = patientNumber.empty() ? "unknown" : patientNumber.substr(0, kMaxPatientPart);
  for (char& c : part) {
    if (!isNameByte(c)) c = '_';
  }
  return part;
}

/// Whether `folder` starts with a drive: a letter and ':'.
bool namesDrive(const std::string& folder) {
  return folder.size() >= 2 && folder[1] == ':' &&
         ((folder[0] >= 'A' && folder[0] <= 'Z') || (folder[0] >= 'a' && folder[0] <= 'z'));
}

/// The byte count of the UTF-8 sequence that `lead` starts, counting an
/// invalid lead byte as one.
size_t sequenceLength(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

}  // namespace

std::string reportFileName(const std::string& patientNumber, const LocalTime& examined,
                           int attempt) {
  std::string name = patientPart(patientNumber);
  char stamp[48];
  std::snprintf(stamp, sizeof(stamp), "_%04d%02d%02d_%02d%02d%02d", examined.year, examined.month,
                examined.day, examined.hour, examined.minute, examined.second);
  name += stamp;
  if (attempt >= 2) name += "_" + std::to_string(attempt);
  return name + ".pdf";
}

std::string reportNameWithoutPatient(const std::string& name, const std::string& patientNumber) {
  // The patient part keeps one byte per byte of the number; then a '_'.
  const size_t patient = patientPart(patientNumber).size();
  return name.size() > patient + 1 ? name.substr(patient + 1) : name;
}

std::string reportPathInRecord(const std::string& folderInRecord, const std::string& reportFolder,
                               const std::string& fileName) {
  const std::string& folder = folderInRecord.empty() ? reportFolder : folderInRecord;
  const bool backslash = namesDrive(folder) || folder.find('\\') != std::string::npos;
  if (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) return folder + fileName;
  return folder + (backslash ? '\\' : '/') + fileName;
}

std::string recordedReportFolder(const std::string& reportFolder) {
  return isRelativePath(reportFolder) ? absolutePathOf(reportFolder) : reportFolder;
}

std::optional<std::string> pathInCharacterSet(const std::string& path, CharacterSet set) {
  std::string written;
  for (size_t pos = 0; pos < path.size();) {
    std::string character = path.substr(pos, sequenceLength(static_cast<unsigned char>(path[pos])));
    pos += character.size();
    if (set == CharacterSet::SevenBit && character == "\\") character = "/";
    // Each character alone: '?' for one the set lacks tells it from a '?'.
    const std::string code = transcode(character, SourceEncoding::Utf8, set);
    if (code.size() != 1 || (code == "?" && character != "?")) return std::nullopt;
    written += code;
  }
  return written;
}

FileReference reportReference(const std::string& fileName, ReportLanguage language,
                              const std::string& pathInRecord) {
  const std::string suffix = ".pdf";
  std::string id = fileName;
  if (id.size() >= suffix.size() &&
      id.compare(id.size() - suffix.size(), suffix.size(), suffix) == 0)
    id.resize(id.size() - suffix.size());
  const char* description =
      language == ReportLanguage::kEnglish ? "Examination report" : "Untersuchungsbericht";
  return {id, "PDF", description, pathInRecord};
}
