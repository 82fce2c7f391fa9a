// Start-up from an image: its path, its preferences, the screen-fit rule,
// the Load resources in order, the image's initialisations, and the way out.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/eval.h"
#include "core/host.h"
#include "core/registration.h"
#include "core/rooted_value.h"
#include "core/strings.h"
#include "core/symbols.h"
#include "program/startup.h"
#include "program/way_out.h"
#include "system/resource_manager.h"
#include "system/time_date.h"
#include "tests/support/counted_native_object.h"
#include "tests/support/forms.h"
#include "tests/support/graphics/pict_builder.h"
#include "tests/support/output_capture.h"
#include "tests/support/processor_time.h"
#include "tests/support/resource_writer.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/test_support.h"
#include "ui/events/boot_pictures.h"
#include "ui/events/event_pump.h"
#include "ui/events/frame_window.h"
#include "ui/movie/quicktime.h"

using namespace tolvar;
using namespace tolvar::test;

// Runs the start-up and exit code against small resource files that each test builds in memory,
// writes to a scratch directory and opens. The calls under test leave their results in globals
// such as startup, boot_pictures, frame_window and the captured output, so the fixtures and guards
// put this shared state back between tests. Startup closes the resource files, and BootPictureTest
// adds a real frame window on top of it. Ending the program shows up as a ProcessExit exception,
// which lets a test go on and look at what the exit left. Most timing runs on a fake clock that
// moves when a test moves it; one test measures a real wait.
TEST(ImagePath, TheTextAfterTheLastDotBecomesRI) {
    EXPECT_EQ(image_path_for("C:\\apps\\game.exe"), "C:\\apps\\game.RI");
    EXPECT_EQ(image_path_for("C:\\my.apps\\game.v2.exe"), "C:\\my.apps\\game.v2.RI");
    EXPECT_EQ(image_path_for("C:\\my.apps\\game"), "C:\\my.apps\\game.RI");
}

// The bytes carry neither a length byte nor a closing zero, so a Load resource built from them is
// exactly its source text.
static Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

static int16_t open_image(const ScratchDir& dir, const std::string& name, const std::vector<TestResource>& resources) {
    std::string path = dir.file(name);
    write_whole_file(path, build_resource_file(resources));
    // OpenResFile takes a Pascal string, whose single length byte limits the path to 255
    // characters.
    return OpenResFile(c_string_to_pascal(path.c_str()));
}

class Startup : public BootedTest {
protected:
    // The scratch directory is a member and is destroyed after TearDown, so the files in it are
    // closed while it still exists.
    void TearDown() override {
        close_all_res_files();
        BootedTest::TearDown();
    }
    ScratchDir dir;
};

TEST_F(Startup, PreferencesAndTheirDefaults) {
    // PREF 257 is read by position: byte 2 gives the flags, byte 3 the language, then come two
    // big-endian words, 0x0320 = 800 and 0x0258 = 600, and byte 8 gives the second flags. PREF 258
    // is a length byte, here 5, and that many characters.
    open_image(dir, "full.RI",
               {{"PREF", 257, "", 0, {0, 0, 0x85, 1, 0x03, 0x20, 0x02, 0x58, 0x04}},
                {"PREF", 258, "", 0, {5, 'T', 'i', 't', 'l', 'e'}}});
    Preferences p = read_preferences();
    EXPECT_EQ(p.flags, 0x85);
    EXPECT_EQ(p.language, 1);
    EXPECT_EQ(p.width, 800);
    EXPECT_EQ(p.height, 600);
    EXPECT_EQ(p.second_flags, 4);
    EXPECT_EQ(p.title, "Title");
    // Resources can be found in any open file, so full.RI has to go first or its PREF 258 could
    // supply a title to the second half of the test.
    close_all_res_files();
    // A PREF 257 of 4 bytes gives a 640 x 480 client.
    open_image(dir, "short.RI", {{"PREF", 257, "", 0, {0, 0, 0x01, 0}}});
    p = read_preferences();
    EXPECT_EQ(p.flags, 1);
    EXPECT_EQ(p.width, 640);
    EXPECT_EQ(p.height, 480);
    EXPECT_FALSE(p.has_title);
}

TEST(FrameGeometryRule, ScreenFit) {
    Preferences p;
    // The client is larger than the 800 x 600 screen passed below, in both directions.
    p.width = 1000;
    p.height = 800;
    p.flags = PREF_FULL_SCREEN;
    FrameGeometry g = frame_geometry(p, 800, 600, 4, 4, 20);
    EXPECT_TRUE(g.full_screen);
    EXPECT_TRUE(g.maximized);
    EXPECT_EQ(g.left, 0);
    EXPECT_EQ(g.top, 0);
    // Without the flag the frame is added and the window is maximised.
    p.flags = 0;
    g = frame_geometry(p, 800, 600, 4, 4, 20);
    EXPECT_FALSE(g.full_screen);
    // The frame's 4 counts on both sides and the 20 once, in the height: 1000 + 2 * 4 = 1008 and
    // 800 + 2 * 4 + 20 = 828.
    EXPECT_EQ(g.width, 1008);
    EXPECT_EQ(g.height, 828);
    EXPECT_TRUE(g.maximized);
    // A client that fits is centred with its frame.
    p.width = 640;
    p.height = 480;
    g = frame_geometry(p, 1024, 768, 4, 4, 20);
    EXPECT_EQ(g.width, 648);
    EXPECT_EQ(g.height, 508);
    // With the numbers put in, left is 376 / 2 = 188 and top is 260 / 2 = 130.
    EXPECT_EQ(g.left, (1024 - 648) / 2);
    EXPECT_EQ(g.top, (768 - 508) / 2);
    EXPECT_FALSE(g.maximized);
}

TEST_F(Startup, LoadResourcesRunInOrderUntilOneIsMissing) {
    Capture out;
    open_image(dir, "image.RI",
               {{"Load", 0, "", 0, text("(prin \"zero \") (set! init-tolvar (lambda () (prin \"init \")))")},
                {"Load", 1, "", 0, text("(prin \"one \") (set! init-user (lambda () (prin Load-File)))")},
                {"Load", 3, "", 0, text("(prin \"three \")")}});
    load_image();
    // There is no Load 2, so Load 3 stays unread. The two functions that the Load texts define run
    // after the loading, init-tolvar before init-user, and Load-File is already nil by then, which
    // prints as ().
    EXPECT_EQ(captured, "zero one init ()");
    EXPECT_EQ(symbol_global_value(find_symbol("Load-File")), nil);
    EXPECT_TRUE(startup.boot_done);
}

// open_other is registered as a plain function without arguments, so the path reaches it through
// this static.
static std::string other_file;

static Value open_other() {
    OpenResFile(c_string_to_pascal(other_file.c_str()));
    return no_value;
}

TEST_F(Startup, ALoadFoundInAnotherFileEndsTheLoading) {
    Capture out;
    // The name must be bound before load_image runs, because Load 0 calls it.
    register_subr0("open-other", open_other);
    other_file = dir.file("other.RI");
    write_whole_file(other_file, build_resource_file({{"Load", 1, "", 0, text("(prin \"other one\")")}}));
    open_image(dir, "image.RI",
               {{"Load", 0, "", 0, text("(prin \"zero \") (open-other)")},
                {"Load", 1, "", 0, text("(prin \"image one\")")}});
    load_image();
    // Once Load 0 has opened other.RI, the search for Load 1 finds that file's resource first. The
    // loader stops there: it runs neither that one nor the Load 1 of image.RI.
    EXPECT_EQ(captured, "zero ");
}

TEST_F(Startup, TheSymbolIndexServesTheLoadResourcesOnly) {
    Capture out;
    // SYMB 0 names "prin" at index 8 and "indexed" at 9; token 0x1A then the
    // index refers to them in the compiled text.
    Bytes symb = {0, 2, 'p', 'r', 'i', 'n', 0, 'i', 'n', 'd', 'e', 'x', 'e', 'd', 0};
    open_image(dir, "image.RI", {{"SYMB", 0, "", 0, symb}, {"Load", 0, "", 0, text("(prin 'plain)")}});
    load_image();
    EXPECT_EQ(captured, "plain");
    // The table is gone once loading ends, but the symbols made from it stay. No Load text
    // mentions "indexed", so finding it shows that the name came from SYMB 0.
    EXPECT_EQ(symbol_index_table, nullptr);
    EXPECT_NE(find_symbol("indexed"), nil);
}

TEST_F(Startup, AnErrorWhileLoadingReportsAndQuits) {
    AlertRecorder alerts(1);
    Capture out;
    open_image(dir, "image.RI",
               {{"Load", 0, "", 0, text("(prin \"before\") (never-bound) (prin \"after\")")},
                {"Load", 1, "", 0, text("(prin \"never\")")}});
    EXPECT_THROW(load_image(), ProcessExit);
    // The error ends Load 0 in the middle, and Load 1 is not started.
    EXPECT_EQ(captured, "before");
    ASSERT_EQ(alerts.alerts().size(), 1u);
    // rfind with position 0 tests for a prefix, so the alert may go on with more text after the
    // symbol.
    EXPECT_EQ(alerts.alerts()[0].params[0].rfind("Error: 6, never-bound", 0), 0u) << alerts.alerts()[0].params[0];
}

TEST_F(Startup, TheExitWritesChangedResourceFilesBack) {
    std::string path = dir.file("changed.RI");
    write_whole_file(path, build_resource_file({{"DATA", 128, "", 0, text("old")}}));
    int16_t ref = OpenResFile(c_string_to_pascal(path.c_str()));
    // OpenResFile gives -1 on failure, and a reference number above 0 for an opened file.
    ASSERT_GT(ref, 0);
    Handle h = Get1Resource(make_res_type("DATA"), 128);
    ASSERT_NE(h, 0u);
    SetHandleSize(h, 3);
    // The pointer from HLock is good while the handle stays locked, so the copy is made before
    // HUnlock.
    std::memcpy(HLock(h), "new", 3);
    HUnlock(h);
    // Changing the bytes in memory does not mark the resource; without this call the exit would
    // have nothing to write back.
    ChangedResource(h);
    app_instance = GetModuleHandleA(nullptr);
    register_frame_class();
    HWND frame = CreateWindowExA(0, FRAME_CLASS_NAME, "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                 static_cast<HINSTANCE>(app_instance), nullptr);
    // quit() finds the window through this global, while the local copy remains for the IsWindow
    // check.
    frame_window = frame;
    EXPECT_THROW(quit(), ProcessExit);
    EXPECT_FALSE(IsWindow(frame));
    // The window is destroyed by now, so the stale handle must not reach the next test.
    frame_window = nullptr;
    ResourceFileContents contents;
    ASSERT_EQ(read_resource_file(read_whole_file(path), contents), "");
    ASSERT_EQ(contents.resources.size(), 1u);
    EXPECT_EQ(std::string(contents.resources[0].data.begin(), contents.resources[0].data.end()), "new");
}

TEST_F(Startup, TheExitSequenceEndsQuickTime) {
    start_movie_engine();
    EXPECT_THROW(run_exit_sequence(0), ProcessExit);
    // Both the flag and the table of entry points are reset, so later code finds no engine to
    // call.
    EXPECT_FALSE(quicktime_present);
    EXPECT_EQ(quicktime.initialize, nullptr);
}

static int native_frees = 0;
static void (*c_heap_free)(void*) = nullptr;
// Counts a release of storage, then hands it to the real function so that the memory is still
// freed.
static void counting_free(void* storage) {
    ++native_frees;
    c_heap_free(storage);
}

// By the exit clean-up the windows are gone: the native objects' storage is
// freed without their release.
TEST_F(Startup, TheExitFreesNativeObjectsWithoutTheirRelease) {
    Value counted = make_counted_class();
    // The roots keep both objects alive until the exit clean-up, which makes the expected count
    // exactly 2.
    RootedValue first(make_linked(counted)), second(make_linked(counted));
    native_frees = 0;
    // Saved before the guard swaps the pointer; taken afterwards it would be counting_free itself,
    // which would then call itself without end.
    c_heap_free = native_storage_free;
    seam::SeamGuard<void (*)(void*)> guard(native_storage_free, counting_free);
    exit_cleanup();
    EXPECT_EQ(native_frees, 2);
    EXPECT_EQ(counted_releases, 0);
}

TEST(MissingImage, TheAlertNamesThePathAndTheProgramEndsWithMinusOne) {
    AlertRecorder alerts(1);
    ExitGuard exit_guard;
    // Starting at 0 makes a run that returns without ProcessExit fail the check for -1.
    int code = 0;
    try {
        run_program(GetModuleHandleA(nullptr), "");
    } catch (const ProcessExit& e) {
        code = e.code;
    }
    EXPECT_EQ(code, -1);
    ASSERT_EQ(alerts.alerts().size(), 1u);
    EXPECT_EQ(alerts.alerts()[0].id, 5200);
    EXPECT_EQ(alerts.alerts()[0].params[0], image_path_for(program_path()));
}

// Boot pictures need the frame window and its MDI client.
class BootPictureTest : public Startup {
protected:
    // The class must be registered before a window can be created by its name. Creating the frame
    // also brings about the MDI client that the boot window needs.
    void SetUp() override {
        Startup::SetUp();
        app_instance = GetModuleHandleA(nullptr);
        register_frame_class();
        frame_window = CreateWindowExA(0, FRAME_CLASS_NAME, "", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr,
                                       static_cast<HINSTANCE>(app_instance), nullptr);
    }
    // Takes things down in reverse: the boot window, then the frame, then the resource files in
    // the base class. The queue is emptied in between, so that messages left by this test do not
    // reach the next one.
    void TearDown() override {
        close_boot_window();
        if (frame_window) DestroyWindow(static_cast<HWND>(frame_window));
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        frame_window = nullptr;
        Startup::TearDown();
    }
};

static uint32_t fake_ms = 0;
// Takes the place of seam::tick_ms, so time stands still until a test changes fake_ms.
static uint32_t fake_clock() { return fake_ms; }

static Bytes picture(int16_t width, int16_t height) {
    // A PICT header with no drawing after it. Its frame is stored as top, left, bottom, right in
    // big-endian words from byte 2, so with the top left at 0 the height lands in bytes 6 and 7
    // and the width in 8 and 9.
    Bytes p(12, 0);
    p[6] = static_cast<uint8_t>(height >> 8);
    p[7] = static_cast<uint8_t>(height);
    p[8] = static_cast<uint8_t>(width >> 8);
    p[9] = static_cast<uint8_t>(width);
    return p;
}

TEST_F(BootPictureTest, PicturesFollowEachOtherAfterTheirWait) {
    ASSERT_NE(mdi_client_window, nullptr);
    seam::SeamGuard<uint32_t (*)()> clock(seam::tick_ms, fake_clock);
    // At 60 ticks a second this is exactly 6,000 ticks, so no fraction shifts the tick counts
    // below.
    fake_ms = 100000;
    open_image(dir, "image.RI",
               {{"PICT", 501, "", 0, picture(100, 50)},
                {"PICT", 502, "", 0, picture(100, 50)},
                {"wait", 501, "", 0, {0, 60}}});
    open_boot_window();
    ASSERT_NE(boot_pictures.window, nullptr);
    RECT r;
    GetWindowRect(static_cast<HWND>(boot_pictures.window), &r);
    // The window is 2 pixels larger than the 100 x 50 picture in each direction.
    EXPECT_EQ(r.right - r.left, 102);
    EXPECT_EQ(r.bottom - r.top, 52);
    EXPECT_EQ(boot_pictures.current, 501);
    EXPECT_EQ(boot_pictures.next, 502);
    EXPECT_EQ(boot_pictures.wait, 60u);
    fake_ms += 990;  // 59 ticks
    boot_picture_step_if_due();
    EXPECT_EQ(boot_pictures.current, 501);
    // 1,040 ms have now passed, which is 62 whole ticks against a wait of 60.
    fake_ms += 50;  // past 60 ticks
    boot_picture_step_if_due();
    EXPECT_EQ(boot_pictures.current, 502);
    EXPECT_EQ(boot_pictures.next, 0);  // no wait 502: the picture stays
    EXPECT_EQ(boot_pictures.wait, 0u);
}

// A picture of the frame painted in one colour.
static Bytes painted_picture(int16_t width, int16_t height, uint16_t red, uint16_t green, uint16_t blue) {
    // QdRect lists bottom before right, so the height comes before the width.
    PictBuilder p(2, QdRect{0, 0, height, width});
    return p.rgb_fore(red, green, blue).shape(0x31, QdRect{0, 0, height, width}).finish();
}

static COLORREF window_pixel(void* window, int x, int y) {
    HWND w = static_cast<HWND>(window);
    HDC dc = GetDC(w);
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(w, dc);
    return c;
}

TEST_F(BootPictureTest, TheWindowShowsEachPictureInTurn) {
    seam::SeamGuard<uint32_t (*)()> clock(seam::tick_ms, fake_clock);
    fake_ms = 200000;
    open_image(dir, "image.RI",
               {{"PICT", 501, "", 0, painted_picture(100, 50, 0xFFFF, 0, 0)},
                {"PICT", 502, "", 0, painted_picture(100, 50, 0, 0, 0xFFFF)},
                {"wait", 501, "", 0, {0, 60}}});
    // GetPixel reads visible pixels; inside a hidden frame the boot window would have none to
    // read.
    ShowWindow(static_cast<HWND>(frame_window), SW_SHOW);
    open_boot_window();
    ASSERT_NE(boot_pictures.window, nullptr);
    // The first pixel, the middle and the last pixel of the 100 x 50 area, so a picture that is
    // shifted or too small is noticed.
    for (POINT at : {POINT{0, 0}, POINT{50, 25}, POINT{99, 49}}) {
        EXPECT_EQ(window_pixel(boot_pictures.window, at.x, at.y), RGB(255, 0, 0)) << at.x << "," << at.y;
    }
    fake_ms += 1100;
    // No messages are handled between this step and the reading of the pixels, so the step itself
    // has to do the painting. 1,100 ms are 66 ticks, past the wait of 60.
    boot_picture_step_if_due();
    ASSERT_EQ(boot_pictures.current, 502);
    for (POINT at : {POINT{0, 0}, POINT{50, 25}, POINT{99, 49}}) {
        EXPECT_EQ(window_pixel(boot_pictures.window, at.x, at.y), RGB(0, 0, 255)) << at.x << "," << at.y;
    }
}

// The real clock: half a second of wait, slept rather than spun, whether
// clicks end it or not; a click ends it at once.
TEST_F(BootPictureTest, TheWaitSleepsUntilItsTimeOrAClick) {
    struct Case {
        const char* what;
        const char* click_ends;
        UINT queued;  // a message posted before the wait, 0 for none
        bool waits;
    };
    // WM_USER + 3 is an ordinary message that must not cut the wait short, even where clicks may
    // end it.
    for (Case c : {Case{"no clicks", "nil", WM_USER + 3, true}, Case{"clicks end it", "t", WM_USER + 3, true},
                   Case{"a click", "t", WM_LBUTTONDOWN, false}}) {
        SCOPED_TRACE(c.what);
        open_image(dir, "image.RI", {{"PICT", 501, "", 0, picture(80, 40)}, {"wait", 501, "", 0, {0, 30}}});
        open_boot_window();
        ASSERT_EQ(boot_pictures.wait, 30u);
        if (c.queued) {
            ASSERT_TRUE(PostThreadMessageA(GetCurrentThreadId(), c.queued, 0, 0));
        }
        uint32_t start = GetTickCount();
        double processor = processor_seconds();
        eval_text((std::string("(wait-boot-time ") + c.click_ends + ")").c_str());
        uint32_t waited = GetTickCount() - start;
        EXPECT_EQ(boot_pictures.wait, 0u);
        if (c.waits) {
            // Counted from the moment the picture was shown, not from the call, because the wait
            // runs from there.
            EXPECT_GE(TickCount() - boot_pictures.shown_at, 30u);
            // A spin would use the whole wait.
            EXPECT_LT(processor_seconds() - processor, waited / 1000.0 / 3);
        } else {
            // Well under the 500 ms that 30 ticks take, with room for a slow machine.
            EXPECT_LT(waited, 300u);
        }
        close_boot_window();
        MSG msg;
        // The posted message may still be queued, and a leftover click would end the next case's
        // wait.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
}

TEST_F(BootPictureTest, WithoutAWaitThePictureStaysAndTheWaitReturnsAtOnce) {
    open_image(dir, "image.RI", {{"PICT", 501, "", 0, picture(80, 40)}});
    open_boot_window();
    ASSERT_NE(boot_pictures.window, nullptr);
    EXPECT_EQ(boot_pictures.wait, 0u);
    // With nil no click can end the wait, so the call returns because the wait is 0.
    eval(list({sym("wait-boot-time"), nil}));
    EXPECT_EQ(boot_pictures.current, 501);
    close_boot_window();
    EXPECT_EQ(boot_pictures.window, nullptr);
}

TEST_F(Startup, BootTimeIsTheTicksUntilInitTolvarReturned) {
    seam::SeamGuard<uint32_t (*)()> clock(seam::tick_ms, fake_clock);
    fake_ms = 50000;  // 3,000 ticks
    startup.start_tick = TickCount();
    // While booting is not finished the result is 3000, the start tick itself, not a difference.
    EXPECT_EQ(eval(list({sym("boot-time")})), make_fixnum(3000));
    open_image(dir, "image.RI", {{"Load", 0, "", 0, text("(set! init-tolvar (lambda () (sleep 0)))")}});
    // The fake clock does not move during load_image, so the second is added beforehand: 51,000 ms
    // are 3,060 ticks, and 3,060 - 3,000 = 60.
    fake_ms += 1000;  // 60 ticks before init-tolvar returns
    load_image();
    EXPECT_EQ(eval(list({sym("boot-time")})), make_fixnum(60));
    EXPECT_EQ(eval(list({sym("get-menubar?")})), nil);
}
