/*
 * Makes an export that was already delivered eligible for delivery once more. deliverAgain() reads
 * the file, computes its examination identity, removes that from the ledger in the export's folder
 * and then gives a file set aside its ".xml" name back. Each step adds to the result's text or
 * ends the work early, and done is set only at the very end. runDeliverAgain() prints the text and
 * turns done into the exit code.
 */
#include "app/deliver_again.h"

#include <cstdio>

#include "app/archive.h"
#include "app/console_reporter.h"
#include "app/export_file.h"
#include "app/exports.h"
#include "app/identity.h"
#include "app/ledger.h"
#include "app/patience.h"
#include "app/quoted.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace {

/// How many names are tried for the export renamed back.
const int kMaxNames = 10000;

/// The ".xml" name an export set aside had; empty for another name.
std::string nameBack(const std::string& name) {
  // A name counts only if it ends as an XML name once the suffix is taken off; the first reason
  // that fits wins.
  for (AsideWhy why : {AsideWhy::kDelivered, AsideWhy::kNotConverted}) {
    const std::string before = nameBeforeAside(name, why);
    if (isXmlName(before)) return before;
  }
  return std::string();
}

/// Renames `path` to the first free of `name`, "name (2).xml", ... in its
/// folder; the new path, or empty when none could be taken.
std::string renameBack(const std::string& path, const std::string& name) {
  const std::string folder = folderOfPath(path);
  for (int attempt = 1; attempt <= kMaxNames; ++attempt) {
    const std::string target = joinPath(folder, archivedName(name, attempt));
    switch (moveWithoutReplacing(path, target, Durability::kNow)) {
      case MoveOutcome::kMoved:
        return target;
      case MoveOutcome::kTargetTaken:
        continue;
      case MoveOutcome::kMissing:
      case MoveOutcome::kInUse:
      case MoveOutcome::kFailed:
        break;
    }
    // Reached only after a failure that another name would not cure, since a taken target
    // continues the loop. The break inside the switch leaves just the switch; this one ends the
    // loop.
    break;
  }
  return std::string();
}

// Has the form of the reporter's error lines but is returned as text, so deliverAgain() itself
// prints nothing.
std::string errorLine(const std::string& what, const std::string& path) {
  return "- " + errorText(what, path) + "\r\n";
}

}  // namespace

DeliverAgain deliverAgain(const std::string& path) {
  DeliverAgain result;
  // The identity as a run computes it: the export's texts as read, or its bytes.
  std::string bytes;
  FileIdentity file;
  Patience patience;
  const ReadOutcome read = tryPatiently(&patience, ReadOutcome::kInUse, [&] {
    return readRegularFile(path, kMaxXmlBytes, &bytes, &file);
  });
  if (read == ReadOutcome::kInUse) {
    result.text = errorLine("XML file is in use", path);
    return result;
  }
  if (read != ReadOutcome::kRead) {
    result.text = errorLine("loading input XML file", path);
    return result;
  }
  Export xml;
  IdentityTexts texts;
  // When the bytes do not parse, the three texts stay empty and the identity is computed from them
  // and the bytes.
  if (parseExport(bytes, ExportReadings::kAsRead, &xml)) {
    const Conversion conversion = readingsOf(xml).asRead;
    texts = {conversion.machineNo, conversion.date, conversion.time};
  }
  const std::string identity = examinationIdentity(texts, bytes);
  const std::string ledger = ledgerPathOf(folderOfPath(path));
  switch (removeFromLedger(ledger, identity)) {
    case LedgerRemoval::kRemoved:
      result.text = "Export " + quoted(path) + ": no longer counted as delivered in " +
                    quoted(ledger) + "\r\n";
      break;
    // Not an error: the work goes on to the renaming, so a call repeated after a failed rename can
    // still finish.
    case LedgerRemoval::kNotThere:
      result.text =
          "Export " + quoted(path) + ": not counted as delivered in " + quoted(ledger) + "\r\n";
      break;
    // Returns before the renaming, so the file keeps its present name while the ledger could not
    // be changed.
    case LedgerRemoval::kFailed:
      result.text = errorLine("changing delivered examinations", ledger);
      return result;
  }
  const std::string name = nameBack(nameOfPath(path));
  std::string exportPath = path;
  if (!name.empty()) {
    exportPath = renameBack(path, name);
    if (exportPath.empty()) {
      result.text += errorLine("renaming export set aside", path);
      return result;
    }
    result.text += "Renamed to " + quoted(exportPath) + "\r\n";
  }
  // By now the ledger no longer counts the export, yet done stays false because the user still has
  // to rename the file.
  if (!isXmlName(nameOfPath(exportPath))) {
    result.text += "Its name does not end in .xml: rename it so that a conversion finds it.\r\n";
    return result;
  }
  result.text +=
      "Have the practice software ask for that patient again: the next conversion "
      "may hand it over.\r\n";
  result.done = true;
  return result;
}

int runDeliverAgain(const std::vector<std::string>& args) {
  // The path is args[1], so exactly two entries are needed.
  if (args.size() != 2) {
    writeConsole("Usage: xml2gdt --deliver-again <export file>\r\n");
    return -1;
  }
  const DeliverAgain result = deliverAgain(args[1]);
  writeConsole(result.text);
  std::fflush(stdout);
  return result.done ? 0 : -1;
}
