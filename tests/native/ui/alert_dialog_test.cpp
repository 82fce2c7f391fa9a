// The built-in alerts as real dialog resources: their texts with ^0..^3
// substituted, read back from the running dialog's controls.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/value.h"
#include "ui/events/modal_dialog.h"

using namespace tolvar;

namespace {

struct Seen {
    std::string texts[5];
    bool found = false;
};
Seen seen;
int press = 1;

BOOL CALLBACK find_dialog(HWND w, LPARAM out) {
    char cls[32];
    GetClassNameA(w, cls, sizeof cls);
    if (std::string(cls) != "#32770") return TRUE;
    *reinterpret_cast<HWND*>(out) = w;
    return FALSE;
}

// Runs inside the dialog's modal loop: reads the controls, then presses.
void CALLBACK read_and_press(HWND, UINT, UINT_PTR id, DWORD) {
    HWND dialog = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), find_dialog, reinterpret_cast<LPARAM>(&dialog));
    if (!dialog) return;
    KillTimer(nullptr, id);
    for (int i = 1; i <= 4; ++i) {
        char text[1024] = "";
        GetDlgItemTextA(dialog, i, text, sizeof text);
        seen.texts[i] = text;
    }
    seen.found = true;
    PostMessageA(dialog, WM_COMMAND, static_cast<WPARAM>(press), 0);
}

uint16_t run_alert(int id, int button) {
    seen = Seen{};
    press = button;
    SetTimer(nullptr, 0, 20, read_and_press);
    return modal_dialog(id, 0);
}

// A counted string of its own (c_string_to_pascal shares one buffer).
std::basic_string<uint8_t> counted(const char* text) {
    std::basic_string<uint8_t> s(1, static_cast<uint8_t>(std::strlen(text)));
    s.append(reinterpret_cast<const uint8_t*>(text), std::strlen(text));
    return s;
}

}  // namespace

TEST(AlertDialog, DetailsAlertShowsTheSubstitutedMessage) {
    set_dialog_params(c_string_to_pascal("Error: 2, foo, nil, nil, nil"), nullptr, nullptr, nullptr);
    EXPECT_EQ(run_alert(6100, 1), 1);
    ASSERT_TRUE(seen.found);
    EXPECT_EQ(seen.texts[3], "Error: 2, foo, nil, nil, nil");
    EXPECT_EQ(seen.texts[1], "OK");
    EXPECT_EQ(seen.texts[2], "Quit");
}

TEST(AlertDialog, InternalErrorAlertsInEachLanguage) {
    EXPECT_EQ(run_alert(5500, 3), 3);
    EXPECT_EQ(seen.texts[4], "An error has occured.  You should save your file, quit and reload the software.");
    EXPECT_EQ(seen.texts[3], "Details");
    EXPECT_EQ(run_alert(5501, 2), 2);
    EXPECT_EQ(seen.texts[2], "Quitter");
    EXPECT_EQ(seen.texts[3], "D\xE9tails");
    EXPECT_EQ(seen.texts[4].rfind("Une erreur interne s'est produite", 0), 0u);
    EXPECT_EQ(run_alert(5502, 1), 1);
    EXPECT_EQ(seen.texts[2], "Salir");
    EXPECT_EQ(seen.texts[3], "");  // no Details button in Spanish
}

TEST(AlertDialog, MemoryAlertCarriesItsKilobytes) {
    set_dialog_params(c_string_to_pascal("12"), nullptr, nullptr, nullptr);
    run_alert(5000, 1);
    EXPECT_EQ(seen.texts[2], "There is not enougth RAM memory : 12 K");
}

TEST(AlertDialog, StartUpAlertsCarryTheirParameter) {
    auto path = counted("C:\\apps\\game.RI");
    set_dialog_params(path.c_str(), nullptr, nullptr, nullptr);
    run_alert(5200, 1);
    EXPECT_EQ(seen.texts[2], "The file C:\\apps\\game.RI was not found!");
    auto version = counted("3.0.2");
    set_dialog_params(version.c_str(), nullptr, nullptr, nullptr);
    run_alert(5900, 1);
    EXPECT_NE(seen.texts[2].find("install QuickTime\x99 3.0.2."), std::string::npos) << seen.texts[2];
    run_alert(5600, 2);
    EXPECT_EQ(seen.texts[3], "Out of Memory");
}

TEST(AlertDialog, TheWrongFileTypeAlertHasOneOkButtonInEachLanguage) {
    const char* texts[] = {"This file is not of the type asked for.", "Ce fichier n'est pas du type demand\xE9.",
                           "Este fichero no es del tipo pedido."};
    for (int language = 0; language < 3; ++language) {
        EXPECT_EQ(run_alert(5300 + language, 1), 1) << language;
        EXPECT_EQ(seen.texts[1], "OK");
        EXPECT_EQ(seen.texts[2], texts[language]);
        EXPECT_EQ(seen.texts[3], "");
    }
}

TEST(AlertDialog, AMissingResourceAnswersFFFF) { EXPECT_EQ(modal_dialog(4242, 0), 0xFFFF); }

TEST(DialogParams, MarkersAreReplacedInOrderAndStayWithinTheBuffer) {
    auto three = counted("3"), file = counted("file");
    set_dialog_params(three.c_str(), file.c_str(), nullptr, nullptr);
    char text[1024] = "^0 of ^1, again ^0; ^2 is empty";
    substitute_dialog_params(text);
    EXPECT_STREQ(text, "3 of file, again 3;  is empty");
    // A parameter holding a later marker gets that one inserted too.
    auto marker = counted("^1"), x = counted("x");
    set_dialog_params(marker.c_str(), x.c_str(), nullptr, nullptr);
    char chained[1024] = "[^0]";
    substitute_dialog_params(chained);
    EXPECT_STREQ(chained, "[x]");
    // A replacement that would reach 1024 bytes is skipped.
    std::string param(200, 'p');
    set_dialog_params(c_string_to_pascal(param.c_str()), nullptr, nullptr, nullptr);
    char big[1024];
    std::string long_text = std::string(900, 'a') + "^0";
    std::strcpy(big, long_text.c_str());
    substitute_dialog_params(big);
    EXPECT_EQ(std::string(big), long_text);
}

TEST(DialogParams, AReplacementThatDoesNotFitLeavesItsMarkerAndTheSearchGoesOnAfterIt) {
    // The text: k characters, ^0, then -^1 with parameter 1 "x"; parameter 0
    // has n characters. A text stays under 1024 bytes: 1023 characters at
    // most.
    struct Case {
        size_t k, n;
        bool fits;
    };
    const Case cases[] = {{1000, 20, true}, {1000, 21, false}, {1018, 0, true}, {10, 255, true}, {800, 255, false}};
    for (const Case& c : cases) {
        std::string param(c.n, 'p');
        auto p0 = counted(param.c_str()), p1 = counted("x");
        set_dialog_params(p0.c_str(), p1.c_str(), nullptr, nullptr);
        // Past the terminator, markers the search must never reach.
        char text[1024];
        for (size_t i = 0; i < sizeof text; i += 2) std::memcpy(text + i, "^1", 2);
        std::string original = std::string(c.k, 'a') + "^0-^1";
        std::strcpy(text, original.c_str());
        substitute_dialog_params(text);
        EXPECT_EQ(std::string(text), std::string(c.k, 'a') + (c.fits ? param : "^0") + "-x") << c.k << " " << c.n;
    }
}
