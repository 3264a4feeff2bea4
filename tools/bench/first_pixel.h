// Times a program from its launch to the first pixel its window puts on the X screen (a
// window centred on the screen: its centre pixel changes), polling the screen as fast as it
// answers. The program is ended once it has shown.
#pragma once

#include <string>
#include <vector>

namespace lt {

bool TimeFirstPixel(const std::vector<std::string>& command, double* seconds, std::string* error);

}  // namespace lt
