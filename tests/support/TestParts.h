#pragma once

#include <cstdio>
#include <cstdlib>
#include <utility>

// A program too long for one run on a busy machine is shared by n ctest entries:
// VEMBRO_TEST_PART "k/n" names the entry. A split table gives entry k the rows whose number
// leaves k when divided by n; a function given to one entry is skipped by the others. Without
// the variable, everything runs.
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

// Whether this entry runs what was given to entry k.
inline bool runs(int k)
{
    return part().second == 1 || part().first == k;
}

} // namespace TestParts

// Skips the function in the entries it was not given to.
#define TESTPARTS_ONLY_IN(k) \
    do { \
        if (!TestParts::runs(k)) \
            QSKIP("run by another entry of this program"); \
    } while (false)
