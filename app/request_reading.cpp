/*
 * Reads and parses the request file, then maps the outcome to how the run goes on.
 */
#include "app/request_reading.h"

#include "platform/text.h"

RequestReading readRequest(const std::string& path, Patience* patience) {
  RequestReading reading;
  auto read = [&] {
    return readRegularFile(path, kMaxRequestBytes, &reading.bytes, &reading.identity);
  };
  // Only kInUse is retried; without a patience there is a single try.
  reading.outcome = patience ? tryPatiently(patience, ReadOutcome::kInUse, read) : read();
  if (wasRead(reading)) reading.request = parseRequest(splitTextLines(reading.bytes));
  return reading;
}

RequestUse requestUseOf(const RequestReading& reading, bool requirePatient) {
  switch (reading.outcome) {
    case ReadOutcome::kInUse:
      return RequestUse::kInUse;
    case ReadOutcome::kTooLarge:
    case ReadOutcome::kFailed:
      return RequestUse::kEndsRun;
    case ReadOutcome::kRead:
    case ReadOutcome::kMissing:
    case ReadOutcome::kNotRegular:
      // Nothing was parsed for a missing or non-regular file, so it meets the patient number test
      // with a default request.
      break;
  }
  if (reading.request.hasPatientNumber) return RequestUse::kPatient;
  return requirePatient ? RequestUse::kEndsRun : RequestUse::kNoPatient;
}
