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

void watchError(const std::string& logFile, const std::string& text) {
  writeConsole("- " + text + "\r\n");
  logWatch(logFile, text);
}

void watchLines(const std::string& logFile, const std::vector<HandOffLine>& lines) {
  for (const HandOffLine& line : lines)
    watchError(logFile,
               line.error ? errorText(line.what, line.path) : line.what + " " + quoted(line.path));
}

void printDecision(const WatchDecision& decision, const std::string& xmlFolder,
                   const std::string& requestPath, const std::string& logFile) {
  for (const std::string& name : decision.alreadyThere) {
    writeConsole("Export already there, not converted " + quoted(joinPath(xmlFolder, name)) +
                 "\r\n");
    logWatch(logFile, "export already there, not converted", name);
  }
  if (decision.requestAlreadyThere) {
    writeConsole("Request already there, not used " + quoted(requestPath) + "\r\n");
    logWatch(logFile, "request already there, not used");
  }
  if (decision.action == WatchAction::kWaitForRequest && decision.showWaiting)
    writeConsole("Waiting for a request at " + quoted(requestPath) + " to convert " +
                 quoted(joinPath(xmlFolder, decision.exportName)) + "\r\n");
}

bool FolderFault::update(bool usable, const std::string& path, const std::string& logFile) {
  if (usable == !down_) return usable;
  down_ = !usable;
  if (!usable) {
    watchError(logFile, errorText(what_, path));
    return usable;
  }
  const std::string text = back_ + " " + quoted(path);
  writeConsole(text + "\r\n");
  logWatch(logFile, text);
  return usable;
}
