/*
 * Counts the CPUs in the calling thread's affinity mask, else takes the standard library's figure.
 */
#include "Processors.h"

#include <algorithm>
#include <sched.h>
#include <thread>

unsigned UsableProcessorCount() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return static_cast<unsigned>(CPU_COUNT(&set));
  // hardware_concurrency gives 0 when it cannot tell.
  return std::max(1u, std::thread::hardware_concurrency());
}
