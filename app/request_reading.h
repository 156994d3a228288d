#ifndef XML2GDT_APP_REQUEST_READING_H_
#define XML2GDT_APP_REQUEST_READING_H_

#include <cstddef>
#include <string>

#include "app/patience.h"
#include "gdt/request.h"
#include "platform/files.h"

/// The most a request may hold: far more than it needs.
const size_t kMaxRequestBytes = 1024 * 1024;

/// What reading the request file gave.
struct RequestReading {
  ReadOutcome outcome = ReadOutcome::kMissing;
  GdtRequest request;     // parsed when it was read
  std::string bytes;      // as read
  FileIdentity identity;  // set when the file was opened
};

/// Reads and parses the request at `path` (a regular file of at most
/// kMaxRequestBytes); while another program holds it open, tries again as
/// long as `patience` (when given) lasts.
RequestReading readRequest(const std::string& path, Patience* patience = nullptr);

/// Whether the request file was read.
inline bool wasRead(const RequestReading& reading) { return reading.outcome == ReadOutcome::kRead; }

/// How a run goes on after reading the request.
enum class RequestUse {
  kPatient,    // it names a patient
  kNoPatient,  // missing, no file, or no patient number: the run converts without
  kInUse,      // another program kept it open for itself: the run ends
  kEndsRun,    // there but unreadable: nobody knows whose examination it is
};

/// What the request means for a run; with `requirePatient` a request
/// without a patient number ends the run too.
RequestUse requestUseOf(const RequestReading& reading, bool requirePatient);

#endif  // XML2GDT_APP_REQUEST_READING_H_
