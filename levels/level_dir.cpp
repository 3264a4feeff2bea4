#include "levels/level_dir.h"

#include <cstdlib>

namespace lt {

std::string DefaultLevelDir() {
    // An installed or relocated build can point at its level files with LOOPTRAIL_LEVELS.
    if (const char* dir = std::getenv("LOOPTRAIL_LEVELS"); dir != nullptr && *dir != '\0') return dir;
    return LOOPTRAIL_LEVEL_DIR;
}

}  // namespace lt
