// How many threads the program can run at once.
#pragma once

// The processors this process may run on (its affinity, which a container or `taskset` may
// narrow), at least 1.
unsigned UsableProcessorCount();
