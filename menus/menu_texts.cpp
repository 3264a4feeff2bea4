/*
 * Holds the menu texts in two constant tables, English and Turkish, and hands one out by language
 * and id. A TextId's numeric value is the index into both tables, so the strings must stand in the
 * order of the enum. Each table is built on its first use and lives until the program ends, which
 * lets MenuText return a reference rather than a copy.
 */
#include "menus/menu_texts.h"

#include <array>

namespace lt {

namespace {

using Table = std::array<std::string, static_cast<size_t>(TextId::Count)>;

const Table& English() {
    // One string too many does not compile, but one too few does: the texts after the gap move up
    // a place and the last slot stays empty.
    static const Table t{
        "two lines, one loop",
        "play",
        "tap play to start",
        "press again to quit",
        "Levels",
        "Options",
        "Language",
        "English",
        "Speed",
        "Sound effects",
        "Music",
        "Players",
        "Two players",
        "Türkçe için dile dokun",
        "How to play",
        "Tap a spot to place your dot.",
        "Two lines run from it round the loop.",
        "Cover more of the loop than black",
        "to win the round.",
        "Close",
        "Level",
        "next pack",
        "locked",
        "missing",
        "single player mode",
        "two player mode",
        " coming soon",
        "No ads until\nthe game is closed",
        "More levels are on their way.",
        "Write to us",
        "feedback and suggestions",
        "Follow us",
        "Our news",
        "Our other games",
        "Credits",
        "the composer of our music",
        "Achievements are not available on this device",
        "More soon",
        "Vibration",
        "Complete level ",
        " first",
        "On",
        "Off",
    };
    return t;
}

const Table& Turkish() {
    // A level's number goes between two entries, so their inner spaces count: "Önce ", 4 and ".
    // bölümü tamamla" make "Önce 4. bölümü tamamla".
    static const Table t{
        "iki çizgi, tek döngü",
        "oyna",
        "başlamak için oyna'ya dokun",
        "çıkmak için tekrar bas",
        "Bölümler",
        "Ayarlar",
        "Dil",
        "Türkçe",
        "Hız",
        "Ses efektleri",
        "Müzik",
        "Oyuncular",
        "İki oyuncu",
        "",
        "Nasıl oynanır",
        "Noktanı koymak için bir yere dokun.",
        "Ondan iki çizgi döngü boyunca koşar.",
        "Döngünün siyahtan fazlasını kapla,",
        "turu kazan.",
        "Kapat",
        "Bölüm",
        "sonraki paket",
        "kilitli",
        "eksik",
        "tek oyunculu mod",
        "iki oyunculu mod",
        "çok yakında",
        "Oyun kapanana\ndek reklam yok",
        "Yeni bölümler yolda.",
        "Bize yazın",
        "görüş ve önerileriniz",
        "Bizi takip edin",
        "Haberlerimiz",
        "Diğer oyunlarımız",
        "Emeği geçenler",
        "müziğimizin bestecisi",
        "Başarımlar bu cihazda kullanılamıyor",
        "Yakında",
        "Titreşim",
        "Önce ",
        ". bölümü tamamla",
        "Açık",
        "Kapalı",
    };
    return t;
}

}  // namespace

const std::string& MenuText(Language language, TextId id) {
    const Table& t = language == Language::Turkish ? Turkish() : English();
    // There is no range check: Count is one past the last string and must not be passed.
    return t[static_cast<size_t>(id)];
}

}  // namespace lt
