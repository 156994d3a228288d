#ifndef XML2GDT_APP_IDENTITY_H_
#define XML2GDT_APP_IDENTITY_H_

#include <cstddef>
#include <string>

// The identity of an examination: what every copy a device writes of one
// examination has in common, so that an examination written again is known
// as the same one.

/// The longest serial number, date or time text an identity is made of.
const size_t kMaxIdentityText = 64;

/// The device texts of an export an identity is made of, as written.
struct IdentityTexts {
  std::string machineNo;  // nsCommon:MachineNo, the device's serial number
  std::string date;       // nsCommon:Date
  std::string time;       // nsCommon:Time
};

/// Whether the time text `time` states seconds: three groups of digits
/// ("09:41:12"), or six digits in all ("094112").
bool timeHasSeconds(const std::string& time);

/// The identity of the examination in the export `exportBytes` whose device
/// texts are `texts`: "device <serial> <date> <time>", each text as written
/// with its length before it ("device 6:100234 10:2026-12-15 8:09:41:12"),
/// when the serial number and the date are there and the time has seconds
/// (two examinations of one device never share a second); otherwise, and for
/// a text longer than kMaxIdentityText, "sha256 <digest of the bytes>". One
/// line of printable text or not, it is compared byte for byte.
std::string examinationIdentity(const IdentityTexts& texts, const std::string& exportBytes);

#endif  // XML2GDT_APP_IDENTITY_H_
