#ifndef XML2GDT_PLATFORM_PROCESS_H_
#define XML2GDT_PLATFORM_PROCESS_H_

#include <cstdint>

/// The system's number for this process: no other running process has it.
uint64_t currentProcessId();

#endif  // XML2GDT_PLATFORM_PROCESS_H_
