/*
 * Checks readRequest and requestUseOf together on real files in a temporary folder, covering the
 * size limit and paths that hold no regular file.
 */
#include "app/request_reading.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/paths.h"
#include "tests/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Only builds the path and creates nothing, which the missing-file case relies on.
std::string joined(const TempDir& dir, const std::string& name) {
  return dir.path() + pathSeparator() + name;
}

}  // namespace

TEST(ReadRequestTest, OutcomeAndWhatItMeansForARun) {
  TempDir dir;
  // The two large cases sit on either side of the limit: the patient line is 13 bytes, so full.gdt
  // has 13 + (1048576 - 13) = 1048576 bytes and is read, while over.gdt has one more and is
  // refused.
  struct Case {
    const char* name;
    std::string bytes;  // empty name: nothing written
    ReadOutcome outcome;
    RequestUse use;
  } cases[] = {
      {"patient.gdt", "01330004711\r\n0123101Doe\r\n", ReadOutcome::kRead, RequestUse::kPatient},
      {"no-number.gdt", "0123101Doe\r\n", ReadOutcome::kRead, RequestUse::kNoPatient},
      {"full.gdt", "01330004711\r\n" + std::string(kMaxRequestBytes - 13, '\n'), ReadOutcome::kRead,
       RequestUse::kPatient},
      {"over.gdt", std::string(kMaxRequestBytes + 1, '\n'), ReadOutcome::kTooLarge,
       RequestUse::kEndsRun},
  };
  for (const Case& c : cases) {
    const RequestReading reading = readRequest(dir.write(c.name, c.bytes));
    EXPECT_EQ(c.outcome, reading.outcome) << c.name;
    EXPECT_EQ(c.use, requestUseOf(reading, false)) << c.name;
    // Requiring a patient changes only the kNoPatient result; the other uses stay the same.
    if (c.use == RequestUse::kNoPatient)
      EXPECT_EQ(RequestUse::kEndsRun, requestUseOf(reading, true)) << c.name;
    else
      EXPECT_EQ(c.use, requestUseOf(reading, true)) << c.name;
  }
  const RequestReading missing = readRequest(joined(dir, "missing.gdt"));
  EXPECT_EQ(ReadOutcome::kMissing, missing.outcome);
  EXPECT_EQ(RequestUse::kNoPatient, requestUseOf(missing, false));
  EXPECT_EQ(RequestUse::kEndsRun, requestUseOf(missing, true));
  // A folder exists but is no regular file, so its outcome differs from a missing file while the
  // run treats both alike.
  const RequestReading folder = readRequest(dir.path());
  EXPECT_EQ(ReadOutcome::kNotRegular, folder.outcome);
  EXPECT_EQ(RequestUse::kNoPatient, requestUseOf(folder, false));
}
