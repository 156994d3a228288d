#include "platform/files.h"

bool sameFile(const FileIdentity& a, const FileIdentity& b) {
  return a.known && b.known && a.device == b.device && a.index == b.index;
}

std::string temporaryPathOf(const std::string& path) { return path + ".tmp"; }

ReplaceTarget replaceTargetOf(const std::string& path, const FileIdentity& a,
                              const FileIdentity& b) {
  for (const std::string& target : {path, temporaryPathOf(path)}) {
    FileIdentity identity;
    if (identityOf(target, &identity) == IdentityOutcome::kFailed) return ReplaceTarget::kUnknown;
    if (sameFile(identity, a) || sameFile(identity, b)) return ReplaceTarget::kOneOf;
  }
  return ReplaceTarget::kClear;
}
