/*
 * Measures how well screens can be read and pressed, from a JSON description of a screen, its
 * drawn pixels, or lists of marks and spots. Each check adds to a CheckResult the caller owns: it
 * counts the screens seen and passed, keeps the worst figure and lists the misses. The colour
 * checks share one path, from channel to linear light to luminance to contrast ratio. Table then
 * prints the collected results. A CheckResult should serve one check, since its single worst
 * figure is compared on that check's own scale.
 */
#include "tools/a11y/checks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <sstream>

namespace lt::a11y {

namespace {

// Undoes the sRGB curve: a channel of 0 to 255 becomes linear light of 0 to 1. Dark levels use the
// straight part, so 10 gives 0.0392 / 12.92, about 0.003; 255 gives 1.
double Linear(double channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The way back from Linear. The clamp is needed because the matrices in Simulate can leave the
// range: full red and green under the first row of kProtan make about 1.2, and pure blue goes
// below 0.
double Encoded(double linear) {
    const double c = std::clamp(linear, 0.0, 1.0);
    return 255.0 * (c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055);
}

// Two decimals for reading. Checks compare the unrounded value, so a ratio of 4.496 fails a limit
// of 4.5 although it prints as 4.50.
std::string Figure(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", v);
    return buffer;
}

// Takes the first three entries, in levels of 0 to 255. An alpha in the fourth place is left to
// the caller, and a missing entry throws.
Rgb ColorOf(const nlohmann::json& color) {
    return {color.at(0).get<double>(), color.at(1).get<double>(), color.at(2).get<double>()};
}

// Left, top, width and height in logical pixels, with y growing downwards as in the picture.
struct Box {
    double x, y, w, h;
};

Box BoxOf(const nlohmann::json& rect) {
    return {rect.at(0).get<double>(), rect.at(1).get<double>(), rect.at(2).get<double>(), rect.at(3).get<double>()};
}

// What a player can press now: drawn, not behind a panel or a card, and interactable.
bool Live(const nlohmann::json& button) {
    // A field that is left out counts in the button's favour, so a button with none of the three
    // is live and gets checked.
    return button.value("visible", true) && !button.value("inactive", false) && button.value("interactable", true);
}

}  // namespace

// The caller keeps x and y inside the picture; nothing is checked here. Pixels lie row by row,
// four bytes each: at width 100, pixel (2, 1) starts at byte (100 + 2) * 4 = 408. The casts come
// first so the product is not worked out in int. The fourth byte is ignored.
Rgb Picture::At(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return {static_cast<double>(rgba[i]), static_cast<double>(rgba[i + 1]), static_cast<double>(rgba[i + 2])};
}

// The weights add up to 1, so white gives 1 and black 0.
double Luminance(Rgb c) { return 0.2126 * Linear(c.r) + 0.7152 * Linear(c.g) + 0.0722 * Linear(c.b); }

// The lighter colour goes on top, so the order of the arguments does not matter. The result runs
// from 1 for equal colours to 1.05 / 0.05 = 21 for black on white.
double Contrast(Rgb a, Rgb b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Mixes the encoded levels, not linear light: black at alpha 0.5 over white gives 127.5. Alpha is
// 0 to 1, so callers divide a stored 0 to 255 value first.
Rgb Over(Rgb top, double alpha, Rgb under) {
    return {top.r * alpha + under.r * (1.0 - alpha), top.g * alpha + under.g * (1.0 - alpha),
            top.b * alpha + under.b * (1.0 - alpha)};
}

const char* VisionName(Vision v) {
    switch (v) {
        case Vision::Protanopia: return "protanopia";
        case Vision::Deuteranopia: return "deuteranopia";
        case Vision::Tritanopia: return "tritanopia";
        case Vision::Greyscale: return "greyscale";
    }
    return "";
}

// The matrices work on linear light, so the colour is decoded, multiplied and encoded again. Each
// row adds up to about 1, which keeps greys as they are.
Rgb Simulate(Rgb c, Vision v) {
    static constexpr double kProtan[9] = {0.152286, 1.052583, -0.204868, 0.114503, 0.786281,
                                          0.099216, -0.003882, -0.048116, 1.051998};
    static constexpr double kDeutan[9] = {0.367322, 0.860646, -0.227968, 0.280085, 0.672501,
                                          0.047413, -0.011820, 0.042940, 0.968881};
    static constexpr double kTritan[9] = {1.255528, -0.076749, -0.178779, -0.078411, 0.930809,
                                          0.147602, 0.004733, 0.691367, 0.303900};
    // Handled first because it has no matrix: every channel gets the grey of the same luminance.
    // The choice below can then take Tritanopia as the last case left.
    if (v == Vision::Greyscale) {
        const double y = Encoded(Luminance(c));
        return {y, y, y};
    }
    const double* m = v == Vision::Protanopia ? kProtan : v == Vision::Deuteranopia ? kDeutan : kTritan;
    const double r = Linear(c.r), g = Linear(c.g), b = Linear(c.b);
    return {Encoded(m[0] * r + m[1] * g + m[2] * b), Encoded(m[3] * r + m[4] * g + m[5] * b),
            Encoded(m[6] * r + m[7] * g + m[8] * b)};
}

// The first value is kept whatever it is; after that a strictly worse one replaces it, so a tie
// keeps the earlier place. By default smaller is worse, and the flash check asks for larger.
// Mixing the two directions in one result would make its worst figure meaningless.
void Worst::Keep(double v, const std::string& at, bool larger) {
    if (!any || (larger ? v > value : v < value)) {
        any = true;
        value = v;
        where = at;
    }
}

// Fits the logical screen into the frame with one scale and centres what is left over. A 1080 x
// 1920 screen in a 540 x 1200 frame gets scale min(0.5, 0.625) = 0.5 and starts at x 0, y 120. The
// logical sizes must not be 0.
Placement PlaceScreen(double logicalWidth, double logicalHeight, const Picture& frame) {
    Placement p;
    p.scale = std::min(frame.width / logicalWidth, frame.height / logicalHeight);
    p.x = (frame.width - logicalWidth * p.scale) * 0.5;
    p.y = (frame.height - logicalHeight * p.scale) * 0.5;
    return p;
}

// Finds the colours behind a text from the pixels of its box, then works out the ink's contrast on
// each main one and gives the lowest. The ink colour comes from the description, so the glyphs
// themselves need not be recognised exactly.
double TextContrast(const nlohmann::json& text, const Picture& frame, const Placement& at) {
    const Box box = BoxOf(text.at("rect"));
    const nlohmann::json& color = text.at("color");
    const Rgb ink = ColorOf(color);
    const double alpha = color.at(3).get<double>() / 255.0;
    // Rounding outwards takes in pixels the box covers in part, and the limits keep At inside the
    // frame. A box wholly off the frame leaves no pixels and ends as a contrast of 1.
    const int x0 = std::max(0, static_cast<int>(std::floor(at.x + box.x * at.scale)));
    const int y0 = std::max(0, static_cast<int>(std::floor(at.y + box.y * at.scale)));
    const int x1 = std::min(frame.width, static_cast<int>(std::ceil(at.x + (box.x + box.w) * at.scale)));
    const int y1 = std::min(frame.height, static_cast<int>(std::ceil(at.y + (box.y + box.h) * at.scale)));
    // The colours behind the text: the pixels of the box, in bins of 8 levels a channel,
    // leaving out those that are the text's own colour (its glyphs) or between it and the
    // background (their smoothed edges) as far as a bin can tell.
    const auto near = [](Rgb a, Rgb b, double within) {
        // The differences of the three channels are added up, so a limit of 24 is on average 8
        // levels a channel.
        return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b) < within;
    };
    // Twice: the first finds the ground, the second leaves out the text as drawn on it too
    // (a text drawn at an alpha is a colour of its own over the ground).
    std::map<int, std::pair<int, Rgb>> bins;
    std::optional<Rgb> ground;
    for (int pass = 0; pass < 2; ++pass) {
        bins.clear();
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const Rgb p = frame.At(x, y);
                // Drops pixels the ink would hardly change. The distance shrinks with alpha: an
                // opaque ink drops those within 24 of it, one at alpha 0.5 those within 48. At
                // alpha 0 every pixel goes, so an invisible text gets 1.
                if (near(p, Over(ink, alpha, p), 24.0)) continue;
                // Works in the second pass, once a ground is known. Black at alpha 0.5 on white is
                // drawn as grey 127.5, which the line above keeps; here it is recognised as text
                // and left out.
                if (ground && near(p, Over(ink, alpha, *ground), 40.0)) continue;
                // Five bits a channel side by side, so two different bins cannot share a key:
                // (255, 0, 16) gives 31 << 10 | 0 << 5 | 2 = 31746.
                const int key =
                    (static_cast<int>(p.r) / 8) << 10 | (static_cast<int>(p.g) / 8) << 5 | (static_cast<int>(p.b) / 8);
                auto& bin = bins[key];
                ++bin.first;
                // A bin is represented by the last pixel put in it, not by an average; the others
                // differ from it by less than 8 levels a channel.
                bin.second = p;
            }
        }
        if (bins.empty()) return 1.0;  // nothing but the text's own colour: it cannot be seen
        const auto most = std::max_element(bins.begin(), bins.end(),
                                           [](const auto& a, const auto& b) { return a.second.first < b.second.first; });
        ground = most->second.second;
    }
    std::vector<std::pair<int, Rgb>> sorted;
    for (const auto& [key, bin] : bins) sorted.push_back(bin);
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    // The backdrop is the most common colour, and every other that covers a quarter as much
    // (a text over two colours must read on both).
    double worst = Contrast(Over(ink, alpha, sorted[0].second), sorted[0].second);
    // Sorted by count, so the first colour that is too rare ends the loop. With 400 pixels of the
    // main colour, one with 100 still counts and one with 99 does not. Multiplying by 4 avoids a
    // rounded quarter.
    for (size_t i = 1; i < sorted.size() && sorted[i].first * 4 >= sorted[0].first; ++i) {
        worst = std::min(worst, Contrast(Over(ink, alpha, sorted[i].second), sorted[i].second));
    }
    return worst;
}

// The lower limit needs both bold and a size of 72 or more. A missing field falls to the stricter
// 4.5.
double NeededContrast(const nlohmann::json& text) {
    return text.value("bold", false) && text.value("size", 0.0) >= 72.0 ? 3.0 : 4.5;
}

void CheckTexts(const std::string& screen, const nlohmann::json& shot, const Picture& frame, CheckResult& result) {
    const nlohmann::json& size = shot.at("screen");
    const Placement at = PlaceScreen(size.at(0).get<double>(), size.at(1).get<double>(), frame);
    ++result.screens;
    bool passed = true;
    for (const nlohmann::json& text : shot.at("texts")) {
        // Texts that are hidden or belong to something disabled are not held to the contrast
        // limit. CheckTextFit skips just the inactive ones.
        if (text.value("inactive", false) || text.value("disabled", false)) continue;
        const double ratio = TextContrast(text, frame, at);
        const double needed = NeededContrast(text);
        const std::string name = text.at("name").get<std::string>();
        // Two limits are in use, so the worst is chosen by the share of the limit reached: 4.0 of
        // 4.5 is 0.89 and is worse than 3.1 of 3, which is 1.03. The text still shows the plain
        // ratio.
        result.worst.Keep(ratio / needed, screen + ": " + name + " " + Figure(ratio) + " : 1");
        // The tiny allowance lets a value that equals the limit pass in spite of floating-point
        // rounding.
        if (ratio + 1e-9 < needed) {
            passed = false;
            result.misses.push_back({screen, name,
                                     "\"" + text.at("text").get<std::string>() + "\" " + Figure(ratio) + " : 1, needs " +
                                         Figure(needed),
                                     ratio});
        }
    }
    if (passed) ++result.screensPassed;
}

// Looks at live buttons: first the size of each, by its full rect, then whether any two cover one
// another, by the part that is shown where that is given.
void CheckTargets(const std::string& screen, const nlohmann::json& shot, CheckResult& result) {
    ++result.screens;
    bool passed = true;
    std::vector<std::pair<std::string, Box>> live;
    for (const nlohmann::json& button : shot.at("buttons")) {
        if (!Live(button)) continue;
        const std::string name = button.at("name").get<std::string>();
        const Box box = BoxOf(button.at("rect"));
        // The smaller side decides, so a long but thin button fails.
        const double side = std::min(box.w, box.h) * kCssPerLogical;
        result.worst.Keep(side, screen + ": " + name + " " + Figure(side) + " CSS px");
        if (side + 1e-9 < kMinTargetCss) {
            passed = false;
            // The 44 in this message is written out, so a change of kMinTargetCss has to be made
            // here too.
            result.misses.push_back({screen, name,
                                     Figure(box.w * kCssPerLogical) + " x " + Figure(box.h * kCssPerLogical) +
                                         " CSS px, needs 44 x 44",
                                     side});
        }
        // Two controls overlap where both can be pressed: a tile cut by the list it scrolls in
        // is pressed only where the list shows it.
        live.emplace_back(name, button.contains("shown") ? BoxOf(button.at("shown")) : box);
    }
    for (size_t i = 0; i < live.size(); ++i) {
        // Starting after i compares each pair once and no button with itself.
        for (size_t j = i + 1; j < live.size(); ++j) {
            const Box& a = live[i].second;
            const Box& b = live[j].second;
            const double w = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
            const double h = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
            // Width and height of the common part are negative when the boxes lie apart. Both must
            // pass 0.5, so buttons that share an edge or overlap by a rounding error are let
            // through.
            if (w > 0.5 && h > 0.5) {
                passed = false;
                // An overlap is listed as a miss but not given to worst, which holds sizes. A
                // screen can therefore fail while its worst size is fine.
                result.misses.push_back({screen, live[i].first + " / " + live[j].first,
                                         "overlap " + Figure(w) + " x " + Figure(h) + " logical px", 0.0});
            }
        }
    }
    if (passed) ++result.screensPassed;
}

// Checks texts by their boxes alone, without pixels: labels against their own control and icon,
// then the other texts against the screen's edge, the controls and one another.
void CheckTextFit(const std::string& screen, const nlohmann::json& shot, CheckResult& result) {
    ++result.screens;
    bool passed = true;
    const double width = shot.at("screen").at(0).get<double>();
    const double height = shot.at("screen").at(1).get<double>();
    // Records a miss and marks the screen as failed in one step, so no branch below can do one
    // without the other.
    const auto miss = [&](const std::string& element, const std::string& detail, double value) {
        passed = false;
        result.misses.push_back({screen, element, detail, value});
    };
    struct Shown {
        std::string name;
        std::string says;
        std::string of;  // the control it labels
        Box box;
    };
    std::vector<Shown> texts;
    for (const nlohmann::json& text : shot.at("texts")) {
        if (text.value("inactive", false)) continue;
        texts.push_back({text.at("name").get<std::string>(), text.at("text").get<std::string>(), text.value("of", ""),
                         BoxOf(text.at("rect"))});
    }
    // How far `a` runs out of `outer` (0 when it lies inside), and how far two boxes overlap.
    const auto over = [](const Box& a, const Box& outer) {
        // The largest of the four overruns. A box from x 90 to 115 in one from 0 to 100 runs out
        // by 15; the 0.0 stands in when all sides lie inside.
        return std::max({outer.x - a.x, a.x + a.w - outer.x - outer.w, outer.y - a.y, a.y + a.h - outer.y - outer.h, 0.0});
    };
    const auto overlap = [](const Box& a, const Box& b) {
        const double w = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
        const double h = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
        // The smaller of the two, so it is positive just when the boxes really overlap, and then
        // tells how deep. A width of -10 with a height of 20 gives -10: the boxes are 10 apart.
        return std::min(w, h);
    };
    std::vector<std::pair<std::string, Box>> controls;
    for (const nlohmann::json& button : shot.at("buttons")) {
        // Unlike Live, this keeps buttons that cannot be pressed at the moment: they are still
        // drawn, and a text over them is still hard to read.
        if (!button.value("visible", true) || button.value("inactive", false)) continue;
        const std::string name = button.at("name").get<std::string>();
        controls.emplace_back(name, BoxOf(button.at("rect")));
        // A control's own label: on it, and clear of its icon.
        if (!button.contains("labelRect")) continue;
        const Box label = BoxOf(button.at("labelRect"));
        const std::string quoted = name + " \"" + button.value("label", "") + "\"";
        // controls.back() is the button added just above, so its box has to be stored before the
        // label is looked at.
        if (const double out = over(label, controls.back().second); out > kTextSlack) {
            miss(quoted, "runs " + Figure(out) + " logical px out of its control", out);
        }
        if (button.contains("iconRect")) {
            if (const double o = overlap(label, BoxOf(button.at("iconRect"))); o > 0.5) {
                miss(quoted, "lies " + Figure(o) + " logical px over its icon", o);
            }
        }
    }
    double closest = 1e9;
    for (size_t i = 0; i < texts.size(); ++i) {
        const Shown& t = texts[i];
        const std::string quoted = t.name + " \"" + t.says + "\"";
        if (const double out = over(t.box, {0.0, 0.0, width, height}); out > 0.5) {
            miss(quoted, "cut " + Figure(out) + " logical px by the screen's edge", out);
        }
        for (const auto& [name, box] : controls) {
            // The link is by name: every control with the name in `of` is taken as the text's own
            // and must hold it. Against all others the text must stay clear.
            if (name == t.of) {
                if (const double out = over(t.box, box); out > kTextSlack) {
                    miss(quoted, "runs " + Figure(out) + " logical px out of its control", out);
                }
            } else if (const double o = overlap(t.box, box); o > kTextSlack) {
                miss(quoted + " / " + name, "lies " + Figure(o) + " logical px over the control", o);
            }
        }
        for (size_t j = i + 1; j < texts.size(); ++j) {
            const double o = overlap(t.box, texts[j].box);
            // A negative overlap is a gap, so the sign is turned: -12 becomes 12 apart, and 3 deep
            // becomes -3. The smallest figure is then the worst.
            closest = std::min(closest, -o);
            if (o > kTextSlack) {
                miss(quoted + " / " + texts[j].name + " \"" + texts[j].says + "\"", "overlap " + Figure(o) + " logical px", o);
            }
        }
    }
    // 1e9 is left over when there were fewer than two texts, and then there is no distance to
    // report.
    if (closest < 1e9) result.worst.Keep(closest, screen + ": texts " + Figure(closest) + " logical px apart at the closest");
    if (passed) ++result.screensPassed;
}

// Both lists go together by index and the times must rise. The levels 0.1, 0.5, 0.9, 0.2, 0.9 hold
// three transitions, since 0.5 and 0.9 are one rise, and so make one flash.
int MostFlashesInASecond(const std::vector<double>& times, const std::vector<double>& luminance) {
    // A transition is a change of at least 0.1 in relative luminance from the last extreme,
    // the darker side below 0.8; a flash is a pair of opposing transitions.
    std::vector<double> transitions;
    if (luminance.empty()) return 0;
    double extreme = luminance[0];
    int direction = 0;
    for (size_t i = 1; i < luminance.size(); ++i) {
        const double l = luminance[i];
        // A change that goes on in the same direction moves the extreme and is not a new
        // transition. Without this a slow fade would count as many.
        if ((direction > 0 && l > extreme) || (direction < 0 && l < extreme)) {
            extreme = l;
            continue;
        }
        // A smaller change is passed over without moving the extreme, so little steps still add up
        // until they reach 0.1.
        if (std::fabs(l - extreme) >= 0.1 && std::min(l, extreme) < 0.8) {
            direction = l > extreme ? 1 : -1;
            extreme = l;
            transitions.push_back(times[i]);
        }
    }
    int most = 0;
    size_t first = 0;
    for (size_t last = 0; last < transitions.size(); ++last) {
        while (transitions[last] - transitions[first] >= 1.0) ++first;
        // The window from first to last is shorter than one second; two transitions exactly 1.0 s
        // apart do not share it. Whole pairs count, so 7 transitions are 3 flashes.
        most = std::max(most, static_cast<int>(last - first + 1) / 2);
    }
    return most;
}

// Follows the mean luminance of nine cells separately, because a flash in one corner would be
// thinned out in the mean of the whole screen. The frames must come in order of time.
void CheckFlashes(const std::string& screen, const std::vector<TimedFrame>& frames, CheckResult& result) {
    ++result.screens;
    if (frames.empty()) {
        ++result.screensPassed;
        return;
    }
    constexpr int kCells = 3;  // a ninth of the screen: about the area the flash rule counts
    int most = 0;
    std::string where;
    for (int cy = 0; cy < kCells; ++cy) {
        for (int cx = 0; cx < kCells; ++cx) {
            std::vector<double> times;
            std::vector<double> levels;
            for (const TimedFrame& f : frames) {
                const Picture& p = *f.frame;
                // Multiplying before dividing makes one cell end where the next begins: a width of
                // 100 is cut at 33 and 66 and no column is lost.
                const int x0 = p.width * cx / kCells, x1 = p.width * (cx + 1) / kCells;
                const int y0 = p.height * cy / kCells, y1 = p.height * (cy + 1) / kCells;
                double sum = 0.0;
                int n = 0;
                // Every second pixel in both directions, a quarter of them all, is enough for a
                // mean and saves time.
                for (int y = y0; y < y1; y += 2) {
                    for (int x = x0; x < x1; x += 2, ++n) sum += Luminance(p.At(x, y));
                }
                times.push_back(f.time);
                // A picture too small to give this cell a pixel counts as black instead of
                // dividing by 0.
                levels.push_back(n > 0 ? sum / n : 0.0);
            }
            const int flashes = MostFlashesInASecond(times, levels);
            if (flashes > most) {
                most = flashes;
                where = "cell " + std::to_string(cx + 1) + "," + std::to_string(cy + 1);
            }
        }
    }
    // With no flash at all no cell is named. Here the larger number is the worse one, hence the
    // true at the end.
    result.worst.Keep(most, screen + (where.empty() ? "" : ": " + where) + " " + std::to_string(most) + " a second", true);
    if (most > 3) {
        result.misses.push_back({screen, where, std::to_string(most) + " flashes in one second, at most 3", double(most)});
    } else {
        ++result.screensPassed;
    }
}

// Each board colour counts as a screen of its own. A mark is first laid over the board at its
// alpha, since that mixed colour is what has to stand out from it.
void CheckMarks(const std::vector<Mark>& marks, const std::vector<Rgb>& boards, CheckResult& result) {
    for (const Rgb& board : boards) {
        ++result.screens;
        bool passed = true;
        for (const Mark& m : marks) {
            const double ratio = Contrast(Over(m.color, m.alpha, board), board);
            result.worst.Keep(ratio, "board: " + m.name + " " + Figure(ratio) + " : 1");
            if (ratio + 1e-9 < 3.0) {
                passed = false;
                result.misses.push_back({"board", m.name, Figure(ratio) + " : 1 against the board, needs 3", ratio});
            }
        }
        if (passed) ++result.screensPassed;
    }
}

void CheckColourVision(const std::vector<MarkPair>& pairs, CheckResult& result) {
    for (const Vision v : {Vision::Protanopia, Vision::Deuteranopia, Vision::Tritanopia, Vision::Greyscale}) {
        ++result.screens;
        bool passed = true;
        for (const MarkPair& p : pairs) {
            // Mixed with what lies behind first and simulated after, because the eye gets the
            // mixed colour.
            const Rgb a = Simulate(Over(p.a.color, p.a.alpha, p.behind), v);
            const Rgb b = Simulate(Over(p.b.color, p.b.alpha, p.behind), v);
            const double ratio = Contrast(a, b);
            const bool shape = p.a.picture != p.b.picture;
            const std::string name = p.a.name + " / " + p.b.name;
            // A pair with different pictures can be told apart by shape, so it enters with 21, the
            // highest contrast there is, and does not hide a weaker pair. The text still shows its
            // real ratio.
            result.worst.Keep(shape ? 21.0 : ratio, std::string(VisionName(v)) + ": " + name + " " + Figure(ratio) + " : 1" +
                                                        (shape ? " and a shape" : ""));
            if (!shape && ratio + 1e-9 < 1.5) {
                passed = false;
                result.misses.push_back({VisionName(v), name, Figure(ratio) + " : 1 and the same shape, needs 1.5", ratio});
            }
        }
        if (passed) ++result.screensPassed;
    }
}

// Tap areas and the distances between centres share the limit of 72 logical pixels, so both can go
// into the same worst figure.
void CheckSpots(const std::string& level, const std::vector<SpotPlace>& spots, CheckResult& result) {
    ++result.screens;
    bool passed = true;
    for (size_t i = 0; i < spots.size(); ++i) {
        const SpotPlace& s = spots[i];
        const double side = std::min(s.w, s.h);
        result.worst.Keep(side, level + ": " + s.name + " tap area " + Figure(side));
        if (side + 1e-9 < 72.0) {
            passed = false;
            result.misses.push_back({level, s.name, "tap area " + Figure(s.w) + " x " + Figure(s.h) + ", needs 72", side});
        }
        for (size_t j = i + 1; j < spots.size(); ++j) {
            const SpotPlace& o = spots[j];
            // Measured from centre to centre, in a straight line: spots 60 across and 40 down from
            // one another are about 72.1 apart and just pass.
            const double d = std::hypot(s.x - o.x, s.y - o.y);
            // One above the other on two floors: the same place, the upper floor's spot taken first.
            if (d < 1.0 && s.upperFloor != o.upperFloor) continue;
            result.worst.Keep(d, level + ": " + s.name + " / " + o.name + " " + Figure(d) + " apart");
            if (d + 1e-9 < 72.0) {
                passed = false;
                result.misses.push_back({level, s.name + " / " + o.name, Figure(d) + " logical px apart, needs 72", d});
            }
        }
    }
    if (passed) ++result.screensPassed;
}

// One row for each check, then all misses in the order of the checks. A check that kept no worst
// figure shows "-".
std::string Table(const std::vector<CheckResult>& results) {
    std::ostringstream out;
    char line[512];
    std::snprintf(line, sizeof line, "%-28s %-16s %s\n", "check", "screens passed", "worst case");
    out << line;
    for (const CheckResult& r : results) {
        const std::string passed = std::to_string(r.screensPassed) + " / " + std::to_string(r.screens);
        // The column widths are minimums: a longer name pushes the rest to the right. snprintf
        // keeps a row within the buffer, while the misses below go to the stream at any length.
        std::snprintf(line, sizeof line, "%-28s %-16s %s\n", r.name.c_str(), passed.c_str(),
                      r.worst.any ? r.worst.where.c_str() : "-");
        out << line;
    }
    for (const CheckResult& r : results) {
        for (const Miss& m : r.misses) out << "MISS " << r.name << ": " << m.screen << ": " << m.element << ": " << m.detail << "\n";
    }
    return out.str();
}

}  // namespace lt::a11y
