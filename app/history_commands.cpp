/*
 * Lists or removes the examinations of one patient in the history file, as two console commands.
 * Both check their words first and then find the file through the same settings reading; an empty
 * path from that step means its error line is already printed, so the command just returns -1. The
 * rows filled in by the history call then decide between "no examination" and the listing. Removal
 * needs the further word --yes when it covers all of a patient's examinations, and only a
 * completed removal reaches the run log.
 */
#include "app/history_commands.h"

#include <cstdio>
#include <new>

#include "app/console_reporter.h"
#include "app/quoted.h"
#include "app/run_log.h"
#include "app/steps.h"
#include "platform/console.h"
#include "platform/paths.h"

namespace {

const char kHistoryUsage[] = "Usage: xml2gdt --history <patient number> [<folder>]\r\n";
const char kForgetUsage[] =
    "Usage: xml2gdt --forget <patient number> <yyyymmdd_hhmmss> [<folder>]\r\n"
    "       xml2gdt --forget <patient number> all [--yes] [<folder>]\r\n";

std::string errorLine(const std::string& what, const std::string& path) {
  return "- " + errorText(what, path) + "\r\n";
}

/// "1 examination", "3 examinations".
std::string examinations(size_t count) {
  return std::to_string(count) + (count == 1 ? " examination" : " examinations");
}

/// A value's text as shown: quoted when it holds a blank or a comma, or is
/// empty, so that it stays one item.
std::string valueText(const std::string& text) {
  // "Err 2" is shown in quotes, while -1.50 stays bare.
  return text.empty() || text.find_first_of(" ,\t") != std::string::npos ? quoted(text) : text;
}

/// The history file a command works on, from config.txt as a run reads it
/// (in the folder `folder` names, or beside the program, its lines printed
/// as a run prints them); empty, with its error line printed, when there is
/// none or it cannot be used. `logFile` gets the run log.
std::string historyFileOf(const std::string& program, const std::vector<std::string>& folder,
                          std::string* logFile = nullptr) {
  // Rebuilds the words of a plain run, the program first and then the folder if there is one, so
  // that settleSettings finds config.txt by the same rules.
  std::vector<std::string> args = {program};
  args.insert(args.end(), folder.begin(), folder.end());
  ConsoleReporter reporter;
  const Settled settled = settleSettings(args, &reporter);
  const std::string& path = settled.settings.named.historyFile;
  // Set before the path is checked, so the caller gets the log file's name even when the result is
  // empty.
  if (logFile) *logFile = settled.settings.named.logFile;
  if (path.empty()) {
    writeConsole(errorLine("no history file set in config file", settled.configPath));
    return std::string();
  }
  // A missing file is passed on like a usable one; the caller's own status check and row count
  // settle what is reported for it.
  switch (HistoryFile(path).probe()) {
    case HistoryFileState::kUsable:
    case HistoryFileState::kMissing:
      return path;
    case HistoryFileState::kNoFolder:
      writeConsole(errorLine("history folder not found", folderOfPath(path)));
      return std::string();
    case HistoryFileState::kNotUsable:
      break;
  }
  writeConsole(errorLine("history file cannot be used", path));
  return std::string();
}

/// The lines of `rows`, one examination after the other.
std::string listing(const std::vector<HistoryExamination>& rows) {
  std::string text;
  for (const HistoryExamination& row : rows) text += examinationLines(row);
  return text;
}

// Flushes stdout before the exit code is handed back, so that buffered lines are not left behind.
// Each return of the two commands goes through here.
int finished(int code) {
  std::fflush(stdout);
  return code;
}

}  // namespace

ForgetRequest forgetRequestOf(const std::vector<std::string>& words) {
  ForgetRequest request;
  // On an early return valid stays false while patient or all may already be set, so callers must
  // check valid before they use another field.
  if (words.size() < 2 || words[0].empty()) return request;
  request.patient = words[0];
  // Index of the first word not yet used: 2 after a time or "all", 3 once --yes is taken.
  size_t next = 2;
  if (words[1] == "all") {
    request.all = true;
    // --yes counts only directly after "all". Behind a time it is taken as the folder's name.
    if (words.size() > 2 && words[2] == "--yes") {
      request.yes = true;
      next = 3;
    }
  } else if (!historyTimeOfKey(words[1], &request.examined)) {
    return request;
  }
  // At most one word may be left, the folder. With "4711 all --yes a b" next is 3 and there are 5
  // words, more than 4, so the request stays invalid.
  if (words.size() > next + 1) return request;
  request.folder.assign(words.begin() + static_cast<std::ptrdiff_t>(next), words.end());
  request.valid = true;
  return request;
}

std::string examinationLines(const HistoryExamination& row) {
  // A missing report shows as none without quotes, which keeps it apart from a report whose name
  // is "none".
  std::string text = historyTimeKey(row.examined) + "  model " + quoted(row.model) + ", serial " +
                     quoted(row.serial) + ", export " + quoted(row.exportName) + ", report " +
                     (row.reportName.empty() ? std::string("none") : quoted(row.reportName)) +
                     "\r\n";
  if (row.values.empty()) return text + "    no values\r\n";
  // The values indented, as many on a line as fit a console of 80 columns.
  const size_t kWidth = 79;
  std::string line;
  for (size_t i = 0; i < row.values.size(); ++i) {
    const HistoryValue& value = row.values[i];
    // The comma belongs to the item, so it counts towards the width and cannot slip to the next
    // line.
    const std::string item =
        value.test + " " + valueText(value.text) + (i + 1 < row.values.size() ? "," : "");
    // An item of 19 bytes brings the line to 23, 43 and 63; a fourth would make 83, over 79, so it
    // starts a new line. An item too long for any line still gets one of its own, because an empty
    // line is never broken. Sizes are bytes, so text with multi-byte characters wraps early.
    if (!line.empty() && line.size() + 1 + item.size() > kWidth) {
      text += line + "\r\n";
      line.clear();
    }
    line += (line.empty() ? "    " : " ") + item;
  }
  return text + line + "\r\n";
}

int runHistory(const std::vector<std::string>& args) {
  try {
    // The size check comes first because args[1] and begin() + 2 below rely on at least two words.
    if (args.size() < 2 || args.size() > 3 || args[1].empty()) {
      writeConsole(kHistoryUsage);
      return finished(-1);
    }
    const std::vector<std::string> folder(args.begin() + 2, args.end());
    const std::string path = historyFileOf(args[0], folder);
    if (path.empty()) return finished(-1);
    const std::string& patient = args[1];
    std::vector<HistoryExamination> rows;
    if (!HistoryFile(path).list(patient, &rows).ok()) {
      writeConsole(errorLine("reading history file", path));
      return finished(-1);
    }
    const std::string head = "History file " + quoted(path) + ", patient " + patient + ": ";
    if (rows.empty()) {
      writeConsole(head + "no examination\r\n");
      return finished(1);
    }
    writeConsole(head + examinations(rows.size()) + "\r\n" + listing(rows));
    return finished(0);
  } catch (const std::bad_alloc&) {
    writeConsole("- Error out of memory while reading history file\r\n");
    return finished(-1);
  }
}

int runForget(const std::vector<std::string>& args) {
  try {
    // Skips the program's path, but does not step past the end when args is empty. An empty list
    // gives an invalid request, so args[0] is read only when it exists.
    const ForgetRequest request = forgetRequestOf(
        std::vector<std::string>(args.begin() + (args.empty() ? 0 : 1), args.end()));
    if (!request.valid) {
      writeConsole(kForgetUsage);
      return finished(-1);
    }
    const std::string program = args[0];
    std::string logFile;
    const std::string path = historyFileOf(program, request.folder, &logFile);
    if (path.empty()) return finished(-1);
    const HistoryFile history(path);
    const std::string head = "History file " + quoted(path) + ", patient " + request.patient;
    std::vector<HistoryExamination> rows;
    HistoryStatus status;
    // Without --yes, "all" only reads. The three calls fill the same rows and status, so the
    // checks below serve them all.
    if (request.all && !request.yes)
      status = history.list(request.patient, &rows);
    else if (request.all)
      status = history.forgetAll(request.patient, &rows);
    else
      status = history.forget(request.patient, request.examined, &rows);
    if (!status.ok()) {
      const bool read = request.all && !request.yes;
      writeConsole(errorLine(read ? "reading history file" : "writing history file", path));
      return finished(-1);
    }
    // Returns before the log entry is written, as the mere listing below does.
    if (rows.empty()) {
      writeConsole(head + ": no examination" +
                   (request.all ? std::string() : " of " + historyTimeKey(request.examined)) +
                   "\r\n");
      return finished(1);
    }
    if (request.all && !request.yes) {
      writeConsole(head + ": " + examinations(rows.size()) + "\r\n" + listing(rows) +
                   "Nothing removed: add --yes to remove " +
                   (rows.size() == 1 ? "it" : "these " + examinations(rows.size())) + ".\r\n");
      return finished(0);
    }
    writeConsole("Removed from history file " + quoted(path) + ", patient " + request.patient +
                 ":\r\n" + listing(rows) + examinations(rows.size()) + " removed.\r\n");
    // The entry carries the count alone; patient number and path went to the console only.
    RunLogEntry entry;
    entry.outcome = "history: " + examinations(rows.size()) + " removed";
    entry.inputs = InputsLeft::kNone;
    writeRunLog(logFile, entry);
    return finished(0);
  } catch (const std::bad_alloc&) {
    writeConsole("- Error out of memory while changing history file\r\n");
    return finished(-1);
  }
}
