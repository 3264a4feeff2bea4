// looptrail-levels, the level tool: `check`, `balance` and `sheet` over level files. The
// commands live here, apart from main(), so tests can run them in-process.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "platform/math.h"

namespace lt {

class Canvas;

// Draws a picture of the given size with `draw` and writes it as a PNG; false with a reason
// when it cannot. A build without the SDL front end has none, and `sheet` says so.
using PictureWriter = std::function<bool(Vec2 size, const std::function<void(Canvas&)>& draw,
                                         const std::string& file, std::string& error)>;

std::string LevelToolUsage();

// Exit codes: 0 done (every level passes, for check), 1 problems found or a file that
// cannot be written, 2 bad arguments.
int RunLevelTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                 const PictureWriter& writer);

}  // namespace lt
