/*
 * Supplies the process number from getpid, widened to 64 bits.
 */
#include <unistd.h>

#include "platform/process.h"

uint64_t currentProcessId() { return static_cast<uint64_t>(getpid()); }
