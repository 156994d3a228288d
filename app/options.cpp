/*
 * Decides which command the command line asks for and builds the texts of --help and --version.
 * The choice rests on the first argument alone, and withoutOption then removes that word, so that
 * a command sees its arguments where a plain conversion would. The usage text is put together from
 * fixed line tables and from lines built at run time out of the word tables and default values of
 * the settings, which keeps the listed values in step with them. The tables are pieces of one text
 * and depend on the order in which usageText joins them.
 */
#include "app/options.h"

#include "app/config.h"
#include "version_commit.h"

#ifndef XML2GDT_VERSION
#error "XML2GDT_VERSION must be defined by the build"
#endif

namespace {

/// The usage text's lines up to the words of --pairing.
const char* const kCommands[] = {
    "Usage:",
    "  xml2gdt                       read config.txt beside the program",
    "  xml2gdt <folder>              read config.txt in <folder>",
    "  xml2gdt <xml folder> <request file> <result file>",
    "                                use these paths, no config.txt",
    "  xml2gdt --check [<folder> | <xml folder> <request file> <result file>]",
    "                                show what a run would find and write;",
    "                                nothing is written, moved or deleted",
    "  xml2gdt --watch [<folder>]",
    "  xml2gdt --watch --pairing=<order> <xml folder> <request file> <result file>",
    "                                stay running: convert each new export for its",
    "                                request once both have settled, in the order",
    "                                the practice works in: pairing in config.txt,",
    "                                else --pairing=<order> before the three paths:",
};

/// The usage text's lines after the forms of --watch, up to line 4 of config.txt.
const char* const kMoreCommands[] = {
    "  xml2gdt --deliver-again <export file>",
    "                                an export set aside as already delivered",
    "                                (.delivered): no longer counted as delivered,",
    "                                renamed back to .xml for the next conversion",
    "  xml2gdt --history <patient number> [<folder>]",
    "                                the patient's examinations in the history file",
    "  xml2gdt --forget <patient number> <yyyymmdd_hhmmss> [<folder>]",
    "  xml2gdt --forget <patient number> all [--yes] [<folder>]",
    "                                remove the patient's examination of that time,",
    "                                or all of them (without --yes: list them only)",
    "  xml2gdt --help | -h | /?      this text",
    "  xml2gdt --version             the version",
    "A configuration folder named like an option is given as ./--check, say.",
    "",
    "config.txt, one setting per line:",
    "  1  the XML folder the device writes into",
    "  2  the request file of the practice software (TOLXEDV1.GDT)",
    "  3  the result file xml2gdt writes (EDV1TOLX.GDT)",
};

/// The lines from line 4 of config.txt on: the values each setting takes,
/// in the words config.txt is read with.
std::vector<std::string> settingLines() {
  // Puts continuation lines under the column where the explanations of "log file" and "archive
  // folder" start. The lines are built as strings, not kept in a constant table like the others,
  // because they take in words and default numbers from other tables.
  const std::string indent = "                               ";
  return {
      "  4  " + usageWords(kLevelWords),
      "  5 and later, name = value:",
      "     record type = " + usageWords(kRecordTypeWords),
      "     character set = " + usageWords(kCharacterSetWords),
      indent + "of a 6310 record; default: the request's",
      "     request character set = " + usageWords(kCharacterSetWords),
      indent + "the request's; default: its 9206 line, else " +
          wordOfValue(kCharacterSetWords, CharacterSet::Ibm),
      "     log file = <path>         one line per run appended to this file",
      "     archive folder = <path>   converted XML files are moved here",
      "     require patient = " + usageWords(kYesNoWords),
      indent + wordOfValue(kYesNoWords, true) + ": no conversion without a patient number",
      "     settle time = <milliseconds>",
      indent + "--watch: how long files must rest (" + std::to_string(kDefaultSettleTimeMs) + ")",
      "     report folder = <folder>  a PDF report of each conversion is put here",
      "     report folder in record = <folder>",
      indent + "the report folder as the practice software",
      indent + "sees it; default: as written, made absolute",
      "     report language = " + usageWords(kReportLanguageWords),
      indent +
          "of the report; default: " + wordOfValue(kReportLanguageWords, kDefaultReportLanguage),
      "     pairing = " + usageWords(kPairingWords),
      indent + "--watch: the order the practice works in; no",
      indent + "default, --watch does not start without it",
      "     request valid for = <minutes>",
      indent + "--watch: how long a request is used (" +
          std::to_string(kDefaultRequestValidMinutes) + ")",
      "     export grace = <seconds>",
      indent + "--watch, export first: how long a request",
      indent + "waits for an export written after it (" +
          std::to_string(kDefaultExportGraceSeconds) + ")",
      "     history file = <path>     every examination delivered is kept in this",
      indent + "SQLite file, by patient number",
  };
}

/// The usage text's lines after the settings.
const char* const kExitCodes[] = {
    "",
    "Exit codes:",
    "  0   the result was handed over; --check: a run would write it;",
    "      --deliver-again: the export is there to be delivered again;",
    "      --watch: stopped; --history, --forget: done",
    "  -1  no result was handed over, the inputs are as they were (255): no XML",
    "      file found or readable, the request unreadable or without patient",
    "      (require patient = yes), the result not written, an input in use or not",
    "      taken away, ...; --watch: could not start; --deliver-again: the export",
    "      could not be read, taken out of the ledger or renamed; --history,",
    "      --forget: no history file set, or it cannot be read or changed",
    "  1   --check: a run would not write a result; --history, --forget: no such",
    "      examination",
};

}  // namespace

// Compares whole words, case included, and looks at no later argument: "--CHECK", or "--check" in
// second place, gives kConvert. A new option needs a line here, a case in main and its lines in
// the usage text.
Command commandOf(const std::vector<std::string>& args) {
  // args[0] is the program's path, so with fewer than two words there is no args[1] to read.
  if (args.size() < 2) return Command::kConvert;
  const std::string& word = args[1];
  if (word == "--help" || word == "-h" || word == "/?") return Command::kHelp;
  if (word == "--version") return Command::kVersion;
  if (word == "--check") return Command::kCheck;
  if (word == "--watch") return Command::kWatch;
  if (word == "--deliver-again") return Command::kDeliverAgain;
  if (word == "--history") return Command::kHistory;
  if (word == "--forget") return Command::kForget;
  // Any other word is taken as an argument of a conversion, such as its configuration folder. That
  // is why "./--check" reaches a folder named like an option.
  return Command::kConvert;
}

// Drops the second word whatever it is, without checking that it is an option, so it may be called
// only after commandOf has returned something else than kConvert. {"xml2gdt", "--check", "in"}
// becomes {"xml2gdt", "in"}; the program's path stays first, as in the full command line.
std::vector<std::string> withoutOption(const std::vector<std::string>& args) {
  std::vector<std::string> rest(args);
  // With the program's path alone, begin() + 1 would be the end, which erase must not be given.
  if (rest.size() >= 2) rest.erase(rest.begin() + 1);
  return rest;
}

// XML2GDT_VERSION has to be a string literal for this conversion; the check at the top of the file
// stops a build that does not define it.
std::string programVersion() { return XML2GDT_VERSION; }

std::string versionText() {
  // Held as a string so that an empty commit can be told at run time; the brackets are then left
  // out together with the blank before them. Version 1.2.3 with commit 0123abc gives "xml2gdt
  // 1.2.3 (0123abc)", without a commit "xml2gdt 1.2.3".
  const std::string commit = XML2GDT_COMMIT;
  return "xml2gdt " + programVersion() + (commit.empty() ? "" : " (" + commit + ")") + "\r\n";
}

std::string usageText() {
  std::string text;
  // The table's last line ends in a colon that introduces the pairing options, so the loop over
  // kPairingWords has to follow directly. The table entries carry no line end; each loop adds CR
  // LF.
  for (const char* line : kCommands) text += std::string(line) + "\r\n";
  // The option's words are the setting's.
  for (const SettingWord<Pairing>& order : kPairingWords)
    text += "                                " + pairingOption(order.value) + "\r\n";
  for (const char* line : kMoreCommands) text += std::string(line) + "\r\n";
  for (const std::string& line : settingLines()) text += line + "\r\n";
  // The table's first entry is empty and becomes the blank line that sets the exit codes apart
  // from the settings.
  for (const char* line : kExitCodes) text += std::string(line) + "\r\n";
  return text;
}
