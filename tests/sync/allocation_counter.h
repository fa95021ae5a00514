// Counts calls of the global operator new in the program that links allocation_counter.cpp, which replaces
// it. For benchmarks that must show a timed loop does not allocate.
#pragma once

long allocationCount();
