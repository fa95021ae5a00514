/*
 * Counts the cores this process may use, falling back to the machine's count, and derives a
 * default number of workers.
 */
#include "export_settings.h"

#include <sched.h>

#include <algorithm>
#include <thread>

int usableCores() {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (::sched_getaffinity(0, sizeof cores, &cores) == 0) {
        return std::max(1, CPU_COUNT(&cores));
    }
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

int defaultExportJobs(int cores) {
    // Whole division: 3 cores give 0, raised to 1.
    return std::clamp(cores / 4, 1, 8);
}
