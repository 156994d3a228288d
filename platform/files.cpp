/*
 * File helpers that make no system call of their own: they derive names from a path, compare
 * identities, and build on identityOf and writeNewFile for the rest.
 */
#include "platform/files.h"

bool sameFile(const FileIdentity& a, const FileIdentity& b) {
  return a.known && b.known && a.device == b.device && a.index == b.index;
}

std::string temporaryPathOf(const std::string& path) { return path + ".tmp"; }

std::string copyPartPathOf(const std::string& path) { return path + ".part"; }

ReplaceTarget replaceTargetOf(const std::string& path, const FileIdentity& a, const FileIdentity& b,
                              std::string* which) {
  for (const std::string& target : {path, temporaryPathOf(path)}) {
    FileIdentity identity;
    ReplaceTarget found = ReplaceTarget::kClear;
    // A missing target is no failure: its identity stays unknown, matches neither file and counts
    // as clear. The loop then goes on to the temporary file.
    if (identityOf(target, &identity) == IdentityOutcome::kFailed)
      found = ReplaceTarget::kUnknown;
    else if (sameFile(identity, a) || sameFile(identity, b))
      found = ReplaceTarget::kOneOf;
    if (found == ReplaceTarget::kClear) continue;
    if (which) *which = target;
    return found;
  }
  return ReplaceTarget::kClear;
}

bool createNewFile(const std::string& path, const std::string& bytes) {
  return writeNewFile(path, bytes) == WriteOutcome::kWritten;
}
