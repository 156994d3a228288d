#include "app/run.h"

#include <tinyxml2.h>

#include <cstdio>
#include <new>

#include "app/archive.h"
#include "app/convert.h"
#include "app/newest_xml.h"
#include "app/reporter.h"
#include "app/result_record.h"
#include "app/run_log.h"
#include "app/settings.h"
#include "app/settle.h"
#include "app/text_file.h"
#include "gdt/charset.h"
#include "gdt/record.h"
#include "gdt/request.h"
#include "measure/xml_access.h"
#include "platform/console.h"
#include "platform/dir_scan.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace {

/// One conversion: its settings, what it found, and how far it got.
class Run {
 public:
  explicit Run(const std::vector<std::string>& args);

  /// Performs the conversion; returns the exit code.
  int perform();
  /// Ends a run whose memory ran out like one whose XML file cannot be
  /// loaded, taking back a result that was put in place.
  int endOutOfMemory();

 private:
  bool locateXml();
  bool readRequest(GdtRequest* request);
  bool loadXml(tinyxml2::XMLDocument* document);
  bool resultIsNoInput();
  bool handOver(const std::string& record);
  void deleteInputs(const std::string& record);
  bool takeAwayXml(const std::string& record);
  void logRun();

  /// Ends a run that cannot convert: the inputs stay, exit code -1.
  int endEarly();

  std::vector<std::string> args_;
  std::string programDir_;
  ConverterSettings settings_;
  Reporter reporter_;
  std::string xmlPath_;
  FileTime xmlLastWrite_;
  SourceEncoding xmlEncoding_ = SourceEncoding::Utf8;
  FileIdentity xmlIdentity_;
  FileIdentity requestIdentity_;
  bool requestRead_ = false;
  size_t recordBytes_ = 0;
  InputsLeft inputsLeft_ = InputsLeft::kKept;
  // The new result is in place and the XML file not yet deleted: the one
  // state in which a second run would convert the same export again.
  bool resultUnconfirmed_ = false;
};

Run::Run(const std::vector<std::string>& args)
    : args_(args),
      programDir_(programDirectory(args.empty() ? std::string() : args[0])),
      settings_(defaultSettings(programDir_)) {}

int Run::perform() {
  settleSettings(args_, programDir_, &settings_, &reporter_);
  if (!locateXml()) return endEarly();
  GdtRequest request;
  if (!readRequest(&request)) return endEarly();
  XmlDocument document;
  if (!loadXml(&document)) return endEarly();

  const Conversion conversion = convertDocument(document);
  reporter_.print("Detected model \"" + conversion.model + "\"\r\n" + conversion.report);
  const std::string record = resultRecordOf(settings_.named, request, requestRead_, conversion,
                                            xmlEncoding_, xmlLastWrite_);
  recordBytes_ = record.size();
  if (handOver(record)) deleteInputs(record);
  logRun();
  if (alwaysPauses(settings_.verbosity) || reporter_.errorSeen()) pauseConsole();
  std::fflush(stdout);
  return 0;
}

int Run::endOutOfMemory() {
  if (resultUnconfirmed_) removeFile(settings_.outputGdtPath);
  reporter_.fatal("- Error loading input XML file \"" + xmlPath_ + "\"\r\n");
  return endEarly();
}

bool Run::locateXml() {
  const NewestXml newest = findNewestXml(settings_.xmlDirectory);
  if (!found(newest)) {
    reporter_.fatal("- Error locating XML file at path \"" + settings_.xmlDirectory + "\"\r\n");
    return false;
  }
  xmlPath_ = newest.path;
  xmlLastWrite_ = newest.lastWrite;
  // The time text reads the time zone and locale files: only when shown.
  if (printsProgress(reporter_.level()))
    reporter_.progress("+ The newest XML file found: \"" + xmlPath_ +
                       "\", from: " + fileTimeText(newest.lastWrite) + "\r\n");
  reporter_.progress("+ Located newest XML file \"" + xmlPath_ + "\"\r\n");
  return true;
}

/// A missing request, or something that is no file at its path, is reported
/// and the run goes on without patient lines. A request that is there but
/// cannot be read ends the run: nobody knows whose examination it is.
bool Run::readRequest(GdtRequest* request) {
  const std::string& path = settings_.inputGdtPath;
  std::vector<std::string> lines;
  const ReadOutcome outcome = readTextLines(path, &lines, &requestIdentity_);
  if (outcome == ReadOutcome::kTooLarge || outcome == ReadOutcome::kFailed) {
    reporter_.fatal("- Error loading input GDT file \"" + path + "\"\r\n");
    return false;
  }
  requestRead_ = outcome == ReadOutcome::kRead;
  if (requestRead_) *request = parseRequest(lines);
  if (request->loaded)
    reporter_.progress("+ Loaded input GDT file \"" + path + "\"\r\n");
  else
    reporter_.error("- Error loading input GDT file \"" + path + "\"\r\n");
  return true;
}

bool Run::loadXml(tinyxml2::XMLDocument* document) {
  if (!loadDocument(xmlPath_, document, &xmlIdentity_, &xmlEncoding_)) {
    reporter_.fatal("- Error loading input XML file \"" + xmlPath_ + "\"\r\n");
    return false;
  }
  reporter_.progress("+ Loaded input XML file \"" + xmlPath_ + "\"\r\n");
  return true;
}

/// Neither the result nor its temporary file may be one of the inputs:
/// writing it would destroy an input, deleting the inputs the result.
bool Run::resultIsNoInput() {
  const std::string& result = settings_.outputGdtPath;
  switch (replaceTargetOf(result, xmlIdentity_, requestIdentity_)) {
    case ReplaceTarget::kUnknown:
      reporter_.error("- Error opening output GDT file \"" + result + "\"\r\n");
      return false;
    case ReplaceTarget::kOneOf:
      reporter_.error("- Error output GDT file is an input file \"" + result + "\"\r\n");
      return false;
    case ReplaceTarget::kClear:
      break;
  }
  return true;
}

/// Puts the complete record in place as the result; true when it is there.
bool Run::handOver(const std::string& record) {
  const std::string& result = settings_.outputGdtPath;
  if (record.size() > kMaxRecordBytes) {
    reporter_.error("- Error GDT record too long for output file \"" + result + "\"\r\n");
    return false;
  }
  if (!resultIsNoInput()) return false;
  switch (replaceFile(result, record)) {
    case ReplaceOutcome::kOpenFailed:
      reporter_.error("- Error opening output GDT file \"" + result + "\"\r\n");
      return false;
    case ReplaceOutcome::kWriteFailed:
      reporter_.error("- Error writing output GDT file \"" + result + "\"\r\n");
      return false;
    case ReplaceOutcome::kReplaced:
      break;
  }
  resultUnconfirmed_ = true;
  reporter_.progress("+ Written output GDT file \"" + result + "\"\r\n");
  return true;
}

/// The XML file goes first: while it is there, the result is taken back, so
/// that the same examination can never reach the practice system twice.
void Run::deleteInputs(const std::string& record) {
  if (!takeAwayXml(record)) {
    removeFile(settings_.outputGdtPath);
    resultUnconfirmed_ = false;
    reporter_.error("- Error deleting input XML file \"" + xmlPath_ + "\"\r\n");
    return;
  }
  resultUnconfirmed_ = false;
  inputsLeft_ = InputsLeft::kDeleted;
  if (requestRead_ && !removeFile(settings_.inputGdtPath)) {
    inputsLeft_ = InputsLeft::kRequestKept;
    reporter_.error("- Error deleting input GDT file \"" + settings_.inputGdtPath + "\"\r\n");
  }
}

/// The converted XML file leaves the XML folder: deleted, or moved into the
/// archive folder with a copy of the record beside it. False while it is
/// still there.
bool Run::takeAwayXml(const std::string& record) {
  const std::string& archive = settings_.named.archiveFolder;
  if (archive.empty()) return removeFile(xmlPath_);
  std::string archived;
  const ArchiveOutcome outcome = moveIntoArchive(xmlPath_, archive, &archived);
  if (outcome != ArchiveOutcome::kMoved) return outcome == ArchiveOutcome::kGone;
  // The result is in place and the export archived: a lost copy is only reported.
  const std::string copy = recordCopyPath(archived);
  if (!createNewFile(copy, record))
    reporter_.error("- Error archiving output GDT file \"" + copy + "\"\r\n");
  return true;
}

/// One line in the run log, when one is set: how the run ended, no patient data.
void Run::logRun() {
  RunLogEntry entry;
  entry.outcome = reporter_.firstError().empty() ? "converted" : reporter_.firstError();
  entry.xmlName = nameOfPath(xmlPath_);
  entry.recordBytes = recordBytes_;
  entry.inputs = inputsLeft_;
  writeRunLog(settings_.named.logFile, entry);
}

int Run::endEarly() {
  logRun();
  if (pausesOnEarlyEnd(settings_.verbosity)) pauseConsole();
  std::fflush(stdout);
  return -1;
}

}  // namespace

int runConversion(const std::vector<std::string>& args) {
  Run run(args);
  // The one exception the standard library can throw at us: an allocation
  // that failed, for instance on a huge export under a memory limit.
  try {
    return run.perform();
  } catch (const std::bad_alloc&) {
    return run.endOutOfMemory();
  }
}
