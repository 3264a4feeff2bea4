// The banner that tells the player when progress cannot be saved, and when it can again.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "menus/save_banner.h"
#include "platform/engine.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "tests/scoring_fixture.h"

namespace lt {
namespace {

namespace fs = std::filesystem;

// Writes of this process stop at a few bytes, as on a full disk, while it lives.
class DiskFull {
public:
    DiskFull() {
        oldHandler_ = ::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &old_);
        rlimit tight = old_;
        tight.rlim_cur = 16;
        ::setrlimit(RLIMIT_FSIZE, &tight);
    }
    ~DiskFull() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        ::signal(SIGXFSZ, oldHandler_);
    }
    DiskFull(const DiskFull&) = delete;
    DiskFull& operator=(const DiskFull&) = delete;

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

std::string SavePath() {
    static const fs::path dir = [] {
        const fs::path d = fs::temp_directory_path() / ("looptrail-banner-" + std::to_string(::getpid()));
        fs::remove_all(d);
        fs::create_directories(d);
        return d;
    }();
    return (dir / "prefs.json").string();
}

class SaveBannerTest : public testing::LevelFixture, public ::testing::WithParamInterface<int> {
protected:
    SaveBannerTest() : LevelFixture(SavePath()) {
        engine.RegisterScene("Boot", [this](Scene& s) {
            AddSaveBanner(s);
            for (const auto& o : s.Objects()) {
                if (auto* b = o->GetComponent<SaveBanner>()) banner = b;
            }
        });
        engine.LoadSceneNow("Boot");
        Frames(1);
    }
    ~SaveBannerTest() override {
        std::error_code ec;
        fs::remove_all(fs::path(SavePath()).parent_path(), ec);
    }
    bool Up() const { return banner->Showing() && banner->banner->ActiveSelf(); }

    SaveBanner* banner = nullptr;
};

// In either language: told once when saving stops, not again while it fails, gone after a
// few seconds, and told once more when it works again.
TEST_P(SaveBannerTest, TellsThePlayerOnceWhenSavingFailsAndOnceWhenItWorksAgain) {
    const bool turkish = GetParam() == 1;
    prefs.SetInt("LangState", GetParam());
    Frames(1);
    EXPECT_FALSE(Up());
    {
        const DiskFull full;
        prefs.SetInt("Lvl11", 3);
        Frames(1);
        ASSERT_TRUE(Up());
        EXPECT_EQ(banner->Message(), turkish ? "İlerleme kaydedilemedi: yer kalmadı"
                                             : "Progress could not be saved: no space left");
        Seconds(banner->showFor + 0.1f);
        EXPECT_FALSE(Up()) << "the banner leaves on its own";
        prefs.SetInt("RRow", 1);  // still failing: no news
        Frames(2);
        EXPECT_FALSE(Up());
    }
    prefs.SetInt("RRow", 2);
    Frames(1);
    ASSERT_TRUE(Up());
    EXPECT_EQ(banner->Message(), turkish ? "İlerleme yeniden kaydediliyor" : "Progress is being saved again");
    Seconds(banner->showFor + 0.1f);
    EXPECT_FALSE(Up());
    EXPECT_EQ(PrefStore(SavePath()).GetInt("Lvl11"), 3);
}

INSTANTIATE_TEST_SUITE_P(Languages, SaveBannerTest, ::testing::Values(2, 1),
                         [](const ::testing::TestParamInfo<int>& param) {
                             return std::string(param.param == 1 ? "Turkish" : "English");
                         });

}  // namespace
}  // namespace lt
