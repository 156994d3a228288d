#include "platform/console.h"

#include <cstdio>

void writeConsole(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }
