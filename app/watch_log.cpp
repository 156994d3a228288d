/*
 * Turns the watcher's decisions, hand-off lines and folder state changes into console lines and
 * run log entries. For a decision, printDecision words each note through lineOf, prints it, then
 * logs it without its path unless the kind is one that stays on the console. Hand-off lines and
 * folder failures go through watchError, which prints and logs the same text. Log entries are all
 * built in logWatch, while asideText only returns its text and leaves the writing to the caller.
 */
#include "app/watch_log.h"

#include "app/console_reporter.h"
#include "app/quoted.h"
#include "app/run_log.h"
#include "platform/console.h"
#include "platform/paths.h"
void logWatch(const std::string& logFile, const std::string& outcome, const std::string& xmlName) {
  RunLogEntry entry;
  entry.outcome = outcome;
  entry.xmlName = xmlName;
  entry.inputs = InputsLeft::kNone;
  writeRunLog(logFile, entry);
}

// The "- " prefix and the line ending belong to the console alone; the log gets the bare text.
void watchError(const std::string& logFile, const std::string& text) {
  writeConsole("- " + text + "\r\n");
  logWatch(logFile, text);
}

void watchLines(const std::string& logFile, const std::vector<HandOffLine>& lines) {
  // Lines that are not errors take this route too, so they also carry the "- " prefix; the error
  // flag only chooses the wording.
  for (const HandOffLine& line : lines)
    watchError(logFile,
               line.error ? errorText(line.what, line.path) : line.what + " " + quoted(line.path));
}

namespace {

std::string minutesText(int minutes) {
  return std::to_string(minutes) + (minutes == 1 ? " minute" : " minutes");
}

std::string secondsText(int seconds) {
  return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
}

/// Why a request is not used, after "not used for "<export>": ".
std::string becauseText(NotUsedBecause because, const NamedSettings& named) {
  // There is no default label, so a compiler that checks enum switches can point out a reason
  // added later without a text.
  switch (because) {
    case NotUsedBecause::kAlreadyUsed:
      return "already used";
    case NotUsedBecause::kTooOld:
      return "older than " + minutesText(named.requestValidMinutes);
    case NotUsedBecause::kAfterExport:
      return "written after the export";
    case NotUsedBecause::kBeforeExport:
      break;
  }
  return "written before the export";
}

/// The line of `note` without the path it ends in, and that path ("" for none).
struct NoteLine {
  std::string text;
  std::string path;
};

// Text and path stay apart so that the caller can append the path on the console and leave it out
// of the log.
NoteLine lineOf(const WatchNote& note, const ConverterSettings& settings) {
  const std::string exportPath = joinPath(settings.xmlDirectory, note.exportName);
  const std::string& request = settings.inputGdtPath;
  using Kind = WatchNote::Kind;
  switch (note.kind) {
    case Kind::kExportAlreadyThere:
      return {"Export already there, not converted", exportPath};
    case Kind::kExportWithoutRequest:
      return {"Export without a request before it, not converted", exportPath};
    case Kind::kExportTie:
      return {"Export and request came at the same time, not paired", exportPath};
    case Kind::kExportInFuture:
      return {"Export dated in the future, not paired with the request", exportPath};
    // The request path sits inside the text here, so this kind must stay out of the log.
    case Kind::kExportWaiting:
      return {"Waiting for a request at " + quoted(request) + " to convert", exportPath};
    case Kind::kRequestAlreadyThere:
      return {"Request already there, still valid", request};
    case Kind::kRequestTooOldThere:
      return {"Request already there, too old, not used", request};
    case Kind::kRequestTooOld:
      return {"Request older than " + minutesText(settings.named.requestValidMinutes) +
                  ", no longer used",
              request};
    case Kind::kRequestUnanswered:
      return {"Request not answered by an export within " +
                  secondsText(settings.named.exportGraceSeconds) + ", no longer used",
              request};
    case Kind::kRequestNotUsed:
      break;
  }
  // Both paths are already in the text, and the empty path keeps printDecision from appending one
  // again.
  return {"Request " + quoted(request) + " not used for " + quoted(exportPath) + ": " +
              becauseText(note.because, settings.named),
          ""};
}

/// `text` with a small letter first, as the run log's watcher lines are.
std::string logOutcome(std::string text) {
  // Only ASCII capitals change: 'E' is 69, and 69 + 32 gives 101, 'e'. The empty check comes first
  // because text[0] is then no letter to convert.
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] = static_cast<char>(text[0] + 32);
  return text;
}

}  // namespace

void printDecision(const WatchDecision& decision, const ConverterSettings& settings) {
  for (const WatchNote& note : decision.notes) {
    const NoteLine line = lineOf(note, settings);
    writeConsole(line.text + (line.path.empty() ? "" : " " + quoted(line.path)) + "\r\n");
    // The log names the export by its name and holds no request path.
    const bool aboutExport = note.kind == WatchNote::Kind::kExportAlreadyThere ||
                             note.kind == WatchNote::Kind::kExportWithoutRequest ||
                             note.kind == WatchNote::Kind::kExportTie ||
                             note.kind == WatchNote::Kind::kExportInFuture;
    // Export notes log the export name in its own field. The two kinds excluded below have the
    // request path within their text; any other kind is logged without an export name.
    if (aboutExport)
      logWatch(settings.named.logFile, logOutcome(line.text), note.exportName);
    else if (note.kind != WatchNote::Kind::kExportWaiting &&
             note.kind != WatchNote::Kind::kRequestNotUsed)
      logWatch(settings.named.logFile, logOutcome(line.text));
  }
}

std::string asideText(AsideReason reason, const std::string& newPath) {
  const char* what = "";
  switch (reason) {
    case AsideReason::kBoundElsewhere:
      what = "Older export set aside";
      break;
    case AsideReason::kTooOld:
      what = "Export older than request valid for, set aside";
      break;
    case AsideReason::kRequestReplaced:
      what = "Export's request was replaced, set aside";
      break;
    case AsideReason::kRequestClosed:
      what = "Export's request closed before it was converted, set aside";
      break;
    case AsideReason::kAfterClosedRequest:
      what = "Export after a request that closed unanswered, set aside";
      break;
  }
  return std::string(what) + " " + quoted(newPath);
}

// Reports changes only, so a folder that is polled repeatedly does not fill the log. Starting with
// down_ false, the calls true, false, false, true write nothing, the failure, nothing, then the
// recovery. The result is always the usable value passed in.
bool FolderFault::update(bool usable, const std::string& path, const std::string& logFile) {
  if (usable == !down_) return usable;
  down_ = !usable;
  if (!usable) {
    watchError(logFile, errorText(what_, path));
    return usable;
  }
  // Recovery is no error, so it skips watchError and its "- " prefix; unlike a decision's log
  // line, this one keeps the path.
  const std::string text = back_ + " " + quoted(path);
  writeConsole(text + "\r\n");
  logWatch(logFile, text);
  return usable;
}
