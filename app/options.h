#ifndef XML2GDT_APP_OPTIONS_H_
#define XML2GDT_APP_OPTIONS_H_

#include <string>
#include <vector>

/// What the command line asks for.
enum class Command { kConvert, kHelp, kVersion, kCheck, kWatch, kDeliverAgain, kHistory, kForget };

/// The command named by the first argument when it is exactly one of the
/// option words; kConvert otherwise. `args` are the command-line words, the
/// program's own path first.
Command commandOf(const std::vector<std::string>& args);

/// `args` without the option word: the program's path, then the rest.
std::vector<std::string> withoutOption(const std::vector<std::string>& args);

/// The version of the program, as the build states it ("1.1.0").
std::string programVersion();

/// The line that --version prints: "xml2gdt <version> (<short commit>)", or
/// without the commit for a build outside git.
std::string versionText();

/// The usage text that --help prints: command-line forms, config.txt, exit
/// codes; CR LF line ends.
std::string usageText();

#endif  // XML2GDT_APP_OPTIONS_H_
