// The frame window and its MDI client over real windows: the close box
// and the quit, logging off, the frame's tracking limits, the desktop's
// background, and the documents of the command line handed to the
// application object.
#include <map>
#include <string>
#include <vector>

#include "core/eval.h"
#include "core/symbols.h"
#include "tests/support/forms.h"
#include "tests/support/graphics/dib_surface.h"
#include "tests/support/output_capture.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/ui/recorder_fixture.h"
#include "ui/events/command_line.h"
#include "ui/events/frame_window.h"
#include "ui/window/window_tree.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

class FrameWindow : public RecorderTest {
protected:
    // The frame's destruction posts the quit message, which the pump
    // would take for the end of the program.
    static void drop_quit() {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
    }
    void SetUp() override {
        RecorderTest::SetUp();
        language_ready = true;
        // keep-frame: do-quit answers no value, as a quit that destroys the
        // frame itself does.
        eval_text("(define keep-frame t)");
        eval_text("(define (do-quit) (note 'do-quit) (if keep-frame ((lambda ())) t))");
        eval_text("(rec (define (appeal) (note 'appeal (get-name)) nil))");
    }
    void TearDown() override {
        language_ready = false;
        black_client_until_first_window = false;
        eval_text("(set! InQuit? nil)");
        RecorderTest::TearDown();
    }
};

}  // namespace

TEST_F(FrameWindow, TheCloseBoxAsksTheImageUnlessAQuitRuns) {
    open_tree();
    WindowObject* m = open("m", "blotter");
    show(m);
    set_symbol_global_value(sym("m"), m->language_object);
    set_symbol_global_value(sym("blotter"), blotter->language_object);
    // A quit running: refused, nobody asked.
    eval_text("(set! InQuit? t)");
    EXPECT_EQ(SendMessageA(frame, WM_CLOSE, 0, 0), 1);
    EXPECT_EQ(events(), "()");
    eval_text("(set! InQuit? nil)");
    // The modal window is closed first, then the image decides: no value
    // keeps the frame.
    eval_text("(send blotter set-modal m)");
    EXPECT_EQ(SendMessageA(frame, WM_CLOSE, 0, 0), 1);
    EXPECT_EQ(events(), "((appeal m) (do-quit))");
    // A modal window answering a close already is not closed inside itself.
    m->closing = 1;
    EXPECT_EQ(SendMessageA(frame, WM_CLOSE, 0, 0), 1);
    EXPECT_EQ(events(), "((do-quit))");
    m->closing = 0;
    EXPECT_TRUE(IsWindow(frame));
    // Any other answer lets the default procedure close the frame.
    eval_text("(send blotter set-modal nil)");
    events();
    eval_text("(set! keep-frame nil)");
    SendMessageA(frame, WM_CLOSE, 0, 0);
    drop_quit();
    // The destruction of the windows follows.
    EXPECT_EQ(events().rfind("((do-quit) ", 0), 0u);
    EXPECT_FALSE(IsWindow(frame));
}

TEST_F(FrameWindow, BeforeTheLanguageRunsTheCloseBoxClosesAtOnce) {
    language_ready = false;
    SendMessageA(frame, WM_CLOSE, 0, 0);
    drop_quit();
    EXPECT_EQ(events(), "()");
    EXPECT_FALSE(IsWindow(frame));
}

TEST_F(FrameWindow, TheBlotterTakesTheClientsSizeAndHearsTheOldOne) {
    open_tree();
    const RECT before = blotter->bounds;
    SetWindowPos(client, nullptr, 0, 0, 300, 200, SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(events(), "((size-update blotter " + std::to_string(before.right - before.left) + " " +
                            std::to_string(before.bottom - before.top) + "))");
    for (const RECT& r : {blotter->bounds, blotter->frame_rect, blotter->view_rect}) {
        EXPECT_EQ(r.right - r.left, 300);
        EXPECT_EQ(r.bottom - r.top, 200);
    }
    SetWindowPos(client, nullptr, 0, 0, 320, 240, SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(events(), "((size-update blotter 300 200))");
    // A minimised frame leaves the desktop as it was.
    SendMessageA(client, WM_SIZE, SIZE_MINIMIZED, 0);
    EXPECT_EQ(events(), "()");
    EXPECT_EQ(blotter->bounds.right - blotter->bounds.left, 320);
}

namespace {

// MDI children that answer the end of the session as told and note who
// was asked.
std::vector<HWND> asked;
std::map<HWND, LRESULT> answers;

LRESULT CALLBACK session_child_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_QUERYENDSESSION) {
        asked.push_back(hwnd);
        return answers.count(hwnd) ? answers[hwnd] : 1;
    }
    return DefMDIChildProcA(hwnd, message, wparam, lparam);
}

HWND session_child(HWND client) {
    static const char* const CLASS = "TolvarTestSessionChild";
    static bool registered = false;
    if (!registered) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = session_child_proc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = CLASS;
        registered = RegisterClassA(&wc) != 0;
    }
    return CreateMDIWindowA(CLASS, "", WS_VISIBLE, 0, 0, 50, 50, client, GetModuleHandleA(nullptr), 0);
}

}  // namespace

TEST_F(FrameWindow, EndingTheSessionAsksTheChildrenFrontToBackUntilOneRefuses) {
    HWND back = session_child(client);
    HWND middle = session_child(client);
    HWND front = session_child(client);
    ASSERT_TRUE(back && middle && front);
    asked.clear();
    EXPECT_EQ(SendMessageA(frame, WM_QUERYENDSESSION, 0, 0), 1);
    EXPECT_EQ(asked, (std::vector<HWND>{front, middle, back}));
    answers[middle] = 0;
    asked.clear();
    EXPECT_EQ(SendMessageA(frame, WM_QUERYENDSESSION, 0, 0), 0);
    EXPECT_EQ(asked, (std::vector<HWND>{front, middle}));
    answers.clear();
}

TEST_F(FrameWindow, TheFramesTrackingLimitsAreTheBlottersGrowLimits) {
    open_tree();
    eval_text("(define limits '(100 80 500 400))");
    eval_text("(rec (define (grow-rect-limits) limits))");
    MINMAXINFO info{};
    info.ptMinTrackSize = POINT{1, 2};
    info.ptMaxTrackSize = POINT{3, 4};
    SendMessageA(frame, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMinTrackSize.x, 100);
    EXPECT_EQ(info.ptMinTrackSize.y, 80);
    EXPECT_EQ(info.ptMaxTrackSize.x, 500);
    EXPECT_EQ(info.ptMaxTrackSize.y, 400);
    // Anything but a rect leaves the limits alone.
    for (const char* other : {"nil", "'(1 2 3)", "'(1 2 3 x)", "\"limits\""}) {
        eval_text((std::string("(set! limits ") + other + ")").c_str());
        MINMAXINFO kept{};
        kept.ptMinTrackSize = POINT{1, 2};
        SendMessageA(frame, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&kept));
        EXPECT_EQ(kept.ptMinTrackSize.x, 1) << other;
        EXPECT_EQ(kept.ptMinTrackSize.y, 2) << other;
    }
}

TEST_F(FrameWindow, TheDesktopIsBlackBeforeTheBlotterThenItsColour) {
    DibSurface surface(8, 8);
    auto erased = [&] {
        surface.fill(0x123456);
        EXPECT_NE(SendMessageA(client, WM_ERASEBKGND, reinterpret_cast<WPARAM>(surface.dc()), 0), -1);
        return surface.pixel(4, 4);
    };
    black_client_until_first_window = true;
    EXPECT_EQ(SendMessageA(client, WM_ERASEBKGND, reinterpret_cast<WPARAM>(surface.dc()), 0), 0);
    EXPECT_EQ(surface.pixel(4, 4), BLACK);
    black_client_until_first_window = false;
    // No blotter: the client's own background.
    COLORREF own = GetSysColor(COLOR_APPWORKSPACE);
    const uint32_t own_pixel = rgb_pixel(GetRValue(own), GetGValue(own), GetBValue(own));
    EXPECT_EQ(erased(), own_pixel);
    root = open("root", "nil");
    blotter = open("blotter", "root", ":position '(0 . 0) :size '(400 . 600) :color '(65535 32768 0)");
    black_client_until_first_window = false;
    blotter->visible = 1;
    EXPECT_EQ(erased(), rgb_pixel(255, 128, 0));
    blotter->visible = 0;
    EXPECT_EQ(erased(), own_pixel);
}

namespace {

class CommandLine : public FrameWindow {
protected:
    void SetUp() override {
        FrameWindow::SetUp();
        eval_text("(define app (new-class 'app obj-root))");
        eval_text("(app (define (open-folder _p) (note 'open-folder _p (get-event-flag)))"
                  " (define (open-file _p _t) (note 'open-file _p _t))"
                  " (define (start-appl) (note 'start-appl)))");
        eval_text("(set! Appl (make-instance app))");
    }
    void TearDown() override {
        eval_text("(set! Appl nil)");
        FrameWindow::TearDown();
    }
    // The log, the components of dir's pathname shown as DIR.
    std::string opened(const ScratchDir& dir) {
        std::string log = events();
        std::string components;
        for (size_t from = 0, to; from <= dir.path().size(); from = to + 1) {
            to = dir.path().find('\\', from);
            if (to == std::string::npos) to = dir.path().size();
            components += (from ? " " : "") + ("\"" + dir.path().substr(from, to - from) + "\"");
        }
        for (size_t at; (at = log.find(components)) != std::string::npos;) log.replace(at, components.size(), "DIR");
        return log;
    }
};

}  // namespace

TEST_F(CommandLine, FoldersAndFilesInOrderElseStartAppl) {
    ScratchDir dir;
    write_whole_file(dir.file("notes.txt"), Bytes{'x'});
    CreateDirectoryA(dir.file("sub").c_str(), nullptr);
    const std::string words = dir.file("sub") + " " + dir.file("missing") + " " + dir.file("notes.txt");
    open_command_line_documents(words.c_str());
    // Events are off while the documents are opened; a word naming
    // nothing is skipped.
    EXPECT_EQ(opened(dir), "((open-folder (DIR \"sub\") 1) (open-file (DIR \"notes.txt\") \"TEXT\"))");
    open_command_line_documents("");
    EXPECT_EQ(events(), "((start-appl))");
    open_command_line_documents(dir.file("missing").c_str());
    EXPECT_EQ(events(), "((start-appl))");
    // A path in double quotes, as the shell passes one holding a blank, is
    // one word.
    CreateDirectoryA(dir.file("a b").c_str(), nullptr);
    open_command_line_documents(("\"" + dir.file("a b") + "\"").c_str());
    EXPECT_EQ(opened(dir), "((open-folder (DIR \"a b\") 1))");
    // Without an application object nothing is sent.
    eval_text("(set! Appl nil)");
    open_command_line_documents(words.c_str());
    EXPECT_EQ(events(), "()");
}
