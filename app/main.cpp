/*
 * Sets up the console, splits the command line into words and runs the one command that the first
 * argument selects; what that command returns is the exit code.
 */
#include <string>
#include <vector>

#include "app/check.h"
#include "app/deliver_again.h"
#include "app/history_commands.h"
#include "app/options.h"
#include "app/run.h"
#include "app/watch.h"
#include "platform/console.h"

int main(int argc, char** argv) {
  prepareConsole();
  const std::vector<std::string> args = commandLineWords(argc, argv);
  switch (commandOf(args)) {
    case Command::kHelp:
      writeConsole(usageText());
      return 0;
    case Command::kVersion:
      writeConsole(versionText());
      return 0;
    case Command::kCheck:
      return runCheck(withoutOption(args));
    case Command::kWatch:
      return runWatch(withoutOption(args));
    case Command::kDeliverAgain:
      return runDeliverAgain(withoutOption(args));
    case Command::kHistory:
      return runHistory(withoutOption(args));
    case Command::kForget:
      return runForget(withoutOption(args));
    case Command::kConvert:
      // A conversion has no option word to take out, so runConversion below gets the words
      // unchanged.
      break;
  }
  return runConversion(args);
}
