#include "app/options.h"

#ifndef XML2GDT_VERSION
#error "XML2GDT_VERSION must be defined by the build"
#endif

namespace {

/// Each line of the usage text, without its line end.
const char* const kUsage[] = {
    "Usage:",
    "  xml2gdt                       read config.txt beside the program",
    "  xml2gdt <folder>              read config.txt in <folder>",
    "  xml2gdt <xml folder> <request file> <result file>",
    "                                use these paths, no config.txt",
    "  xml2gdt --check [<folder> | <xml folder> <request file> <result file>]",
    "                                show what a run would find and write;",
    "                                nothing is written, moved or deleted",
    "  xml2gdt --watch [<folder> | <xml folder> <request file> <result file>]",
    "                                stay running: convert each new export once it",
    "                                and a request are there and have settled",
    "  xml2gdt --help | -h | /?      this text",
    "  xml2gdt --version             the version",
    "A configuration folder named like an option is given as ./--check, say.",
    "",
    "config.txt, one setting per line:",
    "  1  the XML folder the device writes into",
    "  2  the request file of the practice software (TOLXEDV1.GDT)",
    "  3  the result file xml2gdt writes (EDV1TOLX.GDT)",
    "  4  no output | pause on fatal error | pause on error | pause | all output",
    "  5 and later, name = value:",
    "     record type = 6302 | 6310",
    "     character set = 7-bit | ibm | ansi",
    "                               of a 6310 record; default: the request's",
    "     request character set = 7-bit | ibm | ansi",
    "                               the request's; default: its 9206 line, else ibm",
    "     log file = <path>         one line per run appended to this file",
    "     archive folder = <path>   converted XML files are moved here",
    "     require patient = yes | no",
    "                               yes: no conversion without a patient number",
    "     settle time = <milliseconds>",
    "                               --watch: how long files must rest (1000)",
    "",
    "Exit codes:",
    "  0   the result was handed over; --check: a run would write it;",
    "      --watch: stopped",
    "  -1  no result was handed over, the inputs are as they were (255): no XML",
    "      file found or readable, the request unreadable or without patient",
    "      (require patient = yes), the result not written, an input in use or not",
    "      taken away, ...; --watch: could not start",
    "  1   --check: a run would not write a result",
};

}  // namespace

Command commandOf(const std::vector<std::string>& args) {
  if (args.size() < 2) return Command::kConvert;
  const std::string& word = args[1];
  if (word == "--help" || word == "-h" || word == "/?") return Command::kHelp;
  if (word == "--version") return Command::kVersion;
  if (word == "--check") return Command::kCheck;
  if (word == "--watch") return Command::kWatch;
  return Command::kConvert;
}

std::vector<std::string> withoutOption(const std::vector<std::string>& args) {
  std::vector<std::string> rest(args);
  if (rest.size() >= 2) rest.erase(rest.begin() + 1);
  return rest;
}

std::string programVersion() { return XML2GDT_VERSION; }

std::string versionText() { return "xml2gdt " + programVersion() + "\r\n"; }

std::string usageText() {
  std::string text;
  for (const char* line : kUsage) text += std::string(line) + "\r\n";
  return text;
}
