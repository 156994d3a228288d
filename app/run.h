#ifndef XML2GDT_APP_RUN_H_
#define XML2GDT_APP_RUN_H_

#include <string>
#include <vector>

#include "app/config.h"
#include "app/reporter.h"
#include "app/steps.h"

/// How long a run waits while another one hands over a result in the same
/// place, in milliseconds.
const int kTurnWaitMs = 10000;

/// How a conversion ended.
enum class RunEnd {
  kEarly,          // nothing to convert, or it could not be read: the inputs stay
  kReachedResult,  // the run got as far as the result file
};

/// One conversion with the settled `settings`: the newest export converted
/// for the request, the result handed over, the inputs taken away, the run
/// logged. Prints its lines through `reporter`; never waits for a key.
/// `listed`, when given, is the XML folder as the caller has just listed it,
/// taken instead of a listing of the run's own.
RunEnd convertOnce(const ConverterSettings& settings, Reporter* reporter,
                   const Exports* listed = nullptr);

/// Performs one conversion; `args` are the command-line words, the program's
/// own path first. Returns the exit code: 0 when the run reached the result
/// file, -1 when it ended early.
int runConversion(const std::vector<std::string>& args);

#endif  // XML2GDT_APP_RUN_H_
