// The fuzz targets' one way to fail: a broken invariant prints what broke and aborts, which libFuzzer
// reports as a crash and keeps the input for.
#pragma once

#include <cstdio>
#include <cstdlib>

inline void fuzzCheck(bool condition, const char* target, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "%s fuzzer: %s\n", target, what);
        std::abort();
    }
}
