#include <string>
#include <vector>

#include "app/check.h"
#include "app/options.h"
#include "app/run.h"
#include "platform/console.h"

int main(int argc, char** argv) {
  prepareConsole();
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.push_back(argv[i] ? argv[i] : "");
  switch (commandOf(args)) {
    case Command::kHelp:
      writeConsole(usageText());
      return 0;
    case Command::kVersion:
      writeConsole(versionText());
      return 0;
    case Command::kCheck:
      return runCheck(withoutOption(args));
    case Command::kConvert:
      break;
  }
  return runConversion(args);
}
