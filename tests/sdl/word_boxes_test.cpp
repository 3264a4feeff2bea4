// Every text of the table of words, in both languages, fits the box its key names, measured
// in the game's own font the way the offscreen renderer and the window draw it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "platform/sdl/front_end.h"
#include "platform/widgets.h"
#include "presentation/words.h"

namespace lt {
namespace {

// What a field is measured as: wider than any number the game fills in.
std::string Filled(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const size_t close = text[i] == '{' ? text.find('}', i) : std::string::npos;
        if (close == std::string::npos) {
            out += text[i];
            continue;
        }
        out += "8888";
        i = close;
    }
    return out;
}

// Empty when the text fits; otherwise what is over.
std::string FitProblem(Canvas& font, const std::string& text, const WordBox& box) {
    Text t;
    t.text = Filled(text);
    t.fontSize = box.size;
    t.bold = box.bold;
    t.wrapWidth = box.wraps ? box.width : 0.0f;
    const std::string lines = t.Lines(font);
    std::istringstream in(lines);
    std::ostringstream problem;
    int count = 0;
    for (std::string line; std::getline(in, line);) {
        ++count;
        const float width = font.MeasureText(line, box.size, box.bold ? FontWeight::Bold : FontWeight::Regular).x;
        if (width > box.width) problem << "\"" << line << "\" is " << width << " wide of " << box.width << "; ";
    }
    if (count > box.lines) problem << count << " lines of " << box.lines;
    return problem.str();
}

class WordBoxes : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(picture.Ok()) << picture.Error();
        ASSERT_EQ(picture.FontProblem(), "");
    }
    OffscreenPicture picture{64, 64};
};

TEST_F(WordBoxes, EveryTextFitsItsBoxInBothLanguages) {
    Canvas& font = picture.GetCanvas();
    for (const Language l : {Language::English, Language::Turkish}) {
        for (size_t i = 0; i < kWordCount; ++i) {
            const Word key = static_cast<Word>(i);
            EXPECT_EQ(FitProblem(font, Say(l, key), BoxOf(key)), "")
                << (l == Language::Turkish ? "Turkish " : "English ") << WordName(key);
        }
    }
}

// The measure itself: a line too wide, too many lines of its own, a wrapped text that takes
// more lines than its box, and the fields measured at their widest.
TEST_F(WordBoxes, TheMeasureFindsWhatRunsOver) {
    Canvas& font = picture.GetCanvas();
    const WordBox oneLine{300, 40, false, 1, false};
    const WordBox twoWrapped{300, 40, false, 2, true};
    const struct {
        const char* name;
        const char* text;
        WordBox box;
        bool fits;
    } cases[] = {
        {"short", "Close", oneLine, true},
        {"too wide", "A line far wider than its box is", oneLine, false},
        {"two lines in a box of one", "Close\nClose", oneLine, false},
        {"wrapped onto two", "Close it now, close it", twoWrapped, true},
        {"wrapped onto too many", "Close it now, close it now, close it now, close it now", twoWrapped, false},
        {"a field at its widest", "{n}{n}{n}{n}{n}{n}{n}{n}{n}{n}", oneLine, false},
    };
    for (const auto& c : cases) EXPECT_EQ(FitProblem(font, c.text, c.box).empty(), c.fits) << c.name;
}

}  // namespace
}  // namespace lt
