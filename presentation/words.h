// Every word the player reads, one table per language (words_en.cpp, words_tr.cpp), looked up
// by key. A key names the box its text is drawn in, so that a test can measure every text of
// both languages in the game's font against it; a new text starts with its key here and its
// line in both tables.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace lt {

// The stored number is turned into one of these by LanguageOfState and not by a cast, so a stored
// 0, 2 or -1 reads as English and no value outside the two names arises. Say and WordTable both
// ask whether the language is Turkish and take English for the rest. A third language therefore
// needs more than a name here: without a branch in both of them, and one in LanguageOfState, its
// players would read English and nothing would report it.
enum class Language { English, Turkish };

// The stored "LangState": 1 Turkish, anything else English.
inline Language LanguageOfState(int langState) { return langState == 1 ? Language::Turkish : Language::English; }

// The box a text is drawn in, in pixels of the 1080 × 1920 logical screen: as wide as
// `width`, at most `lines` lines (the text's own '\n', and where the text is drawn wrapped
// at the box's width, its breaks), at the font size it is drawn at.
struct WordBox {
    // The members are filled by position from the key list, in the order width, size, bold, lines,
    // wraps. Width and size are both floats, so swapping the two here or in a line of the list
    // would still compile: Play would become a box 64 wide with a font size of 600. One box serves
    // both languages, so the longer of the two texts decides how wide it has to be. For a text
    // that wraps this is also the width at which its lines break.
    float width;
    // A float because some sizes are not whole, such as 46.8 for MainMenuButton or 43.2 for
    // Resume. The whole numbers of the list may stand in the braces as they are: the language lets
    // an integer constant become a float there as long as the float holds it exactly, which it
    // does for all of the list's values. The size belongs to the measurement, so when a text comes
    // to be drawn larger its line in the list has to follow, or the text is measured smaller than
    // the player sees it.
    float size;
    // The weight changes the widths of the letters, usually to wider ones, so a text measured in
    // the other weight can seem to fit and yet run over its box. It is part of the key's line for
    // that reason: PlayAgain is measured bold at 44, the hint lines of the editor such as HintDraw
    // in the plain weight at 34.
    bool bold;
    // An upper limit and not the number a text must have: a text of one line also fits a box of
    // two. The breaks of both kinds add up. In a box of 4 lines such as TipLoopBody, a text with
    // one '\n' of its own whose second part wraps once takes 3 lines and fits; two more breaks
    // would make 5 and it would not. The list gives at least 1; the 0 is found in the fallback box
    // of BoxOf.
    int lines;
    // Tells where a text of more than one line gets its breaks. With false, just the text's own
    // '\n' breaks it, so each of its lines must fit the width by itself: NoAds and CloseNow have 2
    // lines this way, and a translation without a '\n' has to fit on one. With true, a long line
    // goes on in the next, and the number of lines is the limit that counts. True with 1 line, as
    // for Stage2 or HintAnswer, means the text is drawn through wrapping but must not reach the
    // width where it would break.
    bool wraps;
};

// key, box width, font size, bold, lines, wraps. Texts with "{n}", "{all}", "{won}" or "{of}" are
// filled in with Fill (and "{name}", a name); the box is measured with each field as "8888".
#define LOOPTRAIL_WORDS(X)                                                                      \
    /* the main menu */                                                                         \
    X(Tagline, 1000, 54, false, 1, false)                                                       \
    X(Play, 600, 64, true, 1, false)                                                            \
    X(TapToStart, 1000, 44, false, 1, false)                                                    \
    X(PressAgainToQuit, 1000, 48, false, 1, false)                                              \
    X(CodeRefused, 1000, 48, false, 1, false)  /* a level or challenge code that cannot open */ \
    /* why a code did not open, next to Enter a code */                                         \
    X(CodeNotACode, 900, 36, false, 2, true)                                                    \
    X(CodeCutShort, 900, 36, false, 2, true)                                                    \
    X(CodeMistyped, 900, 36, false, 2, true)                                                    \
    X(CodeOtherGame, 900, 36, false, 2, true)                                                   \
    X(CodeUnknownLevel, 900, 36, false, 2, true)                                                \
    X(CodeOtherLevel, 900, 36, false, 2, true)                                                  \
    X(CodeBrokenLevel, 900, 36, false, 2, true)                                                 \
    X(DailyDone, 330, 28, true, 1, false)       /* on Daily once today's round is played */     \
    X(DailyDoneStreak, 330, 28, true, 1, false) /* the same with the days in a row, "{n}" */    \
    X(DailyButton, 400, 44, true, 1, false)                                                     \
    X(EnterCode, 400, 44, true, 1, false)                                                       \
    X(ClipboardEmpty, 900, 36, false, 2, true)                                                 \
    X(PasteCode, 1000, 40, false, 2, true)     /* the browser's field when it cannot read the clipboard */ \
    /* the level menu and its panels */                                                         \
    X(Levels, 500, 74, true, 1, false)                                                          \
    X(Options, 800, 64, true, 1, false)                                                         \
    X(LanguageLabel, 360, 46, false, 1, false)                                                  \
    X(LanguageValue, 250, 46, true, 1, false)                                                   \
    X(Speed, 360, 46, false, 1, false)                                                          \
    X(SpeedNormal, 250, 46, true, 1, false)                                                     \
    X(SpeedDouble, 250, 46, true, 1, false)                                                     \
    X(SoundEffects, 600, 46, false, 1, false)                                                   \
    X(Music, 600, 46, false, 1, false)                                                          \
    X(Players, 600, 46, false, 1, false)                                                        \
    X(Vibration, 600, 46, false, 1, false)  /* the phone's vibration switch */                  \
    X(ReduceMotion, 440, 46, false, 1, false)  /* the switch that stills the game's motion */   \
    X(LargerText, 440, 46, false, 1, false)  /* the switch that draws every text larger */      \
    X(NotOnThisDevice, 440, 32, false, 1, false)  /* under a switch the device cannot use */     \
    X(MainMenuButton, 340, 46.8f, true, 1, false)  /* a code round's way back to the main menu */ \
    X(ResultSaid, 1000, 46, false, 1, false)  /* a result said aloud: "You win, 62 %" */        \
    X(PlayersValue, 600, 46, false, 1, false)                                                   \
    X(OtherLanguageHint, 860, 38, false, 1, false)                                              \
    X(HowToPlay, 800, 64, true, 1, false)                                                       \
    X(HowToPlay1, 840, 42, false, 1, false)                                                     \
    X(HowToPlay2, 840, 42, false, 1, false)                                                     \
    X(HowToPlay3, 840, 42, false, 1, false)                                                     \
    X(HowToPlay4, 840, 42, false, 1, false)                                                     \
    X(Close, 380, 46, true, 1, false)                                                           \
    X(Level, 1000, 64, true, 1, false)                                                          \
    X(NextPack, 1000, 44, false, 1, false)                                                      \
    X(Locked, 220, 30, false, 1, false)                                                         \
    X(Missing, 220, 30, false, 1, false)                                                        \
    X(SinglePlayerMode, 1000, 40, false, 2, true)                                               \
    X(TwoPlayerMode, 1000, 40, false, 2, true)                                                  \
    X(ComingSoon, 1000, 40, false, 2, true) /* Turkish: the message; English: after a name */   \
    X(NoAds, 600, 46, false, 2, false)       /* lasts until the game is closed */               \
    X(MoreLevelsSoon, 1000, 46, false, 1, false)                                                \
    X(WriteToUs, 700, 50, true, 1, false)                                                       \
    X(WriteToUsHint, 700, 36, false, 1, false)                                                  \
    X(FollowUs, 700, 50, true, 1, false)                                                        \
    X(OurNews, 700, 50, true, 1, false)                                                         \
    X(OtherGames, 1000, 44, true, 1, false)                                                     \
    X(CreditsLabel, 700, 50, true, 1, false)                                                    \
    X(CreditsHint, 700, 36, false, 1, false)                                                    \
    X(AchievementsUnavailable, 1000, 40, false, 1, true) /* the cup, with no game services */   \
    X(MorePacksSoon, 220, 30, false, 1, false)            /* the cell after the last pack */    \
    X(CompleteFirst, 1000, 40, false, 2, true)  /* a locked tile tapped; "{n}": the level */     \
    X(SwitchOn, 220, 46, true, 1, false)        /* a switch's state at its row's right */        \
    X(SwitchOff, 220, 46, true, 1, false)                                                       \
    /* the banner when saving fails, and when it works again */                                 \
    X(SaveFailed, 850, 38, true, 1, false)                                                      \
    X(SaveNoSpace, 850, 36, false, 1, false)                                                    \
    X(SaveDenied, 850, 36, false, 1, false)                                                     \
    X(SaveUnreadable, 850, 36, false, 1, false)                                                 \
    X(SaveTooLarge, 850, 36, false, 1, false)                                                   \
    X(SaveRefused, 850, 36, false, 1, false)                                                    \
    X(SavedAgain, 850, 38, true, 1, false)                                                      \
    /* the pack strip over a pack's levels */                                                   \
    X(PackTab, 1000, 46, true, 1, false)       /* "{n}": the pack's number */                   \
    X(MorePacksTab, 1000, 46, true, 1, false)                                                   \
    X(PackCompleted, 680, 44, true, 1, false)  /* "{n}": the pack's number */                   \
    /* the level screen */                                                                      \
    X(YouWin, 716, 64, true, 1, false)                                                          \
    X(WhiteWins, 716, 64, true, 1, false)                                                       \
    X(BlackWins, 716, 64, true, 1, false)                                                       \
    X(Draw, 716, 64, true, 1, false)                                                            \
    X(DrawCaption, 440, 38, true, 1, false)                                                     \
    X(RoundsWon, 716, 38, false, 1, false)     /* "{won}" of "{of}" rounds */                   \
    X(RunLost, 716, 38, false, 1, false)                                                        \
    X(LevelComplete, 716, 64, true, 1, false)                                                   \
    X(NextRound, 380, 44, true, 1, false)                                                    \
    X(PlayAgain, 380, 44, true, 1, false)                                                    \
    X(LevelsButton, 380, 44, true, 1, false)                                                 \
    X(PlayAgainNarrow, 232, 34, true, 1, false)                                                 \
    X(LevelsNarrow, 232, 34, true, 1, false)                                                    \
    X(NextNarrow, 232, 34, true, 1, false)                                                      \
    X(NextLevel, 1000, 44, false, 1, false)                                                     \
    X(NextPackCaption, 1000, 44, false, 1, false)                                               \
    X(PackName, 1000, 80, true, 1, false)      /* "{n}": the pack's number */                   \
    X(LevelsCaption, 1000, 44, false, 1, false)                                                 \
    X(WhiteTurn, 1000, 46, true, 1, false)                                                      \
    X(BlackTurn, 1000, 46, true, 1, false)                                                      \
    X(PlaceTwo, 1000, 46, true, 1, false)                                                       \
    X(PlaceOne, 1000, 46, true, 1, false)                                                       \
    X(YourTurn, 1000, 46, true, 1, false)      /* one player, while white's dot is awaited */   \
    /* the pause panel */                                                                       \
    X(Paused, 700, 64, true, 1, false)                                                          \
    X(Resume, 400, 43.2f, true, 1, false)                                                       \
    X(RestartLevel, 400, 43.2f, true, 1, false)                                                 \
    /* the introductions of the board's mechanics, and their control */                         \
    X(MechanicCrossed, 900, 48, true, 2, true)                                                  \
    X(MechanicUpper, 900, 48, true, 2, true)                                                    \
    X(MechanicJunction, 900, 48, true, 2, true)                                                 \
    X(MechanicStar, 900, 48, true, 2, true)                                                     \
    X(MechanicSingle, 900, 48, true, 2, true)                                                   \
    X(GotIt, 380, 43.2f, true, 1, false)                                                        \
    /* the hint: the strong player's spot and its chance ("{p}": a whole percent), and the */   \
    /* review of a round: its control, a line a white dot ("{y}", "{b}": whole percents) */     \
    X(HintAnswer, 1000, 42, true, 1, true)                                                    \
    X(HintsSpent, 1000, 42, true, 2, true)                                                    \
    X(Review, 132, 32, true, 1, false)                                                          \
    X(ReviewLine, 900, 34, true, 1, false)                                                     \
    X(ReviewThinking, 940, 34, true, 1, false)                                                 \
    /* the daily round's share text, "{date}" the day and "{p}" white's whole percent (ten */   \
    /* squares follow it, as many white as tenths white had) */                                 \
    X(DailyShareWon, 1000, 36, false, 2, true)                                                  \
    X(DailyShareLost, 1000, 36, false, 2, true)                                                 \
    X(DailyShareDraw, 1000, 36, false, 2, true)                                                 \
    /* codes on a level's screen: the control on the result panels, the card with the code */  \
    /* or the share text ("{p}": a whole percent, "{date}": the day, "{n}": the streak) */     \
    X(ChallengeFriend, 560, 38, true, 1, false)                                                 \
    X(ChallengeTitle, 860, 56, true, 1, false)                                                  \
    X(ChallengeBody, 860, 38, false, 2, true)                                                   \
    X(ChallengeBodyLong, 860, 38, false, 2, true)                                               \
    X(Copy, 380, 40, true, 1, false)                                                            \
    X(Copied, 380, 40, true, 1, false)                                                          \
    X(Share, 380, 40, true, 1, false)                                                           \
    X(BeatShare, 520, 44, true, 1, false)                                                       \
    X(FriendShare, 320, 32, true, 1, false)                                                     \
    X(YourShare, 300, 32, true, 1, false)                                                       \
    X(DailyTag, 560, 40, true, 1, false)                                                        \
    X(DailyReplayTag, 560, 40, true, 1, false)                                                  \
    X(DailyTitle, 860, 56, true, 1, false)                                                      \
    X(Month1, 200, 40, true, 1, false)                                                  \
    X(Month2, 200, 40, true, 1, false)                                                  \
    X(Month3, 200, 40, true, 1, false)                                                  \
    X(Month4, 200, 40, true, 1, false)                                                  \
    X(Month5, 200, 40, true, 1, false)                                                  \
    X(Month6, 200, 40, true, 1, false)                                                  \
    X(Month7, 200, 40, true, 1, false)                                                  \
    X(Month8, 200, 40, true, 1, false)                                                  \
    X(Month9, 200, 40, true, 1, false)                                                  \
    X(Month10, 200, 40, true, 1, false)                                                 \
    X(Month11, 200, 40, true, 1, false)                                                 \
    X(Month12, 200, 40, true, 1, false)                                                 \
    X(DailyCounted, 860, 38, false, 1, false)                                                   \
    X(DailyReplay, 860, 38, false, 2, true)                                                     \
    /* the first level's tutorial and the stage introductions */                                \
    X(TutorialStep1, 910, 46, true, 2, true)                                                    \
    X(TutorialStep2, 910, 46, true, 2, true)                                                    \
    X(TutorialStep3, 910, 46, true, 2, true)                                                    \
    X(Continue, 300, 44.6f, true, 1, false)                                                     \
    X(Stage2, 870, 88, true, 1, true)                                                           \
    X(Stage3, 870, 88, true, 1, true)                                                           \
    X(PutTwoDots, 870, 62, true, 1, false)                                                      \
    X(PutThreeDots, 870, 62, true, 1, false)                                                    \
    X(WinTwoRounds, 870, 88, true, 2, true)                                                     \
    X(WinThreeRounds, 870, 88, true, 2, true)                                                   \
    /* the house card */                                                                        \
    X(TipHeader, 700, 40, true, 1, false)                                                       \
    X(CloseIn, 900, 34, false, 1, false)       /* "{n}": the seconds left */                    \
    X(CloseNow, 900, 34, false, 2, false)                                                       \
    X(TipLoopTitle, 900, 78, true, 1, false)                                                    \
    X(TipLoopBody, 900, 42, false, 4, true)                                                     \
    X(TipJunctionTitle, 900, 78, true, 1, false)                                                \
    X(TipJunctionBody, 900, 42, false, 4, true)                                                 \
    X(TipRingsTitle, 900, 78, true, 1, false)                                                   \
    X(TipRingsBody, 900, 42, false, 4, true)                                                    \
    X(TipPackTitle, 900, 78, true, 1, false)                                                    \
    X(TipPackBody, 900, 42, false, 4, true)                                                     \
    X(TipFriendTitle, 900, 78, true, 1, false)                                                  \
    X(TipFriendBody, 900, 42, false, 4, true)                                                   \
    X(TipStreakTitle, 900, 78, true, 1, false)                                                  \
    X(TipStreakBody, 900, 42, false, 4, true)                                                   \
    /* the achievements screen */                                                               \
    X(AchievementsTitle, 1000, 76, true, 1, false)                                              \
    X(AchievementsSummary, 1000, 40, true, 1, false) /* "{n}" of "{all}" */                     \
    X(SignedIn, 900, 32, false, 1, false)                                                       \
    X(SignedOut, 900, 32, false, 1, false)                                                      \
    X(AchievementLocked, 240, 30, true, 1, false)                                               \
    X(ProgressRounds, 380, 30, true, 1, false)  /* "{n}" / "{all}" of a counted one */          \
    X(ProgressLevels, 380, 30, true, 1, false)                                                  \
    X(ProgressInARow, 380, 30, true, 1, false)                                                  \
    X(AchievementUnlocked, 760, 38, true, 2, true) /* the banner; "{name}": its name */         \
    X(Back, 380, 43.2f, true, 1, false)                                                         \
    X(MonthJan, 180, 30, true, 1, false)                                                        \
    X(MonthFeb, 180, 30, true, 1, false)                                                        \
    X(MonthMar, 180, 30, true, 1, false)                                                        \
    X(MonthApr, 180, 30, true, 1, false)                                                        \
    X(MonthMay, 180, 30, true, 1, false)                                                        \
    X(MonthJun, 180, 30, true, 1, false)                                                        \
    X(MonthJul, 180, 30, true, 1, false)                                                        \
    X(MonthAug, 180, 30, true, 1, false)                                                        \
    X(MonthSep, 180, 30, true, 1, false)                                                        \
    X(MonthOct, 180, 30, true, 1, false)                                                        \
    X(MonthNov, 180, 30, true, 1, false)                                                        \
    X(MonthDec, 180, 30, true, 1, false)                                                        \
    /* the level editor and the player's own levels */                                      \
    X(MakeLevel, 300, 38, true, 1, false)                                                   \
    X(MyLevels, 700, 74, true, 1, false)                                                    \
    X(MyLevelsNone, 880, 40, false, 2, true)                                               \
    X(NewLevel, 900, 44, true, 1, false)                                                    \
    X(TemplateEmpty, 190, 30, false, 1, false)                                              \
    X(TemplateCircle, 190, 30, false, 1, false)                                             \
    X(TemplateSquare, 190, 30, false, 1, false)                                             \
    X(TemplateOval, 190, 30, false, 1, false)                                               \
    X(TemplateHeart, 190, 30, false, 1, false)                                              \
    X(CopyALevel, 900, 36, false, 1, false)                                                 \
    X(CopyNone, 900, 36, false, 1, false)                                                   \
    X(LevelRowInfo, 600, 32, false, 1, false)                                               \
    X(LevelRowInfoOne, 600, 32, false, 1, false)                                            \
    X(LevelRowSingle, 560, 32, false, 1, false)                                             \
    X(LevelRowDone, 560, 32, false, 1, false)                                               \
    X(LevelRowCode, 560, 32, false, 1, false)                                               \
    X(RowPlay, 160, 32, true, 1, false)                                                     \
    X(RowEdit, 160, 32, true, 1, false)                                                     \
    X(RowShare, 160, 32, true, 1, false)                                                    \
    X(RowDelete, 160, 32, true, 1, false)                                                   \
    X(DeleteAsk, 820, 46, true, 2, true)                                                   \
    X(DeleteSure, 360, 46, true, 1, false)                                                  \
    X(DeleteKeep, 360, 46, true, 1, false)                                                  \
    X(UntitledLevel, 540, 44, true, 1, false)                                               \
    X(ToolDraw, 136, 30, true, 1, false)                                                    \
    X(ToolPoints, 136, 30, true, 1, false)                                                  \
    X(ToolMove, 136, 30, true, 1, false)                                                    \
    X(ToolSpot, 136, 30, true, 1, false)                                                    \
    X(ToolFlower, 136, 30, true, 1, false)                                                  \
    X(ToolStar, 136, 30, true, 1, false)                                                    \
    X(ToolErase, 136, 30, true, 1, false)                                                   \
    X(KindPlain, 190, 28, true, 1, false)                                                  \
    X(KindCrossed, 190, 28, true, 1, false)                                                \
    X(KindUpper, 190, 28, true, 1, false)                                                  \
    X(KindSecond, 140, 27, true, 1, false)                                                 \
    X(KindThird, 140, 27, true, 1, false)                                                  \
    X(RoleMain, 140, 27, true, 1, false)                                                   \
    X(RoleFlower, 140, 27, true, 1, false)                                                 \
    X(RoleUpper, 140, 27, true, 1, false)                                                   \
    X(DotsLabel, 300, 32, true, 1, false)                                                   \
    X(DotsSingle, 180, 30, true, 1, false)                                                 \
    X(TestLevel, 220, 42, true, 1, false)                                                   \
    X(CheckLevel, 300, 42, true, 1, false)                                                  \
    X(ShareLevel, 300, 42, true, 1, false)                                                  \
    X(HintDraw, 1000, 34, false, 1, false)                                                  \
    X(HintPoints, 1000, 34, false, 1, false)                                                \
    X(HintMove, 1000, 34, false, 1, false)                                                  \
    X(HintSpot, 1000, 34, false, 1, false)                                                  \
    X(HintFlower, 1000, 34, false, 1, false)                                                \
    X(HintStar, 1000, 34, false, 1, false)                                                  \
    X(HintErase, 1000, 34, false, 1, false)                                                 \
    X(LevelReady, 1000, 34, true, 1, false)                                                 \
    X(DraftStartLoop, 1000, 34, true, 1, false)                                             \
    X(DraftStartSpots, 1000, 34, true, 1, false)                                            \
    X(CheckTitle, 800, 60, true, 1, false)                                                  \
    X(CheckCancel, 360, 46, true, 1, false)                                                 \
    X(ShareTitle, 800, 60, true, 1, false)                                                  \
    X(ShareHint, 820, 34, false, 2, true)                                                  \
    X(ShareRefused, 820, 36, false, 2, true)                                               \
    X(TitleEntry, 800, 50, true, 1, false)                                                  \
    X(TitleDone, 300, 44, true, 1, false)                                                   \
    X(ChallengeShare, 600, 40, true, 1, false)  /* the share card: its round as a challenge */ \
    X(ShowLevelCode, 600, 40, true, 1, false)                                               \
    X(ChallengeNeedsRound, 820, 34, false, 2, true)                                         \
    /* what a screen reader says of the editor's controls drawn as pictures or figures */   \
    X(SpokenBack, 1000, 34, false, 1, false)                                                \
    X(SpokenUndo, 1000, 34, false, 1, false)                                                \
    X(SpokenRedo, 1000, 34, false, 1, false)                                                \
    X(SpokenSmaller, 1000, 34, false, 1, false)                                             \
    X(SpokenLarger, 1000, 34, false, 1, false)                                              \
    X(SpokenSpace, 1000, 34, false, 1, false)                                               \
    X(SpokenBackspace, 1000, 34, false, 1, false)                                           \
    X(SpokenTitle, 1000, 34, false, 1, false)                                               \
    X(SpokenNewLevel, 1000, 34, false, 1, false)                                            \
    X(SpokenCopyLevel, 1000, 34, false, 1, false)                                           \
    X(SpokenRowAction, 1000, 34, false, 1, false)                                           \
    /* the achievements: each one's name and what it asks */                                    \
    X(AchRounds100, 600, 38, true, 1, false)                                                    \
    X(AchRounds100How, 900, 29, false, 1, false)                                                \
    X(AchRounds250, 600, 38, true, 1, false)                                                    \
    X(AchRounds250How, 900, 29, false, 1, false)                                                \
    X(AchRounds500, 600, 38, true, 1, false)                                                    \
    X(AchRounds500How, 900, 29, false, 1, false)                                                \
    X(AchRounds1000, 600, 38, true, 1, false)                                                   \
    X(AchRounds1000How, 900, 29, false, 1, false)                                               \
    X(AchLevels10, 600, 38, true, 1, false)                                                     \
    X(AchLevels10How, 900, 29, false, 1, false)                                                 \
    X(AchLevels25, 600, 38, true, 1, false)                                                     \
    X(AchLevels25How, 900, 29, false, 1, false)                                                 \
    X(AchLevels50, 600, 38, true, 1, false)                                                     \
    X(AchLevels50How, 900, 29, false, 1, false)                                                 \
    X(AchLevels72, 600, 38, true, 1, false)                                                     \
    X(AchLevels72How, 900, 29, false, 1, false)                                                 \
    X(AchStreak10, 600, 38, true, 1, false)                                                     \
    X(AchStreak10How, 900, 29, false, 1, false)                                                 \
    X(AchStreak25, 600, 38, true, 1, false)                                                     \
    X(AchStreak25How, 900, 29, false, 1, false)                                                 \
    X(AchStreak50, 600, 38, true, 1, false)                                                     \
    X(AchStreak50How, 900, 29, false, 1, false)                                                 \
    X(AchStreak100, 600, 38, true, 1, false)                                                    \
    X(AchStreak100How, 900, 29, false, 1, false)                                                \
    X(AchStreak200, 600, 38, true, 1, false)                                                    \
    X(AchStreak200How, 900, 29, false, 1, false)                                                \
    X(AchPack1, 600, 38, true, 1, false)                                                        \
    X(AchPack1How, 900, 29, false, 1, false)                                                    \
    X(AchPack2, 600, 38, true, 1, false)                                                        \
    X(AchPack2How, 900, 29, false, 1, false)                                                    \
    X(AchPack3, 600, 38, true, 1, false)                                                        \
    X(AchPack3How, 900, 29, false, 1, false)                                                    \
    /* the check of a player's level: its progress, its figures, the bars it misses, advice */ \
    X(FairChecking, 900, 38, false, 4, true)                                                    \
    X(FairCancelled, 900, 38, false, 4, true)                                                   \
    X(FairShareable, 900, 38, false, 4, true)                                                   \
    X(FairNotShareable, 900, 38, false, 4, true)                                                \
    X(FairProblems, 900, 38, false, 4, true)                                                    \
    X(FairStrong, 900, 38, false, 4, true)                                                      \
    X(FairRandom, 900, 38, false, 4, true)                                                      \
    X(FairRounds, 900, 38, false, 4, true)                                                      \
    X(FairMissStrongHigh, 900, 38, false, 4, true)                                              \
    X(FairMissStrongLow, 900, 38, false, 4, true)                                               \
    X(FairMissStrongDraws, 900, 38, false, 4, true)                                             \
    X(FairMissRandomGap, 900, 38, false, 4, true)                                               \
    X(FairMissFixedOrder, 900, 38, false, 4, true)                                              \
    X(FairMissNoReply, 900, 38, false, 4, true)                                                 \
    X(FairMissKeySpot, 900, 38, false, 4, true)                                                 \
    X(FairMissRandomDraws, 900, 38, false, 4, true)                                             \
    X(FairNearCopy, 900, 38, false, 4, true)                                                    \
    X(FairAdviseKeySpot, 900, 38, false, 4, true)                                               \
    X(FairAdviseNoReply, 900, 38, false, 4, true)                                               \
    X(FairAdviseEasy, 900, 38, false, 4, true)                                                  \
    X(FairAdviseHard, 900, 38, false, 4, true)                                                  \
    X(FairAdviseDraws, 900, 38, false, 4, true)                                                 \
    X(FairAdviseRandom, 900, 38, false, 4, true)                                                \
    X(FairAdviseFixed, 900, 38, false, 4, true)                                                 \
    X(FairAdviseNearCopy, 900, 38, false, 4, true)                                              \
    X(FairAdviseSpotGap, 900, 38, false, 4, true)                                               \
    X(FairAdviseTooBig, 900, 38, false, 4, true)

// The values run from 0 in the order of the list: Tagline is 0, Play 1, TapToStart 2. They are the
// index into the texts, the names and the boxes, which all follow the same list, so no number is
// written by hand. Putting a key in the middle renumbers those behind it, which is harmless within
// one build but makes the number unfit to be saved or sent. The order is otherwise free, except
// that Month1 to Month12 must follow one another, since SayDate counts on from the first. Two keys
// of one name do not compile.
enum class Word : uint16_t {
// The list calls its X with six values, so this macro takes all six though it uses the key alone;
// the comma at its end separates the enum's names. words.cpp passes two more macros of the same
// shape, one for the names and one for the boxes. A new column in the list has to be added to the
// parameters of all three, or the expansion fails to compile. Each is undefined right after its
// use so that its name does not stay behind, whereas LOOPTRAIL_WORDS stays defined for whoever
// includes this header.
#define LOOPTRAIL_WORD_KEY(key, width, size, bold, lines, wraps) key,
    // Expands to "Tagline, Play, TapToStart, ..." up to the last key with its comma, after which
    // Count follows. The list is one macro over many lines, which sets rules for editing it. Each
    // line but the last ends in a backslash, so a key added at the end needs one put on the line
    // before it. Remarks inside it must be of the slash-star kind: a comment of two slashes would
    // run on over the backslash and swallow the keys below. A key must also not be the name of a
    // macro defined before this header is included.
    LOOPTRAIL_WORDS(LOOPTRAIL_WORD_KEY)
#undef LOOPTRAIL_WORD_KEY
        Count,
};

// Count stands behind the last key and so equals the number of keys; three keys would have the
// values 0 to 2 and a Count of 3. It must stay last and must not be given a text. The arrays of
// texts, names and boxes take their length from this constant, so they grow by themselves with a
// new key. It is also the bound that Say, WordName and BoxOf test against, which makes Word::Count
// itself the first value they treat as out of range.
constexpr size_t kWordCount = static_cast<size_t>(Word::Count);

// A key's line of a language's table.
struct WordText {
    // Names the text, so a table's lines need not stand in the order of the enum, and a key moved
    // in the list needs no change in the tables. Nothing at compile time checks that a table is
    // complete or that a key stands in it once: a missing line is filled from English, and of two
    // lines for one key the later is used. Whoever wants to find such slips has to go through the
    // table as WordTable gives it, because the texts from Say no longer show them.
    Word key;
    // Must not be null: the lookup builds a std::string from it, which reads up to the terminating
    // zero. An empty text is allowed and is taken as the translation, so "" in the Turkish table
    // shows nothing and does not bring up the English text. Fields such as "{n}" stand in it
    // literally and are left alone by Say; the caller passes the result to Fill, and a name spelt
    // differently from the one the caller fills stays visible on the screen. WordTable hands these
    // pointers out, so the characters must live as long as the table, as string literals do.
    const char* text;
};

// The text of a key in a language. A key without its line in that language's table reads as
// the English text (the test of the tables fails on it first).
const std::string& Say(Language language, Word key);
// For callers that hold the stored number and not a Language. The two overloads cannot be mixed up
// by accident, because a scoped enum does not turn into an int by itself nor an int into the enum.
// Say(1, key) reads Turkish, Say(0, key) and Say(7, key) English. The reference it passes on is to
// the string kept for the whole run, so it may be held without a copy, but it goes on showing the
// old language after the setting changes; the text has to be asked for again then.
inline const std::string& Say(int langState, Word key) { return Say(LanguageOfState(langState), key); }

// A text with its fields ("{n}", "{won}", ...) filled in, every place each stands.
std::string Fill(std::string_view pattern, std::initializer_list<std::pair<std::string_view, std::string>> fields);

// A share or a rate, 0 to 1, as the whole percent the texts fill in: 0.645 reads "65".
std::string WholePercent(double share);

// A day "2027-01-03" as the player reads it: "3 Jan 2027", "3 Oca 2027". Anything that is not
// such a day comes back as it is.
std::string SayDate(Language language, std::string_view isoDate);

// For the tests: a language's table as written, the key's name and its box.
std::span<const WordText> WordTable(Language language);
// The key as it is spelt in the list, "Play" for Word::Play, and the same in both languages, so it
// suits a test's message and not the screen. The view points at a literal and stays good for the
// whole run. A value out of range, Word::Count among them, gives "?", so a message can be put
// together without checking the key first.
std::string_view WordName(Word key);
// Takes no language, because both texts of a key are drawn in the same box and have to fit it. For
// Word::Paused it gives a width of 700, size 64, bold, one line, no wrapping. The reference is to
// a constant table and may be kept. A key out of range gets a box of zeros and not an error, so a
// caller that divides by the width or the size has to know that its key is a real one.
const WordBox& BoxOf(Word key);

}  // namespace lt
