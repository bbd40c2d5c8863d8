/*
 * Counts the set bits of the process's affinity mask (0x0F gives 4), else takes the standard
 * library's figure.
 */
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <thread>

#include "Processors.h"

unsigned UsableProcessorCount() {
  DWORD_PTR process = 0, system = 0;
  // The call can succeed with a zero mask when the process spans several processor groups.
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0)
    return static_cast<unsigned>(std::popcount(static_cast<std::uint64_t>(process)));
  return std::max(1u, std::thread::hardware_concurrency());
}
