#include <string>
#include <vector>

#include "app/run.h"
#include "platform/console.h"

int main(int argc, char** argv) {
  prepareConsole();
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.push_back(argv[i] ? argv[i] : "");
  return runConversion(args);
}
