#include "app/run_log.h"

#include <cstdio>
#include <new>

#include "app/options.h"
#include "platform/files.h"

namespace {

/// `text` with every tab, CR and LF made a blank, so that it stays one field.
std::string field(std::string text) {
  for (char& c : text)
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  return text;
}

std::string timeText(const LocalTime& time) {
  char text[80];
  std::snprintf(text, sizeof(text), "%04d-%02d-%02d %02d:%02d:%02d", time.year, time.month,
                time.day, time.hour, time.minute, time.second);
  return text;
}

/// Whole days with their sign, "+2" or "-31"; "-" for none.
std::string daysText(const std::optional<int64_t>& days) {
  if (!days) return "-";
  return (*days > 0 ? "+" : "") + std::to_string(*days);
}

const char* inputsText(InputsLeft inputs) {
  switch (inputs) {
    case InputsLeft::kDeleted:
      return "inputs deleted";
    case InputsLeft::kRequestKept:
      return "request kept";
    case InputsLeft::kNone:
      return "-";
    case InputsLeft::kKept:
      break;
  }
  return "inputs kept";
}

/// `text` as a field, "-" when empty.
std::string orDash(const std::string& text) { return text.empty() ? "-" : field(text); }

std::string orDash(const std::optional<LocalTime>& time) { return time ? timeText(*time) : "-"; }

}  // namespace

std::string runLogLine(const RunLogEntry& entry) {
  // The fields in their order; a new one goes at the end.
  const std::string fields[] = {
      timeText(entry.time),
      field(programVersion()),
      field(entry.outcome),
      orDash(entry.xmlName),
      std::to_string(entry.recordBytes),
      inputsText(entry.inputs),
      std::to_string(entry.setAside),
      orDash(entry.report),
      orDash(entry.requestWritten),
      orDash(entry.exportWritten),
      daysText(entry.deviceDays),
      entry.historyKept ? (*entry.historyKept ? "kept" : "not kept") : "-",
  };
  std::string line = fields[0];
  for (size_t i = 1; i < sizeof(fields) / sizeof(fields[0]); ++i) line += '\t' + fields[i];
  return line + "\r\n";
}

bool appendRunLog(const std::string& path, const std::string& line, uint64_t limit) {
  uint64_t size = 0;
  if (fileSizeOf(path, &size) && size + line.size() > limit && !renameReplacing(path, path + ".1"))
    return false;
  return appendToFile(path, line);
}

void writeRunLog(const std::string& path, RunLogEntry entry) {
  if (path.empty()) return;
  if (!localTimeOf(currentTime(), &entry.time)) entry.time = LocalTime();
  // The run may be ending because memory ran out; its log is not worth more.
  try {
    appendRunLog(path, runLogLine(entry));
  } catch (const std::bad_alloc&) {
  }
}
