/*
 * Names an examination by its device texts where they suffice, otherwise by a digest of the
 * export's bytes.
 */
#include "app/identity.h"

#include "app/counted_text.h"
#include "app/sha256.h"

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool usable(const std::string& text) { return !text.empty() && text.size() <= kMaxIdentityText; }

}  // namespace

bool timeHasSeconds(const std::string& time) {
  int groups = 0;
  int digits = 0;
  for (size_t i = 0; i < time.size(); ++i) {
    if (!isDigit(time[i])) continue;
    ++digits;
    // A digit after a non-digit opens a group: "09:41" has two groups and four digits, so no
    // seconds; "09-41-1" has three groups.
    if (i == 0 || !isDigit(time[i - 1])) ++groups;
  }
  return groups >= 3 || digits >= 6;
}

std::string examinationIdentity(const IdentityTexts& texts, const std::string& exportBytes) {
  if (usable(texts.machineNo) && usable(texts.date) && usable(texts.time) &&
      timeHasSeconds(texts.time))
    return "device " + countedText(texts.machineNo) + " " + countedText(texts.date) + " " +
           countedText(texts.time);
  return "sha256 " + sha256Hex(exportBytes);
}
