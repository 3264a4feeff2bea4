// How placements read in the event log: "Black 1 on North at (0.00, 3.00, 0.00)".
#pragma once

#include <cstdio>
#include <string>

#include "platform/math.h"

namespace lt {

inline std::string FormatPosition(Vec3 p) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "(%.2f, %.2f, %.2f)", static_cast<double>(p.x), static_cast<double>(p.y),
                  static_cast<double>(p.z));
    return buffer;
}

}  // namespace lt
