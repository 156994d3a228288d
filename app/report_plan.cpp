#include "app/report_plan.h"

#include "app/options.h"
#include "report/content.h"
#include "report/pdf.h"

namespace {

/// The path the record states for the report named `name`, written in the
/// character set of the lines that reference it; none when it cannot be.
std::optional<std::string> pathInRecord(const NamedSettings& named, const GdtRequest& request,
                                        bool requestRead, const std::string& name,
                                        std::string* utf8) {
  *utf8 = reportPathInRecord(named.reportFolderInRecord, recordedReportFolder(named.reportFolder),
                             name);
  return pathInCharacterSet(*utf8, fileReferenceCharacterSet(named, request, requestRead));
}

}  // namespace

FileReference reportReferenceFor(const RecordInput& input, const std::string& name) {
  std::string utf8;
  const std::optional<std::string> path =
      pathInRecord(input.named, input.request, input.requestRead, name, &utf8);
  return reportReference(name, input.named.reportLanguage, path.value_or(utf8));
}

std::string reportNameOf(const GdtRequest& request, const FileTime& xmlLastWrite, int attempt) {
  return reportFileName(request.patientNumber,
                        examinationTimeOf(xmlLastWrite).value_or(LocalTime()), attempt);
}

std::optional<std::string> reportPathInRecordOf(const NamedSettings& named,
                                                const RequestReading& request,
                                                const std::string& name, std::string* utf8) {
  return pathInRecord(named, request.request, wasRead(request), name, utf8);
}

ReportPreparation prepareReport(const ConverterSettings& settings, const RecordInput& input,
                                const std::string& exportName, ReportFile* file,
                                std::string* path) {
  const NamedSettings& named = settings.named;
  if (named.reportFolder.empty()) return ReportPreparation::kNone;
  const std::string patient = input.request.patientNumber;
  const LocalTime examined = input.examined.value_or(LocalTime());
  auto nameOf = [patient, examined](int attempt) {
    return reportFileName(patient, examined, attempt);
  };
  // Every name differs only in its digits and its suffix: if the first can
  // be written in the record's character set, each can.
  if (!pathInRecord(named, input.request, input.requestRead, nameOf(1), path))
    return ReportPreparation::kPathNotWritable;
  ReportInput report;
  report.language = named.reportLanguage;
  report.request = input.request;
  report.requestSet = requestCharacterSet(named, input.request).set;
  report.conversion = input.readings->utf8();
  report.examined = input.examined;
  report.exportName = exportName;
  report.version = programVersion();
  localTimeOf(currentTime(), &report.made);
  if (!renderReportPdf(reportContentOf(report), &file->bytes))
    return ReportPreparation::kNotRendered;
  file->folder = named.reportFolder;
  file->nameOf = nameOf;
  file->recordFor = [&input](const std::string& name) {
    RecordInput referencing = input;
    referencing.file = reportReferenceFor(input, name);
    return buildRecord(referencing);
  };
  return ReportPreparation::kReady;
}
