// Starting the window's video: a connection the display refuses for a moment is tried again.
#include "platform/sdl/video_start.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace lt {
namespace {

struct RetryCase {
    const char* name;
    int failuresFirst;  // attempts that fail before one succeeds (a large number: never)
    bool started;
    int attempts;
    // Milliseconds asked for between attempts, in order: one fewer than the attempts, since
    // nothing is waited for after the last.
    std::vector<int> waits;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const RetryCase& c, std::ostream* os) { *os << c.name; }

class VideoRetry : public testing::TestWithParam<RetryCase> {};

TEST_P(VideoRetry, TriesAgainAfterARefusalAndGivesUpWithTheLastError) {
    const RetryCase& c = GetParam();
    int attempts = 0;
    std::vector<int> waits;
    std::string error;
    // Both the attempt and the wait are passed in, so the test scripts the refusals and records
    // the pauses without sleeping.
    const bool started = AttemptWithRetries(
        [&](std::string& why) {
            ++attempts;
            if (attempts <= c.failuresFirst) {
                why = "refused " + std::to_string(attempts) + ": Resource temporarily unavailable";
                return false;
            }
            return true;
        },
        [&](int ms) { waits.push_back(ms); }, error);
    EXPECT_EQ(started, c.started);
    EXPECT_EQ(attempts, c.attempts);
    EXPECT_EQ(waits, c.waits);
    if (c.started) {
        // A late success must leave no error behind, though the refused attempts before it each
        // gave a reason.
        EXPECT_TRUE(error.empty()) << error;
    } else {
        // The count in the text shows that the fifth refusal is reported, not the first.
        EXPECT_EQ(error, "refused 5: Resource temporarily unavailable");
    }
}

// With two refusals, attempts 1 and 2 fail, 25 and 50 are waited, and attempt 3 succeeds.
INSTANTIATE_TEST_SUITE_P(Cases, VideoRetry,
                         testing::Values(RetryCase{"FirstAttempt", 0, true, 1, {}},
                                         RetryCase{"AfterTwoRefusals", 2, true, 3, {25, 50}},
                                         RetryCase{"OnTheLastAttempt", 4, true, 5, {25, 50, 100, 200}},
                                         RetryCase{"NeverConnects", 1000, false, 5, {25, 50, 100, 200}}),
                         [](const testing::TestParamInfo<RetryCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace lt
