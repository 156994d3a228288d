#include "app/check.h"

#include <cstdio>
#include <new>
#include <optional>

#include "app/convert.h"
#include "app/newest_xml.h"
#include "app/reporter.h"
#include "app/result_record.h"
#include "app/settle.h"
#include "app/text_file.h"
#include "gdt/record.h"
#include "gdt/request.h"
#include "measure/xml_access.h"
#include "platform/console.h"
#include "platform/files.h"

namespace {

/// The file a check creates and removes to learn whether a folder takes new files.
const char kProbeName[] = "xml2gdt-check.tmp";

std::string quoted(const std::string& path) { return "\"" + path + "\""; }

/// Whether a new file can be created in `folder`: one is, and removed again.
bool takesNewFiles(const std::string& folder) {
  const std::string probe = joinPath(folder, kProbeName);
  if (!createNewFile(probe, std::string())) return false;
  removeFile(probe);
  return true;
}

/// What `folder` is to a run that must put files into it.
std::string folderState(const std::string& folder, bool* usable) {
  *usable = false;
  switch (kindOf(folder)) {
    case PathKind::kMissing:
      return "missing";
    case PathKind::kFolder:
      *usable = takesNewFiles(folder);
      return *usable ? "writable" : "not writable";
    case PathKind::kFile:
    case PathKind::kOther:
      return "not a folder";
    case PathKind::kUnknown:
      break;
  }
  return "cannot be reached";
}

const char* recordTypeName(RecordType type) { return type == RecordType::k6310 ? "6310" : "6302"; }

const char* characterSetName(CharacterSet set) {
  switch (set) {
    case CharacterSet::SevenBit:
      return "7-bit";
    case CharacterSet::Ibm:
      return "ibm";
    case CharacterSet::Ansi:
      break;
  }
  return "ansi";
}

/// A character set and where it comes from; `fallback` names the rule used
/// when neither config.txt nor the request says.
std::string charsetText(const ChosenCharset& chosen, const char* fromRequest,
                        const char* fallback) {
  const std::string name = characterSetName(chosen.set);
  switch (chosen.source) {
    case CharsetSource::kSetting:
      return name + " (set in config.txt)";
    case CharsetSource::kRequest:
      return name + " (" + fromRequest + ")";
    case CharsetSource::kDefault:
      break;
  }
  return name + " (" + fallback + ")";
}

/// One check: the findings in run order, and whether all a run needs is there.
class Check {
 public:
  explicit Check(const ConverterSettings& settings) : settings_(settings) {}

  CheckReport perform();

 private:
  void line(const std::string& text) { report_.text += text + "\r\n"; }
  /// A finding that keeps a run from writing the result.
  void problem(const std::string& text) {
    line(text);
    usable_ = false;
  }

  void checkXmlFolder();
  void checkRequest(GdtRequest* request);
  void checkResult();
  void checkNamedSettings(const GdtRequest& request);
  void checkLogFile();
  void checkArchiveFolder();
  void convert(const GdtRequest& request);

  const ConverterSettings& settings_;
  CheckReport report_;
  bool usable_ = true;
  std::string xmlPath_;
  FileTime xmlLastWrite_;
  FileIdentity xmlIdentity_;
  FileIdentity requestIdentity_;
  bool requestRead_ = false;
};

CheckReport Check::perform() {
  GdtRequest request;
  checkXmlFolder();
  checkRequest(&request);
  checkResult();
  checkNamedSettings(request);
  if (!xmlPath_.empty()) convert(request);
  report_.wouldWrite = usable_;
  line(usable_ ? "A run would convert " + quoted(xmlPath_) + " and write " +
                     quoted(settings_.outputGdtPath) + "."
               : "A run would not write a result.");
  return report_;
}

void Check::checkXmlFolder() {
  const std::string head = "XML folder " + quoted(settings_.xmlDirectory) + ": ";
  const NewestXml newest = findNewestXml(settings_.xmlDirectory);
  if (!newest.readable) return problem(head + "cannot be read");
  if (newest.count == 0) return problem(head + "readable, no *.xml file in it");
  xmlPath_ = newest.path;
  xmlLastWrite_ = newest.lastWrite;
  identityOf(xmlPath_, &xmlIdentity_);
  const std::string entries = newest.count == 1 ? " *.xml entry" : " *.xml entries";
  line(head + "readable, " + std::to_string(newest.count) + entries + ", the newest " +
       quoted(newest.path) + " from " + fileTimeText(newest.lastWrite));
}

/// A missing request, or something that is no file in its place, lets a run
/// convert without patient lines; one that cannot be read ends the run.
void Check::checkRequest(GdtRequest* request) {
  const std::string head = "Request file " + quoted(settings_.inputGdtPath) + ": ";
  std::vector<std::string> lines;
  switch (readTextLines(settings_.inputGdtPath, &lines, &requestIdentity_)) {
    case ReadOutcome::kRead:
      break;
    case ReadOutcome::kMissing:
      return line(head + "missing; a run converts without patient lines");
    case ReadOutcome::kNotRegular:
      return line(head + "not a file; a run converts without patient lines");
    case ReadOutcome::kTooLarge:
      return problem(head + "larger than 1 MiB; a run ends without converting");
    case ReadOutcome::kFailed:
      return problem(head + "cannot be read; a run ends without converting");
  }
  *request = parseRequest(lines);
  requestRead_ = true;
  if (request->loaded)
    line(head + "patient number " + request->patientNumber);
  else
    line(head + "no patient number; a run converts with the lines it has");
}

void Check::checkResult() {
  const std::string& result = settings_.outputGdtPath;
  const std::string folder = folderOfPath(result);
  bool writable = false;
  const std::string state = folderState(folder, &writable);
  if (writable)
    line("Result folder " + quoted(folder) + ": writable");
  else
    problem("Result folder " + quoted(folder) + ": " + state);
  for (const std::string& path : {result, temporaryPathOf(result)}) {
    FileIdentity identity;
    if (identityOf(path, &identity) == IdentityOutcome::kFailed)
      problem("Result file " + quoted(path) + ": cannot be reached");
    else if (sameFile(identity, xmlIdentity_) || sameFile(identity, requestIdentity_))
      problem("Result file " + quoted(path) + ": is an input file");
  }
  if (kindOf(result) == PathKind::kFolder)
    problem("Result file " + quoted(result) + ": a folder stands in its place");
}

void Check::checkNamedSettings(const GdtRequest& request) {
  line(std::string("Record type: ") + recordTypeName(settings_.named.recordType));
  if (requestRead_)
    line("Request character set: " + charsetText(requestCharacterSet(settings_.named, request),
                                                 "the request's 9206 line", "the GDT default"));
  line("Character set: " + charsetText(recordCharacterSet(settings_.named, request, requestRead_),
                                       "the request's", "the default without a request"));
  checkLogFile();
  checkArchiveFolder();
}

/// A log that cannot be written changes nothing in a run: no problem.
void Check::checkLogFile() {
  const std::string& log = settings_.named.logFile;
  if (log.empty()) return line("Log file: none");
  const std::string head = "Log file " + quoted(log) + ": ";
  uint64_t size = 0;
  switch (kindOf(log)) {
    case PathKind::kFile:
      // Opened for appending, nothing appended: the file stays as it is.
      if (fileSizeOf(log, &size) && appendToFile(log, std::string()))
        return line(head + std::to_string(size) + " bytes, writable");
      return line(head + "cannot be written; runs are not logged");
    case PathKind::kMissing: {
      const std::string folder = folderOfPath(log);
      bool writable = false;
      const std::string state = folderState(folder, &writable);
      if (writable) return line(head + "not there yet; the next run creates it");
      return line(head + "cannot be created, its folder " + quoted(folder) + " is " + state);
    }
    case PathKind::kFolder:
    case PathKind::kOther:
    case PathKind::kUnknown:
      break;
  }
  line(head + "not a file; runs are not logged");
}

void Check::checkArchiveFolder() {
  const std::string& archive = settings_.named.archiveFolder;
  if (archive.empty()) return line("Archive folder: none; converted XML files are deleted");
  bool writable = false;
  const std::string state = folderState(archive, &writable);
  if (writable)
    line("Archive folder " + quoted(archive) + ": writable; converted XML files are moved there");
  else
    problem("Archive folder " + quoted(archive) + ": " + state +
            "; a run would take its result back");
}

void Check::convert(const GdtRequest& request) {
  XmlDocument document;
  SourceEncoding encoding = SourceEncoding::Utf8;
  if (!loadDocument(xmlPath_, &document, &xmlIdentity_, &encoding))
    return problem("XML file " + quoted(xmlPath_) + ": cannot be loaded");
  const Conversion conversion = convertDocument(document);
  line("Detected model " + quoted(conversion.model));
  report_.text += conversion.report;
  // The record a run would write, built by the very function a run uses.
  const std::string record =
      resultRecordOf(settings_.named, request, requestRead_, conversion, encoding, xmlLastWrite_);
  if (record.size() > kMaxRecordBytes)
    return problem("Record of " + std::to_string(record.size()) +
                   " bytes: too long for its length field");
  line("Record of " + std::to_string(record.size()) + " bytes that a run would write to " +
       quoted(settings_.outputGdtPath) + ":");
  report_.text += record;
}

}  // namespace

CheckReport checkSettings(const ConverterSettings& settings) {
  Check check(settings);
  return check.perform();
}

int runCheck(const std::vector<std::string>& args) {
  const std::string programDir = programDirectory(args.empty() ? std::string() : args[0]);
  ConverterSettings settings = defaultSettings(programDir);
  Reporter reporter;
  int code = 1;
  try {
    settleSettings(args, programDir, &settings, &reporter);
    const CheckReport report = checkSettings(settings);
    writeConsole(report.text);
    code = report.wouldWrite ? 0 : 1;
  } catch (const std::bad_alloc&) {
    writeConsole("- Error out of memory while checking\r\n");
  }
  std::fflush(stdout);
  return code;
}
