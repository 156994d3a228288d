#ifndef XML2GDT_APP_CONFIG_H_
#define XML2GDT_APP_CONFIG_H_

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "gdt/charset.h"

/// How much a run tells and when it waits for a key, from line 4 of
/// config.txt. Each level does what the one before it does, and more.
enum class Verbosity {
  kNoOutput,           // "no output": never waits
  kPauseOnFatalError,  // "pause on fatal error": waits when the run ends early
  kPauseOnError,       // "pause on error": also waits after any reported error
  kPause,              // "pause": waits at the end of every run
  kAllOutput,          // "all output": also prints the "+ " progress lines
};

/// The level a run has when nothing sets one.
const Verbosity kDefaultVerbosity = Verbosity::kPauseOnError;

/// The level for a line-4 word (ASCII letters in any case); false for none.
bool verbosityOfWord(const std::string& word, Verbosity* level);

/// Whether the "+ " progress lines are printed.
bool printsProgress(Verbosity level);
/// Whether a run that ends early (no usable XML file) waits for a key.
bool pausesOnEarlyEnd(Verbosity level);
/// Whether a reported error makes the run wait for a key at its end.
bool errorAsksForPause(Verbosity level);
/// Whether every run waits for a key at its end.
bool alwaysPauses(Verbosity level);

/// The record type of the result file.
enum class RecordType { k6302, k6310 };

/// The `name = value` settings that may follow the fixed lines of config.txt.
struct NamedSettings {
  RecordType recordType = RecordType::k6302;
  std::optional<CharacterSet> characterSet;         // unset: the request's, else ansi
  std::optional<CharacterSet> requestCharacterSet;  // unset: the request's 9206, else ibm
  std::string logFile;                              // empty: none
  std::string archiveFolder;                        // empty: none
};

/// The settings of one run.
struct ConverterSettings {
  std::string xmlDirectory;
  std::string inputGdtPath;
  std::string outputGdtPath;
  Verbosity verbosity = kDefaultVerbosity;
  NamedSettings named;  // lines 5 and later of config.txt
};

/// The defaults: the XML directory is `programDir`, the request and result
/// files lie in it, the default level.
ConverterSettings defaultSettings(const std::string& programDir);

/// A remark about one line of config.txt from the fifth on.
struct ConfigNote {
  enum class Kind {
    kIgnored,  // no '=' in it
    kInvalid,  // a known name with a value it does not take
  };
  Kind kind;
  size_t line;       // counted from 1
  std::string text;  // the line as written
};

/// What the console says of `note`, without the line's mark and end:
/// "Ignored line N of config file" (a progress line) or "Invalid setting on
/// line N of config file" (an error line).
std::string noteText(const ConfigNote& note);

/// Takes the lines of config.txt into `settings`: line 1 the XML folder (one
/// trailing backslash dropped), lines 2 and 3 the request and the result,
/// line 4 the level word, later lines `name = value` settings (a later line
/// overrides an earlier one, an invalid value keeps the setting as it was).
/// Appends a note per ignored or invalid line, in line order. True when there
/// are at least three lines; otherwise `settings` is unchanged.
bool applyConfigLines(const std::vector<std::string>& lines, ConverterSettings* settings,
                      std::vector<ConfigNote>* notes);

/// The most config.txt may hold: far more than it needs.
const size_t kMaxConfigBytes = 1024 * 1024;

/// Reads config.txt at `path` into `settings` and `notes` (applyConfigLines);
/// false when it is not a readable regular file or has fewer than three
/// lines, and then `settings` is unchanged.
bool loadConfigFile(const std::string& path, ConverterSettings* settings,
                    std::vector<ConfigNote>* notes);

#endif  // XML2GDT_APP_CONFIG_H_
