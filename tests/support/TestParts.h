#pragma once

#include <cstdio>
#include <cstdlib>
#include <utility>

// A program too long for one run on a busy machine is shared by several ctest entries. The
// first runs the rest; each other runs the functions (or function:row) its command line
// names. Entries that share a table's rows carry VEMBRO_TEST_PART "k/n": entry k gets the rows
// whose number leaves k when divided by n. Without the variable, everything runs.
namespace TestParts {

inline std::pair<int, int> part()
{
    static const std::pair<int, int> value = [] {
        const char* text = std::getenv("VEMBRO_TEST_PART");
        int k = 0;
        int n = 1;
        if (text && std::sscanf(text, "%d/%d", &k, &n) == 2 && n >= 1 && k >= 0 && k < n)
            return std::make_pair(k, n);
        return std::make_pair(0, 1);
    }();
    return value;
}

inline bool takes(int row)
{
    return row % part().second == part().first;
}

// Whether this is the first entry of a shared program, which leaves named functions to the others.
inline bool runsTheRest()
{
    static const bool shared = std::getenv("VEMBRO_TEST_PART") != nullptr;
    return shared && part().first == 0;
}

} // namespace TestParts

// Skips a function that another entry names in the entry that runs the rest.
#define TESTPARTS_ELSEWHERE() \
    do { \
        if (TestParts::runsTheRest()) \
            QSKIP("run by another entry of this program"); \
    } while (false)
