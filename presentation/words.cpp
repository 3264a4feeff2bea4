/*
 * Turns the word tables of two languages into arrays indexed by key and hands their texts out.
 * Indexed lays a table out by the key's number and fills the gaps from a fallback, so the Turkish
 * array is built on top of the English one, both on first use and kept from then on. Say reads a
 * text from the array of its language, while names and boxes come from constant arrays expanded
 * from the same key list, so one number finds a key's text, name and box. Fill, WholePercent and
 * SayDate make the changing parts of a text and share no state beyond those arrays.
 */
#include "presentation/words.h"

#include <array>
#include <cmath>

namespace lt {

// Declared in the lt namespace and before the unnamed one on purpose: the same declaration inside
// the unnamed namespace would name a different function, private to this file, and the link to the
// tables would fail.
std::span<const WordText> EnglishWords();
std::span<const WordText> TurkishWords();

namespace {

using Column = std::array<std::string, kWordCount>;

// A language's table by key; a key it lacks reads as English.
Column Indexed(std::span<const WordText> table, const Column* fallback) {
    Column column;
    // Kept apart from the texts because an empty string is a valid text: a line that gives ""
    // counts as present and does not fall back to English.
    std::array<bool, kWordCount> seen{};
    for (const WordText& w : table) {
        // The line's place in the table plays no part, its key does, so a table may list its keys
        // in any order. If a key stands twice, the later line overwrites the earlier one.
        const auto i = static_cast<size_t>(w.key);
        // A line keyed Word::Count, or a number cast beyond it, would write past the end of the
        // array, so it is dropped.
        if (i >= kWordCount) continue;
        column[i] = w.text;
        seen[i] = true;
    }
    // English passes null here, having nothing to fall back on: a key it lacks stays an empty
    // string, and Turkish, if it lacks the key too, copies that empty string.
    if (fallback != nullptr) {
        for (size_t i = 0; i < kWordCount; ++i) {
            if (!seen[i]) column[i] = (*fallback)[i];
        }
    }
    return column;
}

const Column& English() {
    // Built on the first call and not at start-up, so it does not depend on the order in which the
    // files' globals are set up. The language makes this first build happen once even if two
    // threads ask together, and references to the strings stay good until the program ends.
    static const Column column = Indexed(EnglishWords(), nullptr);
    return column;
}

const Column& Turkish() {
    // Calling English() here finishes the English array before the Turkish one is filled from it.
    // The texts borrowed are copied, so the two arrays are independent afterwards.
    static const Column column = Indexed(TurkishWords(), &English());
    return column;
}

// The # turns the key itself into a literal, so Word::Play has the name "Play". The enum expands
// the same list in the same order, which is what lets a key's number index this array.
constexpr std::array<std::string_view, kWordCount> kNames{{
#define LOOPTRAIL_WORD_NAME(key, width, size, bold, lines, wraps) #key,
    LOOPTRAIL_WORDS(LOOPTRAIL_WORD_NAME)
#undef LOOPTRAIL_WORD_NAME
}};

// The braces fill WordBox by position, so the order here has to be the order of its members.
// Play's line becomes {600, 64, true, 1, false}: width 600, size 64, bold, one line, not wrapped.
constexpr std::array<WordBox, kWordCount> kBoxes{{
#define LOOPTRAIL_WORD_BOX(key, width, size, bold, lines, wraps) {width, size, bold, lines, wraps},
    LOOPTRAIL_WORDS(LOOPTRAIL_WORD_BOX)
#undef LOOPTRAIL_WORD_BOX
}};

}  // namespace

const std::string& Say(Language language, Word key) {
    // The test is for Turkish alone, so another value of Language reads the English array.
    const Column& column = language == Language::Turkish ? Turkish() : English();
    const auto i = static_cast<size_t>(key);
    // Say returns a reference, so the answer for a key out of range needs a string that outlives
    // the call. Word::Count gets this empty one.
    static const std::string none;
    return i < kWordCount ? column[i] : none;
}

// The fields are filled one after another over the whole text. With n = 3 and all = 10, "{n} of
// {all}" becomes "3 of {all}" and then "3 of 10". A field the pattern lacks changes nothing, and a
// placeholder with no field given stays in the text as written. A value that holds the placeholder
// of a later field has it filled in its turn, so the order of the list can matter.
std::string Fill(std::string_view pattern, std::initializer_list<std::pair<std::string_view, std::string>> fields) {
    std::string text(pattern);
    for (const auto& [field, value] : fields) {
        const std::string key = "{" + std::string(field) + "}";
        // The search goes on behind the value just put in, not at its start. A name typed as
        // "{name}" would otherwise be found again in its own replacement and the loop would not
        // end.
        for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size())) {
            text.replace(at, key.size(), value);
        }
    }
    return text;
}

// Halves round away from zero and nothing is clamped, so 0.624 gives "62" and 1.2 would give
// "120". Two shares that add up to 1 are rounded separately: 0.625 and 0.375 give "63" and "38",
// which add up to 101. The sign "%" is not added here.
std::string WholePercent(double share) { return std::to_string(std::lround(share * 100.0)); }

std::string SayDate(Language language, std::string_view isoDate) {
    // Reads a run of digits without any bounds check, so it may be called only after the length is
    // known to be 10. The -1 for a character that is no digit cannot be mistaken for a number
    // read, which is at least 0.
    const auto number = [&](size_t from, size_t digits) {
        int n = 0;
        for (size_t i = from; i < from + digits; ++i) {
            if (isoDate[i] < '0' || isoDate[i] > '9') return -1;
            n = n * 10 + (isoDate[i] - '0');
        }
        return n;
    };
    // This has to come before the calls of number: it makes sure that the places 0 to 9 exist, and
    // that the dashes stand between the three groups of digits.
    if (isoDate.size() != 10 || isoDate[4] != '-' || isoDate[7] != '-') return std::string(isoDate);
    const int year = number(0, 4), month = number(5, 2), day = number(8, 2);
    // The -1 of a failed read is caught by the same tests as a number out of range: below 0 for
    // the year, below 1 for month and day. Year 0000 passes.
    if (year < 0 || month < 1 || month > 12 || day < 1 || day > 31) return std::string(isoDate);
    // Counts on from Month1, so the twelve keys Month1 to Month12 must stay together and in order
    // in the key list. For "2027-03-09" month is 3 and the key is Month1 + 2, which is Month3. A
    // key put between them would shift the names of the months after it.
    const Word name = static_cast<Word>(static_cast<int>(Word::Month1) + month - 1);
    // Going through int drops the leading zeros, so "03" reads 3. Both languages use the order
    // day, month, year; a language with another order would need its own branch here.
    return std::to_string(day) + " " + Say(language, name) + " " + std::to_string(year);
}

// Gives the table itself and not the array behind Say, so a key the Turkish table lacks is really
// absent here and is not hidden by the English text.
std::span<const WordText> WordTable(Language language) {
    return language == Language::Turkish ? TurkishWords() : EnglishWords();
}

std::string_view WordName(Word key) {
    const auto i = static_cast<size_t>(key);
    return i < kWordCount ? kNames[i] : std::string_view("?");
}

const WordBox& BoxOf(Word key) {
    // All zeros, so that a text measured against the box of a key out of range has no room at all
    // and does not seem to fit.
    static const WordBox none{0.0f, 0.0f, false, 0, false};
    const auto i = static_cast<size_t>(key);
    return i < kWordCount ? kBoxes[i] : none;
}

}  // namespace lt
