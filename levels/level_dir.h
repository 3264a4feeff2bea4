#pragma once

#include <string>

namespace lt {

// The folder that holds the shipped level files.
std::string DefaultLevelDir();

}  // namespace lt
