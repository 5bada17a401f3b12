#pragma once

#include <cstdlib>

// A promise of a parser that does not hold ends the run, so the fuzzer keeps the input
// that broke it and the corpus test fails on it.
inline void check(bool condition)
{
    if (!condition)
        std::abort();
}
