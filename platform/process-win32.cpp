/*
 * Supplies the process number from GetCurrentProcessId, widened to 64 bits.
 */
#include <windows.h>

#include "platform/process.h"

uint64_t currentProcessId() { return GetCurrentProcessId(); }
