#ifndef XML2GDT_REPORT_FILE_H_
#define XML2GDT_REPORT_FILE_H_

#include <optional>
#include <string>

#include "gdt/charset.h"
#include "gdt/record.h"
#include "platform/clock.h"

/// The language of the report's labels (`report language = de | en`).
enum class ReportLanguage { kGerman, kEnglish };

/// The name of the report of the examination at `examined` for the patient
/// number `patientNumber` (as the request writes it, one byte a character):
/// "<patient number>_<yyyymmdd>_<hhmmss>.pdf", each byte of the number other
/// than an ASCII letter, digit or '-' made '_', "unknown" for an empty
/// number, the number cut to 64 bytes; the `attempt`-th name tried (from 1)
/// adds "_<attempt>" before
/// ".pdf" from the second on.
std::string reportFileName(const std::string& patientNumber, const LocalTime& examined,
                           int attempt);

/// The report's file name `name` (of the patient number `patientNumber`)
/// without its patient-number part, as the run log keeps it:
/// "<yyyymmdd>_<hhmmss>.pdf", with its "_<attempt>" if it has one.
std::string reportNameWithoutPatient(const std::string& name, const std::string& patientNumber);

/// The report's path as the practice system sees it: `folderInRecord` (the
/// `report folder in record` setting) when not empty, else `reportFolder`
/// (the report folder as written, made absolute), joined with `fileName` by
/// '\' when that folder names a drive ("C:") or holds a '\', else by '/';
/// none added after a folder that ends in either.
std::string reportPathInRecord(const std::string& folderInRecord, const std::string& reportFolder,
                               const std::string& fileName);

/// The report folder as the record names it when `report folder in record`
/// is not set: `reportFolder` as written in config.txt, made absolute when it
/// is relative (an absolute one stays as written).
std::string recordedReportFolder(const std::string& reportFolder);

/// The UTF-8 `path` written in the character set `set`; for the 7-bit set,
/// which has no '\', every '\' becomes '/'. None when a character of the
/// path is not in the set (or the path is no valid UTF-8).
std::optional<std::string> pathInCharacterSet(const std::string& path, CharacterSet set);

/// The four lines that reference the report `fileName` at `pathInRecord`
/// (already in the record's character set): its name without ".pdf", "PDF",
/// "Untersuchungsbericht" or "Examination report", and the path.
FileReference reportReference(const std::string& fileName, ReportLanguage language,
                              const std::string& pathInRecord);

#endif  // XML2GDT_REPORT_FILE_H_
