#ifndef XML2GDT_APP_DELIVER_AGAIN_H_
#define XML2GDT_APP_DELIVER_AGAIN_H_

#include <string>
#include <vector>

/// What --deliver-again did with an export.
struct DeliverAgain {
  std::string text;   // its console lines, each ended by CR LF
  bool done = false;  // the export is there to be delivered again
};

/// Makes the export at `path` one to be delivered again: its examination's
/// identity taken out of its folder's ledger, then, for an export set aside
/// (".delivered" or ".not-converted"), renamed back to its ".xml" name (the
/// next free one: " (2)", ... before ".xml"). An export of another name
/// keeps it.
DeliverAgain deliverAgain(const std::string& path);

/// The --deliver-again command; `args` are the command-line words without
/// the option word. Returns 0 when done, -1 otherwise. Never pauses.
int runDeliverAgain(const std::vector<std::string>& args);

#endif  // XML2GDT_APP_DELIVER_AGAIN_H_
