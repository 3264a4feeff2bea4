/*
 * Holds the level screen's wording in English and Turkish and fills numbers into it. A caller
 * picks a table with TextsFor, then hands one of its patterns to the matching function below,
 * which copies the pattern and swaps each brace-marked key for a decimal number. The tables are
 * constant and stay unchanged.
 */
#include "presentation/level_texts.h"

namespace lt {

namespace {

// Keys in braces must match the filling functions' spelling exactly; an unmatched one stays in the
// text as it is.
const LevelTexts kEnglish{
    .youWin = "You win",
    .whiteWins = "White wins",
    .blackWins = "Black wins",
    .draw = "Draw",
    .roundsWon = "{won} of {of} rounds won",
    .runLost = "Black filled its ring: the run starts over",
    .levelComplete = "Level complete",
    .nextRound = "Next round",
    .playAgain = "Play again",
    .levels = "Levels",
    .next = "Next",
    .nextLevel = "Next level",
    .nextPack = "Next pack",
    .packName = "package {n}",
    .whiteTurn = "White's turn",
    .blackTurn = "Black's turn",
    .placeTwo = "Place 2 dots",
    .placeOne = "Place 1 more dot",
    .hintAnswer = "Best spot: {p} % to win",
    .hintsSpent = "No hints left: complete the level for 3 more",
    .review = "Review",
    .reviewLine = "Your dot: {y} %, best: {b} %",
    .reviewThinking = "Weighing your dots…",
    .yourTurn = "Your turn",
    .paused = "Paused",
    .resume = "Resume",
    .restartLevel = "Restart level",
};

// Word order is free, since keys are found by name: here the percent sign stands before its
// number.
const LevelTexts kTurkish{
    .youWin = "Kazandın",
    .whiteWins = "Beyaz kazandı",
    .blackWins = "Siyah kazandı",
    .draw = "Berabere",
    .roundsWon = "Kazanılan tur: {won} / {of}",
    .runLost = "Siyah halkasını doldurdu: seri baştan başlıyor",
    .levelComplete = "Bölüm tamamlandı",
    .nextRound = "Sonraki tur",
    .playAgain = "Tekrar oyna",
    .levels = "Bölümler",
    .next = "Sonraki",
    .nextLevel = "Sonraki bölüm",
    .nextPack = "Sonraki paket",
    .packName = "paket {n}",
    .whiteTurn = "Sıra beyazda",
    .blackTurn = "Sıra siyahta",
    .placeTwo = "2 nokta koy",
    .placeOne = "1 nokta daha koy",
    .hintAnswer = "En iyi nokta: kazanma şansı %{p}",
    .hintsSpent = "İpucu kalmadı: bölümü tamamlayınca 3 ipucu daha",
    .review = "İncele",
    .reviewLine = "Senin noktan: %{y}, en iyisi: %{b}",
    .reviewThinking = "Noktaların tartılıyor…",
    .yourTurn = "Sıra sende",
    .paused = "Duraklatıldı",
    .resume = "Devam et",
    .restartLevel = "Bölümü baştan başlat",
};

void Replace(std::string& text, const std::string& key, const std::string& value) {
    // The search resumes after the inserted value, so a value containing the key is not expanded
    // again. The key must not be empty, or the loop would never end.
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size())) {
        text.replace(at, key.size(), value);
    }
}

}  // namespace

// Any state other than 1, negatives included, gives English.
const LevelTexts& TextsFor(int langState) { return langState == 1 ? kTurkish : kEnglish; }

// With 62, the English hint reads "Best spot: 62 % to win". The pattern must not be null.
std::string HintText(const char* pattern, int percent) {
    std::string text = pattern;
    Replace(text, "{p}", std::to_string(percent));
    return text;
}

std::string ReviewText(const char* pattern, int yours, int best) {
    std::string text = pattern;
    Replace(text, "{y}", std::to_string(yours));
    Replace(text, "{b}", std::to_string(best));
    return text;
}

std::string RoundsText(const char* pattern, int won, int of) {
    std::string text = pattern;
    // Won 2 of 3 gives "2 of 3 rounds won"; the plain word "of" survives because the key includes
    // its braces.
    Replace(text, "{won}", std::to_string(won));
    Replace(text, "{of}", std::to_string(of));
    return text;
}

std::string PackText(const char* pattern, int n) {
    std::string text = pattern;
    Replace(text, "{n}", std::to_string(n));
    return text;
}

}  // namespace lt
