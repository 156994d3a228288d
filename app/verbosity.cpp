/*
 * Maps the words of config.txt to levels and answers what a level does by comparing it with a
 * threshold.
 */
#include "app/verbosity.h"

#include "app/text_file.h"

namespace {

bool atLeast(Verbosity level, Verbosity threshold) {
  // Relies on the enumerators' order in Verbosity; moving one changes the answers below.
  return static_cast<int>(level) >= static_cast<int>(threshold);
}

}  // namespace

bool verbosityOfWord(const std::string& word, Verbosity* level) {
  // Only the input is lowered, so the table's words must be lower case; the whole word has to
  // match.
  const std::string lowered = lowerAscii(word);
  struct Named {
    const char* word;
    Verbosity level;
  };
  static const Named kWords[] = {{"no output", Verbosity::kNoOutput},
                                 {"pause on fatal error", Verbosity::kPauseOnFatalError},
                                 {"pause on error", Verbosity::kPauseOnError},
                                 {"pause", Verbosity::kPause},
                                 {"all output", Verbosity::kAllOutput}};
  for (const Named& named : kWords) {
    if (lowered == named.word) {
      *level = named.level;
      return true;
    }
  }
  return false;
}

// At kPauseOnError, for example, the two pause checks after this one hold, while this one and
// alwaysPauses do not.
bool printsProgress(Verbosity level) { return atLeast(level, Verbosity::kAllOutput); }
bool pausesOnEarlyEnd(Verbosity level) { return atLeast(level, Verbosity::kPauseOnFatalError); }
bool errorAsksForPause(Verbosity level) { return atLeast(level, Verbosity::kPauseOnError); }
bool alwaysPauses(Verbosity level) { return atLeast(level, Verbosity::kPause); }
