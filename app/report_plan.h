#ifndef XML2GDT_APP_REPORT_PLAN_H_
#define XML2GDT_APP_REPORT_PLAN_H_

#include <string>

#include "app/config.h"
#include "app/handoff.h"
#include "app/record.h"

/// How preparing a conversion's report ended.
enum class ReportPreparation {
  kNone,             // no report folder is set
  kReady,            // the report is made, ready for the hand-off
  kPathNotWritable,  // the record's character set cannot hold its path
  kNotRendered,      // its PDF could not be made
};

/// Prepares the report of the examination `input` (from the export named
/// `exportName`) with the report settings of `settings`: `file` gets the
/// PDF, made now, the names it may take in the report folder, and the
/// record that references it under each, which reads `input` (it must live
/// as long as `file`). On kPathNotWritable `path` is the path the record
/// would state, in UTF-8.
ReportPreparation prepareReport(const ConverterSettings& settings, const RecordInput& input,
                                const std::string& exportName, ReportFile* file, std::string* path);

/// The lines that reference the report named `name` of the examination
/// `input`, in the record's character set (its path as far as that set can
/// hold it).
FileReference reportReferenceFor(const RecordInput& input, const std::string& name);

/// The name of the report of the examination `input`, at the `attempt`-th
/// try.
std::string reportNameOf(const RecordInput& input, int attempt);

/// The path the record states for the report named `name` (UTF-8, into
/// `utf8`), written in the character set of the lines that reference it
/// (`named` and the request read as `request`); none when that set cannot
/// hold it.
std::optional<std::string> reportPathInRecordOf(const NamedSettings& named,
                                                const RequestReading& request,
                                                const std::string& name, std::string* utf8);

#endif  // XML2GDT_APP_REPORT_PLAN_H_
