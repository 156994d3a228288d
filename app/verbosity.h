#ifndef XML2GDT_APP_VERBOSITY_H_
#define XML2GDT_APP_VERBOSITY_H_

#include <string>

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

#endif  // XML2GDT_APP_VERBOSITY_H_
