// looptrail-levels: checks, balances and draws the game's levels (see --help).
#include <iostream>
#include <string>
#include <vector>

#include "tools/levels/level_tool.h"

#ifdef LOOPTRAIL_LEVEL_SHEETS
#include "platform/sdl/front_end.h"
#endif

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Without LOOPTRAIL_LEVEL_SHEETS the writer stays empty, and calling an empty std::function
    // throws, so code that takes it has to test it first.
    lt::PictureWriter writer;
#ifdef LOOPTRAIL_LEVEL_SHEETS
    writer = [](lt::Vec2 size, const std::function<void(lt::Canvas&)>& draw, const std::string& file, std::string& error) {
        // Adding 0.5 before the cast rounds to the nearest pixel: 799.6 becomes 800, not 799.
        lt::OffscreenPicture picture(static_cast<int>(size.x + 0.5f), static_cast<int>(size.y + 0.5f));
        if (!picture.Ok()) {
            error = picture.Error();
            return false;
        }
        // A font problem is just reported; the picture is still drawn.
        if (const std::string fonts = picture.FontProblem(); !fonts.empty()) std::cerr << "looptrail-levels: " << fonts << "\n";
        draw(picture.GetCanvas());
        return picture.WritePng(file, &error);
    };
#endif
    return lt::RunLevelTool(args, std::cout, std::cerr, writer);
}
