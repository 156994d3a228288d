#ifndef XML2GDT_APP_SHA256_H_
#define XML2GDT_APP_SHA256_H_

#include <string>

/// The SHA-256 digest of `bytes` as 64 lowercase hexadecimal digits.
std::string sha256Hex(const std::string& bytes);

#endif  // XML2GDT_APP_SHA256_H_
