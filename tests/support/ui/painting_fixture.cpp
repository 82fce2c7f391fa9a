#include "tests/support/ui/painting_fixture.h"

#include "tests/support/forms.h"
#include "ui/events/event_pump.h"
#include "ui/window/window_object.h"

namespace tolvar::test {

static const char* const painting_prelude[] = {
    "(define paint-action nil)",
    "(define frame-answer 1)",
    "(rec (define (window-paint) (note 'paint (get-name) (get-update-rect)) (if paint-action (paint-action (get-name))))"
    " (define (draw-frame) (note 'draw-frame (get-name)) ((obj-window draw-frame)))"
    " (define (edit-paint) (note 'edit-paint (get-name)))"
    " (define (after-paint) (note 'after-paint (get-name) (get-update-rect)))"
    " (define (copy-offscreen _r) (note 'copy-offscreen (get-name) _r))"
    " (define (show-event) (note 'show-event (get-name))) (define (hide-event) (note 'hide-event (get-name)))"
    " (define (title-update _t) (note 'title-update (get-name) _t))"
    " (define (destroy) (note 'destroy (get-name)) ((obj-window destroy)))"
    " (define (size-update _w _h) (note 'size-update (get-name) _w _h) ((obj-window size-update) _w _h))"
    " (define (frame-width) frame-answer))",
    // The entries of a log whose kind is (keep true) or is not (keep nil)
    // among the kinds.
    "(define (log-entries _keep _kinds _l) (if _l (if (eq? (not (memq (car (car _l)) _kinds)) (not _keep))"
    " (cons (car _l) (log-entries _keep _kinds (cdr _l))) (log-entries _keep _kinds (cdr _l))) nil))",
};

void PaintingTest::SetUp() {
    RecorderTest::SetUp();
    for (const char* form : painting_prelude) eval_text(form);
}

WindowObject* PaintingTest::shown(const char* name, const char* parent, const std::string& properties,
                                  const std::string& settings) {
    WindowObject* w = open(name, parent, properties, settings);
    w->show();
    return w;
}

void PaintingTest::open_shown_tree() {
    root = open("root", "nil");
    blotter = open("blotter", "root", ":position '(0 . 0) :size '(400 . 600)");
    sys = shown("s", "blotter");
    pump();
    events();
}

std::string PaintingTest::events() {
    eval_text("(set! event-log (log-entries nil '(expose deexpose activate-focus deactivate-focus) event-log))");
    return RecorderTest::events();
}

void PaintingTest::repaint(WindowObject* system, const RECT* rect) {
    InvalidateRect(system->hwnd, rect, FALSE);
    pump_paints();
}

void PaintingTest::pump_paints() { process_events(0x40); }

void PaintingTest::capture(WindowObject* system, DibSurface& into) {
    HDC screen = GetDC(system->hwnd);
    BitBlt(into.dc(), 0, 0, into.width(), into.height(), screen, 0, 0, SRCCOPY);
    ReleaseDC(system->hwnd, screen);
    GdiFlush();
}

Value PaintingTest::named(const char* name) {
    return eval_text(("(window-named '" + std::string(name) + " test-kept-windows)").c_str());
}

Value PaintingTest::send_to(const char* name, const std::string& message) {
    return eval_text(("(send (window-named '" + std::string(name) + " test-kept-windows) " + message + ")").c_str());
}

}  // namespace tolvar::test
