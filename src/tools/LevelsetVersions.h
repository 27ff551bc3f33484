#pragma once

#include "compare/LevelsetDiff.h"
#include "files/WorkFileLoad.h"

#include <algorithm>
#include <string>
#include <vector>

namespace brakkel::tool {

// Two versions of a levelset, and what changed between them.
struct Versions {
    LoadedWorkFile before, after;
    // Empty when the stores hold every level; otherwise the levels they hold, store level k
    // being level levels[k - 1].
    std::vector<int> levels;
    LevelsetDiff diff;

    int storeLevel(int level) const {
        if (levels.empty())
            return level;
        return static_cast<int>(std::lower_bound(levels.begin(), levels.end(), level) -
                                levels.begin()) +
               1;
    }
};

// The two work files, each read on a thread of its own. Where they share grid and level
// count, only the levels whose lines differ are read into the stores (a comparison of a
// few changed levels in a large levelset reads no more than those), with every header line
// and the version line; otherwise, or when the text cannot tell (a line that holds no
// integer where one belongs, a file that ends within its levels), both are read whole,
// which says what is wrong.
Versions readVersions(const std::vector<std::string>& files);

} // namespace brakkel::tool
