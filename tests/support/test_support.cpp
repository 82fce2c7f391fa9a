#include "tests/support/test_support.h"

#include <windows.h>

#include <cstring>

#include "core/collector.h"
#include "core/eval.h"
#include "core/frames.h"
#include "core/handles.h"
#include "core/host.h"
#include "core/reader.h"
#include "core/symbols.h"
#include "tests/support/forms.h"

namespace tolvar::test {

MemoryProfile small_profile() { return {4000, 10000, 1000, 20000, 200000, 10000, 1000000, 0, 0}; }

ZonesTest::ZonesTest() : alerts_(new AlertRecorder(1)), exit_guard_(new ExitGuard) {}

ZonesTest::~ZonesTest() {
    delete exit_guard_;
    delete alerts_;
}

void ZonesTest::SetUp() {
    static int stack_mark;
    if (!c_stack_base) c_stack_base = reinterpret_cast<uint8_t*>(&stack_mark);
    ASSERT_TRUE(setup_memory_zones(profile(), total_bytes()));
}

void ZonesTest::TearDown() {
    dispose_memory_zones();
    free_all_handles();
}

void BootedTest::SetUp() {
    ZonesTest::SetUp();
    boot_test_layers();
}

void BootedTest::TearDown() {
    end_test_layers();
    ZonesTest::TearDown();
}

Value list(std::initializer_list<Value> elements) {
    Value result = nil;
    for (auto it = elements.end(); it != elements.begin();) result = cons(*--it, result);
    return result;
}

Value quoted(Value v) { return list({sym("quote"), v}); }

Value eval_text(const char* text) {
    TextInput input(reinterpret_cast<const uint8_t*>(text), static_cast<int32_t>(std::strlen(text)));
    return eval(read_top_level());
}

NoGcStress::NoGcStress() : saved_(gc_stress_interval) {
    gc_stress_interval = 0;
    rearm_gc_stress();
}

NoGcStress::~NoGcStress() {
    gc_stress_interval = saved_;
    rearm_gc_stress();
}

static std::vector<AlertRecorder::Alert> recorded;
static int recorded_answer = 1;

static int record_alert(int id, const char* const params[4]) {
    AlertRecorder::Alert a{id, {params[0], params[1], params[2], params[3]}};
    recorded.push_back(a);
    return recorded_answer;
}

AlertRecorder::AlertRecorder(int answer) : guard_(seam::modal_alert, record_alert) {
    recorded.clear();
    recorded_answer = answer;
}
AlertRecorder::~AlertRecorder() { recorded.clear(); }
const std::vector<AlertRecorder::Alert>& AlertRecorder::alerts() const { return recorded; }
void AlertRecorder::answer_with(int button) { recorded_answer = button; }

[[noreturn]] static void throw_exit(int code) { throw ProcessExit{code}; }

ExitGuard::ExitGuard() : guard_(seam::exit_process, throw_exit) {}
ExitGuard::~ExitGuard() { process_exit_requested = false; }

HostWindow::HostWindow()
    : window_(CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, GetModuleHandleA(nullptr),
                              nullptr)) {
    frame_window = window_;
}

HostWindow::~HostWindow() {
    frame_window = nullptr;
    DestroyWindow(static_cast<HWND>(window_));
}

static void check_error(int32_t code, const Value* culprit, const std::function<void()>& f) {
    uint32_t before = error_count;
    CatchFrame top;
    top.tag = sym_toplevel;
    top.link();
    try {
        f();
        ADD_FAILURE() << "expected error " << code << ", none was raised";
        return;
    } catch (const thrower&) {
    }
    ASSERT_EQ(error_count, before + 1) << "a throw that was no error";
    EXPECT_EQ(last_error.code, code) << error_report;
    if (culprit) {
        EXPECT_EQ(last_error.culprit, *culprit) << std::hex << "culprit 0x" << last_error.culprit;
    }
}

void expect_error(int32_t code, const std::function<void()>& f) { check_error(code, nullptr, f); }
void expect_error(int32_t code, Value culprit, const std::function<void()>& f) { check_error(code, &culprit, f); }

}  // namespace tolvar::test
