#include "app/check.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "app/console_reporter.h"
#include "app/export_file.h"
#include "app/handoff.h"
#include "app/identity.h"
#include "app/journal.h"
#include "app/ledger.h"
#include "app/patience.h"
#include "app/quoted.h"
#include "app/record.h"
#include "app/report_plan.h"
#include "app/steps.h"
#include "history/history.h"
#include "platform/console.h"
#include "platform/disk.h"
#include "platform/files.h"
#include "platform/lock.h"
#include "platform/name_case.h"
#include "platform/paths.h"

namespace {

/// The file a check creates and removes to learn whether a folder takes new files.
const char kProbeName[] = "xml2gdt-check.tmp";

/// Whether a new file can be created in `folder`: one is, and removed again.
bool takesNewFiles(const std::string& folder) {
  // Creating a file tests the folder itself instead of judging it by its attributes. The file is
  // empty and has a fixed name in the folder under test.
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
      if (*usable) return "writable";
      return onReadOnlyVolume(folder) ? "read-only" : "not writable";
    case PathKind::kFile:
    case PathKind::kOther:
      return "not a folder";
    case PathKind::kUnknown:
      break;
  }
  return "cannot be reached";
}

/// The least free space a run needs in a folder it writes into.
const uint64_t kLeastFreeBytes = 1024 * 1024;

/// kLeastFreeBytes for people: "1 MiB".
std::string leastFreeText() { return std::to_string(kLeastFreeBytes >> 20) + " MiB"; }

/// What a run does with an input another program holds: waits up to
/// kInUseWaitMs.
std::string inUseWaitText() {
  return "; a run waits up to " + std::to_string(kInUseWaitMs / 1000) + " seconds for it";
}

/// `bytes` for people: "512 bytes", "12 KiB", "3.4 MiB", "37.2 GiB".
std::string sizeText(uint64_t bytes) {
  const double kKiB = 1024.0;
  char text[32];
  if (bytes < 1024) return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
  if (bytes < kLeastFreeBytes) return std::to_string(bytes / 1024) + " KiB";
  const double mib = static_cast<double>(bytes) / (kKiB * kKiB);
  if (mib < kKiB)
    std::snprintf(text, sizeof(text), "%.1f MiB", mib);
  else if (mib < kKiB * kKiB)
    std::snprintf(text, sizeof(text), "%.1f GiB", mib / kKiB);
  else
    std::snprintf(text, sizeof(text), "%.1f TiB", mib / (kKiB * kKiB));
  return text;
}

/// What a folder a run writes files into (the result's, the archive) is to it.
struct WriteFolder {
  std::string state;      // "writable, 3.2 GiB free", "missing", ...
  bool writable = false;  // new files can be made in it
  bool full = false;      // its disk has less than kLeastFreeBytes free
};

WriteFolder writeFolderOf(const std::string& folder) {
  WriteFolder found;
  found.state = folderState(folder, &found.writable);
  uint64_t bytes = 0;
  // A full disk may refuse even the test file: then that is the reason.
  if (kindOf(folder) != PathKind::kFolder || !freeBytesOf(folder, &bytes)) {
    if (found.writable) found.state += ", its free space cannot be told";
  } else if (bytes >= kLeastFreeBytes) {
    if (found.writable) found.state += ", " + sizeText(bytes) + " free";
  } else {
    found.full = true;
    found.state += std::string(found.writable ? ", but" : ",") + " only " + sizeText(bytes) +
                   " free: keep at least " + leastFreeText() + " free there";
  }
  return found;
}

/// The path that differs from the missing `path` only in letter case, one
/// name after the other, when there is one; empty otherwise.
std::string otherCasePath(const std::string& path) {
  const std::string folder = folderOfPath(path);
  const std::string name = nameOfPath(path);
  if (name.empty() || folder == path) return std::string();
  std::string found;
  switch (kindOf(folder)) {
    case PathKind::kFolder:
      return otherCaseEntry(folder, name, &found) ? joinPath(folder, found) : std::string();
    case PathKind::kMissing: {
      const std::string other = otherCasePath(folder);
      if (other.empty()) return std::string();
      if (kindOf(joinPath(other, name)) != PathKind::kMissing) return joinPath(other, name);
      return otherCaseEntry(other, name, &found) ? joinPath(other, found) : std::string();
    }
    case PathKind::kFile:
    case PathKind::kOther:
    case PathKind::kUnknown:
      break;
  }
  return std::string();
}

/// What is there instead of the missing `path` on a system that tells
/// letter cases apart: `; "tolxedv1.gdt" is there (the names differ in letter
/// case)`, the whole path when a folder on the way differs; empty when
/// nothing is.
std::string letterCaseHint(const std::string& path) {
  if (kindOf(path) != PathKind::kMissing) return std::string();
  const std::string other = otherCasePath(path);
  if (other.empty()) return std::string();
  const bool sameFolder = folderOfPath(other) == folderOfPath(path);
  return "; " + quoted(sameFolder ? nameOfPath(other) : other) +
         " is there (the names differ in letter case)";
}

/// Where `path`, the `what` of a setting, leads when the system opens it,
/// for a path taken from the working folder or taken otherwise than
/// written; empty for an absolute path that is what it says.
std::string placeText(const std::string& what, const std::string& path) {
  const std::string absolute = absolutePathOf(path);
  const std::string head = what + " " + quoted(path) + ": ";
  if (isRelativePath(path))
    return head + "relative, taken from the working folder " + quoted(workingFolder()) + " as " +
           quoted(absolute) + "; the practice software may start xml2gdt from another folder";
  if (absolute != path) return head + "taken as " + quoted(absolute);
  return std::string();
}

/// A character set and where it comes from; `fromRequest` and `fallback`
/// name the request's part and the rule used when nothing says.
std::string charsetText(const ChosenCharset& chosen, const char* fromRequest,
                        const char* fallback) {
  const std::string name = wordOfValue(kCharacterSetWords, chosen.set);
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

/// One check: the steps of a run, each described, in run order.
class Check {
 public:
  Check(const ConverterSettings& settings, const PairingSource& pairing)
      : settings_(settings), pairing_(pairing) {}

  CheckFindings perform();

 private:
  void line(const std::string& text) { findings_.text += text + "\r\n"; }
  /// Where a relative `path` leads, as placeText says; nothing for another.
  void place(const std::string& what, const std::string& path) {
    const std::string text = placeText(what, path);
    if (!text.empty()) line(text);
  }
  /// A finding that keeps a run from writing the result.
  void problem(const std::string& text) {
    line(text);
    usable_ = false;
  }
  /// A folder a run writes into whose disk is nearly full: a run may
  /// still write, but it is a problem all the same.
  void nearlyFull(const std::string& text) {
    line(text);
    nearlyFull_ = true;
  }
  /// The finding `text` about a folder a run writes into, as `found` says.
  void writeFolderFinding(const WriteFolder& found, const std::string& text) {
    if (!found.writable)
      problem(text);
    else if (found.full)
      nearlyFull(text);
    else
      line(text);
  }

  void describeXmlFolder();
  void describeExaminationTime();
  void describeExportsInFuture();
  void describeRequest();
  void describeResult();
  void describeUnfinishedHandOff();
  void describeNamedSettings();
  void describeLogFile();
  void describeArchiveFolder();
  void describeConfiguredFolder(const std::string& what, const std::string& folder,
                                const std::string& use);
  void describeReport();
  void describeReportPath();
  void describeHistory();
  void describeDelivered(const Conversion& texts);
  void describeConversion();
  void describePairing();

  const ConverterSettings& settings_;
  const PairingSource pairing_;
  CheckFindings findings_;
  bool usable_ = true;
  bool nearlyFull_ = false;   // a folder a run writes into has little room
  bool undoPending_ = false;  // a cut-short hand-off's inputs go back first
  Exports exports_;
  RequestReading request_;
  Export xml_;
  LoadOutcome xmlLoad_ = LoadOutcome::kFailed;
  RecordInput input_;             // the newest export's record input, once it is loaded
  bool xmlHeld_ = false;          // loaded, but another program keeps a run from taking it
  std::string xmlBytes_;          // the newest export as loaded
  bool newestDelivered_ = false;  // the ledger knows the newest export's examination
  int reportAttempt_ = 0;         // the attempt whose report name a run uses; 0: none
  bool reportPathFits_ = true;    // the record's character set holds the report's path
};

CheckFindings Check::perform() {
  exports_ = findExports(settings_.xmlDirectory);
  // Loaded first, so that the result can be compared with it; shown last.
  if (hasNewest(exports_))
    xmlLoad_ =
        loadExport(exports_.newestPath, exportReadingsFor(settings_.named), &xml_, &xmlBytes_);
  request_ = readRequest(settings_.inputGdtPath);
  // Read, but held so that a run cannot take it: a run waits, then gives up.
  if (wasRead(request_) && heldAgainstTaking(settings_.inputGdtPath))
    request_.outcome = ReadOutcome::kInUse;
  xmlHeld_ = xmlLoad_ == LoadOutcome::kLoaded && heldAgainstTaking(exports_.newestPath);
  if (xmlLoad_ == LoadOutcome::kLoaded)
    input_ = recordInputOf(settings_, request_, xml_, exports_.newestTime);
  describeXmlFolder();
  describeRequest();
  describeResult();
  describeNamedSettings();
  if (hasNewest(exports_)) describeConversion();
  findings_.wouldWrite = usable_;
  findings_.nearlyFull = nearlyFull_;
  // The inputs a cut-short hand-off took are out of sight until put back.
  if (undoPending_) {
    line(
        "A run would first put back the inputs of the interrupted hand-off; "
        "the lines above show the folders before that.");
    return findings_;
  }
  if (!usable_) {
    line("A run would not write a result.");
    return findings_;
  }
  if (newestDelivered_) {
    line("A run would set " + quoted(exports_.newestPath) +
         " aside as already delivered and look at the next newest export.");
    return findings_;
  }
  const std::string would = "A run would convert " + quoted(exports_.newestPath) + " and write " +
                            quoted(settings_.outputGdtPath);
  line(nearlyFull_
           ? would + ", but a folder it writes into has less than " + leastFreeText() + " free."
           : would + ".");
  return findings_;
}

void Check::describeXmlFolder() {
  place("XML folder", settings_.xmlDirectory);
  const std::string head = "XML folder " + quoted(settings_.xmlDirectory) + ": ";
  // A lock on a share may outlast a watcher that died, until the server
  // lets it go: this line is how to see it.
  if (lockHeld(LockKind::kExportWatch, settings_.xmlDirectory))
    problem(head +
            "watched by a resident xml2gdt (--watch), which converts its exports itself; a run "
            "started beside it ends without converting");
  if (!exports_.readable) {
    const std::string hint = letterCaseHint(settings_.xmlDirectory);
    const bool missing = kindOf(settings_.xmlDirectory) == PathKind::kMissing;
    return problem(head + (missing ? "missing" + hint : "cannot be read"));
  }
  const size_t count = exports_.found.size();
  if (count == 0) return problem(head + "readable, no *.xml file in it");
  const std::string entries = count == 1 ? " *.xml entry" : " *.xml entries";
  line(head + "readable, " + std::to_string(count) + entries + ", the newest " +
       quoted(exports_.newestPath) + " from " + localTimeText(exports_.newestTime));
  if (onReadOnlyVolume(settings_.xmlDirectory))
    problem(head + "read-only; a run cannot take an export from it");
  describeExaminationTime();
  for (const std::string& older :
       otherExports(exports_, settings_.xmlDirectory, exports_.newestPath))
    line("Older export " + quoted(older) +
         ": a run sets it aside, renamed to end in .not-converted");
  describeExportsInFuture();
}

/// The newest export's examination time as the record and the report state
/// it, where it comes from, and how far the device's time and the file's
/// lie apart when that is more than a day.
void Check::describeExaminationTime() {
  if (xmlLoad_ != LoadOutcome::kLoaded) return;
  const ExaminationTime& examined = input_.examined;
  const std::string head = "Examination time: ";
  const std::string file = examined.file ? localTimeText(*examined.file) : std::string();
  switch (examined.source) {
    case ExaminationTimeSource::kDevice:
      line(head + plainTimeText(*examined.time) + " (the export's own date and time)");
      break;
    case ExaminationTimeSource::kNotUnderstood:
      if (!examined.time) {
        line(head + "none (the export's date and time are not understood, and the file's " +
             "last-write time cannot be written as a date)");
        break;
      }
      line(head + file +
           " (the file's last-write time: the export's date and time are not understood)");
      break;
    case ExaminationTimeSource::kInFuture:
      line(head + file + " (the file's last-write time: the export's date lies in the future)");
      break;
    case ExaminationTimeSource::kLongBefore:
      line(head + file +
           " (the file's last-write time: the export's date is more than 30 days before the "
           "file's)");
      break;
  }
  const std::optional<int64_t> days = deviceDaysAfterFile(examined);
  if (!days) return;
  const int64_t count = *days < 0 ? -*days : *days;
  line(head + "the export's own date and time " + plainTimeText(*examined.device) + " is " +
       std::to_string(count) + (count == 1 ? " day " : " days ") +
       (*days < 0 ? "before" : "after") + " the file's last-write time " + file);
}

/// A device clock set wrong dates its exports in the future: such a date
/// says nothing about which export is the new one.
void Check::describeExportsInFuture() {
  const FileTime now = currentTime();
  for (const FolderEntry& entry : exports_.found) {
    if (!datedInFuture(entry.lastWrite, now)) continue;
    line("Export " + quoted(joinPath(settings_.xmlDirectory, entry.name)) +
         ": dated in the future, " + localTimeText(entry.lastWrite));
  }
  if (newestInFuture(exports_, now))
    problem("XML folder " + quoted(settings_.xmlDirectory) +
            ": the newest export is dated in the future; a run ends without converting until "
            "the wrong one is moved away");
}

/// What the request file is, as read: its patient number, or what keeps it
/// from naming one.
std::string requestStateText(const RequestReading& reading, const std::string& path) {
  switch (reading.outcome) {
    case ReadOutcome::kRead:
      break;
    case ReadOutcome::kMissing:
      return "missing" + letterCaseHint(path);
    case ReadOutcome::kNotRegular:
      return "not a file";
    case ReadOutcome::kTooLarge:
      return "larger than " + std::to_string(kMaxRequestBytes >> 20) + " MiB";
    case ReadOutcome::kInUse:
      return "in use by another program";
    case ReadOutcome::kFailed:
      return "cannot be read";
  }
  if (reading.request.hasPatientNumber) return "patient number " + reading.request.patientNumber;
  return "no patient number";
}

/// The request as a run uses it: the decision is requestUseOf's.
void Check::describeRequest() {
  const std::string& path = settings_.inputGdtPath;
  place("Request file", path);
  const std::string finding =
      "Request file " + quoted(path) + ": " + requestStateText(request_, path);
  if (wasRead(request_) && onReadOnlyVolume(folderOfPath(path)))
    return problem(finding + "; its folder is read-only, so a run cannot take it away");
  switch (requestUseOf(request_, settings_.named.requirePatient)) {
    case RequestUse::kPatient:
      return line(finding);
    case RequestUse::kNoPatient:
      return line(finding + "; a run converts " +
                  (wasRead(request_) ? "with the lines it has" : "without patient lines"));
    case RequestUse::kInUse:
      return problem(finding + inUseWaitText());
    case RequestUse::kEndsRun:
      break;
  }
  // Ended by `require patient` alone, or by a request that cannot be read.
  const bool byRequirement = requestUseOf(request_, false) != RequestUse::kEndsRun;
  problem(finding + "; a run ends without converting" +
          (byRequirement ? " (require patient)" : ""));
}

void Check::describeResult() {
  const std::string& result = settings_.outputGdtPath;
  place("Result file", result);
  const std::string folder = folderOfPath(result);
  const WriteFolder found = writeFolderOf(folder);
  writeFolderFinding(found, "Result folder " + quoted(folder) + ": " + found.state);
  std::string which;
  switch (resultTargetOf(result, xml_.identity, request_, &which)) {
    case ReplaceTarget::kUnknown:
      problem("Result file " + quoted(which) + ": cannot be reached");
      break;
    case ReplaceTarget::kOneOf:
      problem("Result file " + quoted(which) + ": is an input file");
      break;
    case ReplaceTarget::kClear:
      break;
  }
  if (kindOf(result) == PathKind::kFolder)
    problem("Result file " + quoted(result) + ": a folder stands in its place");
  // Looked at, never waited for. A run holding it may be in its hand-off:
  // its journal is no unfinished one.
  const bool handingOver = lockHeld(LockKind::kHandOff, result);
  if (handingOver)
    line("Result file " + quoted(result) + ": in use by a run right now; a run waits for it");
  if (lockHeld(LockKind::kWatch, result))
    line("Result file " + quoted(result) +
         ": watched by a running xml2gdt --watch, which converts each new export itself");
  if (!handingOver) describeUnfinishedHandOff();
}

/// A hand-off cut short by a crash, which the next run or watcher finishes first.
void Check::describeUnfinishedHandOff() {
  const std::string head = "Result file " + quoted(settings_.outputGdtPath) + ": ";
  size_t rows = 0;
  switch (unfinishedHandOff(settings_.outputGdtPath, &rows)) {
    case Unfinished::kNone:
      break;
    case Unfinished::kOwed:
      return line(head + "the history rows of " + std::to_string(rows) +
                  (rows == 1 ? " examination" : " examinations") +
                  " delivered are not written yet (their history file did not take them); "
                  "the next start writes them");
    case Unfinished::kUndo:
      undoPending_ = true;
      return line(head +
                  "a hand-off was cut short before its result was in place; "
                  "the next start puts its inputs back");
    case Unfinished::kComplete:
      return line(head +
                  "a hand-off was cut short after its result was in place; "
                  "the next start deletes the inputs it took");
    case Unfinished::kUnreadable:
      return problem(head +
                     "the journal of a hand-off that was cut short cannot be read; "
                     "a run ends without converting");
    case Unfinished::kNewer:
      return problem(head + "a hand-off was cut short by a newer xml2gdt, whose journal " +
                     quoted(journalPathOf(settings_.outputGdtPath)) +
                     " this version cannot read; a run ends without converting until that "
                     "version has finished it");
  }
}

/// The character set of the record a run writes, and where it comes from.
std::string recordCharsetText(const NamedSettings& named, const GdtRequest& request,
                              bool requestRead) {
  if (named.recordType == RecordType::k6310)
    return charsetText(recordCharacterSet(named, request, requestRead), "the request's",
                       "the default without a request");
  // The 6302 record copies the request's lines as they stand; its own lines
  // are in the request's character set, or code page 437 without a request.
  const CharacterSet set = fileReferenceCharacterSet(named, request, requestRead);
  std::string text = wordOfValue(kCharacterSetWords, set);
  text += requestRead ? " (the request's" : " (code page 437, as a 6302 record without a request";
  if (named.characterSet) text += "; character set is for record type 6310 only";
  return text + ")";
}

void Check::describeNamedSettings() {
  const NamedSettings& named = settings_.named;
  const GdtRequest& request = request_.request;
  line(std::string("Record type: ") + wordOfValue(kRecordTypeWords, named.recordType));
  if (wasRead(request_))
    line("Request character set: " + charsetText(requestCharacterSet(named, request),
                                                 "the request's 9206 line", "the GDT default"));
  line("Character set: " + recordCharsetText(named, request, wasRead(request_)));
  describeLogFile();
  describeArchiveFolder();
  describeReport();
  describeHistory();
  line("Settle time: " + std::to_string(named.settleTimeMs) + " ms (--watch only; " +
       (named.settleTimeMs == kDefaultSettleTimeMs ? "the default" : "set in config.txt") + ")");
  describePairing();
}

/// The order --watch pairs by and what it means, and the times of its rules.
void Check::describePairing() {
  const NamedSettings& named = settings_.named;
  const std::string& option = pairing_.option;
  if (!named.pairing) {
    const std::string either =
        pairing_.threePaths ? pairingOption(Pairing::kRequestFirst) + " or " +
                                  pairingOption(Pairing::kExportFirst) + " before the three paths"
                            : "pairing = " + checkWords(kPairingWords) + " in config.txt";
    line("Pairing: " +
         (option.empty() ? std::string("not set") : quoted(option) + " names no order") +
         "; xml2gdt --watch does not start without " + either);
  } else {
    const Pairing pairing = *named.pairing;
    const std::string pairs =
        pairing == Pairing::kRequestFirst
            ? "--watch converts an export written after a valid request for it"
            : "--watch converts the newest export written before a valid request for it";
    line("Pairing: " + std::string(wordOfValue(kPairingWords, pairing)) + " (--watch only; " +
         (option.empty() ? "set in config.txt" : option) + "): " + pairingMeaning(pairing) + "; " +
         pairs);
  }
  const int minutes = named.requestValidMinutes;
  line("Request valid for: " + std::to_string(minutes) + " minutes (--watch only; " +
       (minutes == kDefaultRequestValidMinutes ? "the default" : "set in config.txt") + ")");
  const int seconds = named.exportGraceSeconds;
  line("Export grace: " + std::to_string(seconds) + " seconds (--watch with export first only; " +
       (seconds == kDefaultExportGraceSeconds ? "the default" : "set in config.txt") + ")");
}

/// A log that cannot be written changes nothing in a run: no problem.
void Check::describeLogFile() {
  const std::string& log = settings_.named.logFile;
  if (log.empty()) return line("Log file: none");
  place("Log file", log);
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

void Check::describeArchiveFolder() {
  const std::string& archive = settings_.named.archiveFolder;
  if (archive.empty()) return line("Archive folder: none; converted XML files are deleted");
  describeConfiguredFolder("Archive folder", archive, "converted XML files are moved there");
}

/// A folder a setting names, which a run writes into; `use` says what it
/// puts there. One a run refuses ends it before it writes anything; a
/// folder it tries but cannot write into fails its hand-off.
void Check::describeConfiguredFolder(const std::string& what, const std::string& folder,
                                     const std::string& use) {
  place(what, folder);
  const WriteFolder found = writeFolderOf(folder);
  const std::string head = what + " " + quoted(folder) + ": " + found.state;
  if (found.full)
    writeFolderFinding(found, head);
  else if (found.writable)
    line(head + "; " + use);
  else if (!configuredFolderUsable(folder))
    problem(head + "; a run ends without converting");
  else
    problem(head + "; a run would hand nothing over");
}

/// The report a run makes when `report folder` is set: where it goes, its
/// name, the path the record gives for it and the language of its labels.
void Check::describeReport() {
  const NamedSettings& named = settings_.named;
  const std::string& folder = named.reportFolder;
  if (folder.empty()) return line("Report folder: none; no report is made");
  describeConfiguredFolder("Report folder", folder,
                           "a run puts a PDF report of the examination there");
  describeReportPath();
  const ReportLanguage language = named.reportLanguage;
  line(std::string("Report language: ") + wordOfValue(kReportLanguageWords, language) +
       (language == kDefaultReportLanguage ? " (the default)" : " (set in config.txt)"));
}

/// The name a run gives the report of the newest export, and the path the
/// record states for it (with a stand-in for the name when there is no
/// export).
void Check::describeReportPath() {
  const NamedSettings& named = settings_.named;
  // An export that cannot be loaded tells no time of its own: its file's stands in.
  const RecordInput examination = xmlLoad_ == LoadOutcome::kLoaded
                                      ? input_
                                      : examinationOf(settings_, request_, exports_.newestTime);
  ReportAttempt report = reportNamed(examination, "<patient number>_<yyyymmdd>_<hhmmss>.pdf");
  if (hasNewest(exports_)) {
    // A name already taken in the folder gets the next number, as in the hand-off.
    for (reportAttempt_ = 1;; ++reportAttempt_) {
      report = reportAttemptOf(examination, reportAttempt_);
      if (reportAttempt_ == kMaxReportAttempts ||
          triesReportPath(joinPath(named.reportFolder, report.name)))
        break;
    }
    line("Report file " + quoted(report.name) + ": the name a run gives the report of " +
         quoted(exports_.newestPath));
  }
  const std::string& path = report.path;
  const CharacterSet set = fileReferenceCharacterSet(named, request_.request, wasRead(request_));
  const std::string setName = wordOfValue(kCharacterSetWords, set);
  if (!report.pathFits) {
    reportPathFits_ = false;
    return problem("Report path " + quoted(path) + ": cannot be written in the record's " +
                   "character set " + setName + "; a run ends without converting");
  }
  std::string written = path;
  const bool slashed = set == CharacterSet::SevenBit && path.find('\\') != std::string::npos;
  if (slashed) std::replace(written.begin(), written.end(), '\\', '/');
  line("Report path in the record (6305): " + quoted(written) +
       (slashed ? "; the record's character set " + setName +
                      " has no \"\\\", so each is written as \"/\""
                : ""));
}

/// The history file a run keeps each examination delivered in: whether it
/// is there and can be written, what it holds, and where it lies.
void Check::describeHistory() {
  const std::string& path = settings_.named.historyFile;
  // Without one, --check says what it always said.
  if (path.empty()) return;
  place("History file", path);
  const std::string head = "History file " + quoted(path) + ": ";
  const std::string folder = folderOfPath(path);
  const std::string notWritten =
      "; a run hands over its result all the same and reports \"- Error writing history "
      "file\", and the next start writes the row";
  if (driveKindOf(path) == DriveKind::kNetwork)
    line(head +
         "on a network drive or share: SQLite can lose data there when the file system does "
         "not honour its locks; keep the history file on this workstation's own disk");
  const HistoryFigures figures = HistoryFile(path).figures();
  bool folderWritable = false;
  const std::string folderText = folderState(folder, &folderWritable);
  switch (figures.state) {
    case HistoryFileState::kNoFolder:
      return problem(head + "its folder " + quoted(folder) +
                     " is missing; a run ends without converting");
    case HistoryFileState::kNotUsable:
      return problem(head +
                     "cannot be read, or not a history file of xml2gdt (or one of a newer "
                     "version); a run ends without converting, and the file is never written");
    case HistoryFileState::kMissing:
      if (folderWritable)
        line(head + "not there yet; the first examination delivered creates it");
      else
        line(head + "not there yet, and its folder " + quoted(folder) + " is " + folderText +
             notWritten);
      break;
    case HistoryFileState::kUsable: {
      std::string text = head;
      if (figures.schemaVersion == 0)
        text += "empty; the first examination delivered gives it its schema, ";
      else
        text += "schema version " + std::to_string(figures.schemaVersion) + ", ";
      if (!figures.examinations)
        text +=
            "its examinations cannot be counted now (a write was cut short; the next write "
            "finishes it), ";
      else
        text += std::to_string(*figures.examinations) +
                (*figures.examinations == 1 ? " examination, " : " examinations, ");
      if (!figures.writable)
        text += "not writable" + notWritten;
      else if (!folderWritable)
        text += "not writable: its folder " + quoted(folder) + " is " + folderText +
                ", and SQLite puts its journal there while it writes" + notWritten;
      else
        text += "writable";
      line(text);
      break;
    }
  }
}

/// An export whose examination the ledger knows was delivered before: a
/// run sets it aside and goes on with the next newest.
void Check::describeDelivered(const Conversion& texts) {
  const std::string identity =
      examinationIdentity({texts.machineNo, texts.date, texts.time}, xmlBytes_);
  const std::string ledger = ledgerPathOf(settings_.xmlDirectory);
  switch (lookUpLedger(ledger, identity)) {
    case LedgerLookup::kNotDelivered:
      return;
    case LedgerLookup::kDelivered:
      newestDelivered_ = true;
      return line("XML file " + quoted(exports_.newestPath) + ": already delivered (" +
                  quoted(ledger) +
                  " names its examination); a run sets it aside, renamed to end in .delivered");
    case LedgerLookup::kUnreadable:
      break;
  }
  problem("Delivered examinations " + quoted(ledger) +
          ": cannot be read; a run ends without "
          "converting");
}

void Check::describeConversion() {
  const std::string head = "XML file " + quoted(exports_.newestPath) + ": ";
  const std::string inUse = head + "in use by another program" + inUseWaitText();
  if (xmlLoad_ == LoadOutcome::kInUse) return problem(inUse);
  if (xmlLoad_ != LoadOutcome::kLoaded) return problem(head + "cannot be loaded");
  if (xmlHeld_) problem(inUse);  // read, but a run cannot take it
  const RecordInput& input = input_;
  describeDelivered(input.readings->asRead);
  line("Detected model " + quoted(input.readings->asRead.model));
  findings_.text += consoleTablesOf(input.readings->asRead);
  // The record a run would write, built by the very function a run uses,
  // naming the report as a run would.
  if (!reportPathFits_) return;  // a run writes no record then
  const std::string record =
      reportAttempt_ > 0 ? reportAttemptOf(input, reportAttempt_).record : buildRecord(input);
  if (!fitsLengthField(record))
    return problem("Record of " + std::to_string(record.size()) +
                   " bytes: too long for its length field");
  line("Record of " + std::to_string(record.size()) + " bytes that a run would write to " +
       quoted(settings_.outputGdtPath) + ":");
  findings_.text += record;
}

/// The level a run has and where it comes from.
std::string levelFinding(const Settled& settled) {
  const std::string level = levelDescription(settled.settings.verbosity);
  if (settled.fromArguments) return "Level: three paths on the command line, so level " + level;
  if (settled.config != ConfigLoad::kLoaded)
    return "Level: config.txt is not used, so level " + level;
  for (const ConfigNote& note : settled.notes) {
    if (note.kind == ConfigNote::Kind::kLevelWord)
      return "Level: line 4 " + quoted(note.text) + " gives level " + level;
    if (note.kind == ConfigNote::Kind::kNoLevelWord)
      return "Level: line 4 " + quoted(note.text) + " is no level word, so level " + level;
  }
  return "Level: config.txt has no line 4, so level " + level;
}

/// What --check says of config.txt beyond the lines a run prints: where it
/// is, why it was not used, each line it trimmed or that did not take, and
/// the level.
std::string configFindings(const Settled& settled) {
  std::string text;
  // Beside the program it is found from any working folder.
  const std::string place = placeText("Config file", settled.configPath);
  if (!settled.fromArguments && !settled.besideProgram && !place.empty()) text += place + "\r\n";
  const std::string file = "Config file " + quoted(settled.configPath);
  if (settled.config == ConfigLoad::kUtf16)
    text += file + ": saved as UTF-16; save it as ANSI or UTF-8\r\n";
  for (const ConfigNote& note : settled.notes) {
    if (note.kind == ConfigNote::Kind::kIgnored || note.kind == ConfigNote::Kind::kLevelWord)
      continue;
    text += file + " " + noteFinding(note) + "\r\n";
  }
  return text + levelFinding(settled) + "\r\n";
}

}  // namespace

CheckFindings checkSettings(const ConverterSettings& settings) {
  return checkSettings(settings, PairingSource());
}

CheckFindings checkSettings(const ConverterSettings& settings, const PairingSource& source) {
  Check check(settings, source);
  return check.perform();
}

int runCheck(const std::vector<std::string>& args) {
  ConsoleReporter reporter;
  int code = 1;
  try {
    const Settled settled = settleSettings(args, &reporter);
    const CheckFindings findings =
        checkSettings(settled.settings, {settled.fromArguments, settled.pairingOption});
    writeConsole(configFindings(settled) + findings.text);
    code = findings.wouldWrite && !findings.nearlyFull ? 0 : 1;
  } catch (const std::bad_alloc&) {
    writeConsole("- Error out of memory while checking\r\n");
  }
  std::fflush(stdout);
  return code;
}
