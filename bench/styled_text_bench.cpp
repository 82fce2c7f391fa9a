// Styled text at 1 MB: a text of short paragraphs with a run every few
// words, tabs and pictures, and a text of one paragraph. For each, the
// time of a keystroke (typing, backspace, forward delete) at the start, in
// the middle and at the end, beside the same keystrokes sent to the
// platform's rich edit control holding the same characters; the time of
// wrapping the whole text again; one paint of the text's own view beside
// the same TextOutA calls made directly; and, for the styled text at a
// quarter and at all of its size, writing its style resource, applying it
// to the same characters, and pasting the styled text.
#include <windows.h>
#include <richedit.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/frame_bench_support.h"
#include "core/handles.h"
#include "core/symbols.h"
#include "graphics/fonts.h"
#include "graphics/pict/draw_picture.h"
#include "text/line_geometry.h"
#include "text/line_table.h"
#include "text/picture_file.h"
#include "text/picture_table.h"
#include "text/rewrapping.h"
#include "text/style_runs.h"
#include "text/style_tables.h"
#include "text/style_resource.h"
#include "text/text_buffer.h"
#include "text/text_clipboard.h"
#include "text/text_editing.h"
#include "text/text_object.h"
#include "text/text_selection.h"
#include "ui/window/keyboard_focus.h"
#include "ui/window/window_coordinates.h"

using namespace tolvar;

namespace {

constexpr int32_t MEGABYTE = 1 << 20;
constexpr int KEYSTROKES = 400;
constexpr int RICH_KEYSTROKES = 20;

// A system window of 400 x 300 holding one text view of 380 x 280, whose
// save-undo disposes of every record: the handle table is bounded.
const std::string text_prelude = std::string(R"(
(win (define (window-paint) nil) (define (frame-width) 1) (define (show-event) nil) (define (hide-event) nil)
     (define (after-paint) nil) (define (edit-paint) nil) (define (copy-offscreen _r) nil) (define (expose) nil)
     (define (deexpose) nil) (define (activate-focus) nil) (define (deactivate-focus) nil))
(define (make-window _class _parent _where _size)
  (define w (make-instance _class))
  (w (set! parent _parent) (set! erase? t) t)
  (send w link-object)
  (send w set-constructor (list (list 'config (list :position _where :size _size))))
  (send w open)
  (send w show)
  w)
(define root (make-window win nil '(0 . 0) '(0 . 0)))
(define desk (make-window win root '(0 . 0) '(420 . 520)))
(define sys (make-window win desk '(0 . 0) '(300 . 400)))
(define ptext (new-class 'ptext obj-text))
(ptext )") + bench::window_slots + R"(
       (defslot font :default '("DejaVu Sans" 12 0)) (defslot handles-keys? :default t)
       (defslot editable? :default t) (defslot full-line-only? :default nil))
(ptext (define (save-undo _r) (dispose-handle (car (cdr (cdr (cdr _r))))) (dispose-handle (car (cdr (cdr (cdr (cdr _r)))))))
       (define (set-dirty) nil) (define (adjust-scroll) nil) (define (frame-width) 1) (define (edit-paint) nil)
       (define (show-event) nil) (define (hide-event) nil) (define (expose) nil) (define (deexpose) nil))
(define view (make-window ptext sys '(10 . 10) '(280 . 380)))
)";

TextObject* bench_text() { return text_object_of(symbol_global_value(define_global("view", no_value))); }
WindowObject* bench_system() { return window_of(symbol_global_value(define_global("sys", no_value))); }

const char* const words[] = {"the", "styled", "text", "runs", "over", "many", "short", "words", "and", "some",
                             "longer", "paragraphs", "of", "prose", "with", "tabs"};

// Short paragraphs of words, a TAB now and then; every 4,000th character
// a TAB that a picture will stand on.
std::string paragraphs_text(std::vector<int32_t>& picture_places) {
    std::string s;
    uint32_t seed = 36;
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    while (s.size() < static_cast<size_t>(MEGABYTE)) {
        int n = 4 + static_cast<int>(next() % 12);
        for (int w = 0; w < n; ++w) {
            s += words[next() % 16];
            s += next() % 9 == 0 ? '\t' : ' ';
        }
        s += '\r';
        if (s.size() / 4000 > picture_places.size()) {
            picture_places.push_back(static_cast<int32_t>(s.size()));
            s += '\t';
        }
    }
    s.resize(MEGABYTE);
    return s;
}

// The same words without a paragraph end.
std::string one_paragraph_text() {
    std::string s;
    uint32_t seed = 41;
    while (s.size() < static_cast<size_t>(MEGABYTE)) {
        seed = seed * 1103515245u + 12345u;
        s += words[(seed >> 16) % 16];
        s += ' ';
    }
    s.resize(MEGABYTE);
    return s;
}

// A run every few words: one starts at the first word boundary 18
// characters or more after the last (about 50,000 in a megabyte), in
// three styles and two colours.
void add_runs(TextObject& t) {
    constexpr int32_t GAP = 18;
    int32_t styles[3];
    const FontRecord base = t.styles[0].font;
    for (int i = 0; i < 3; ++i) {
        FontRecord f = base;
        f.style = static_cast<int16_t>(i == 1 ? STYLE_BOLD : i == 2 ? STYLE_ITALIC : 0);
        f.size = static_cast<int16_t>(i == 2 ? 14 : 12);
        styles[i] = i == 0 ? 0 : text_new_style_slot(t);
        StyleEntry& e = t.styles[styles[i]];
        e.font = f;
        text_style_metrics(t, e);
        // Held until the runs take it, so that the next new slot is another.
        e.refcount += 1;
    }
    std::vector<int32_t> starts{0};
    for (int32_t i = 0; i < t.length; ++i) {
        uint8_t c = text_byte(t, i);
        if ((c == ' ' || c == '\r') && i + 1 - starts.back() >= GAP && i + 1 < t.length) starts.push_back(i + 1);
    }
    int32_t n = static_cast<int32_t>(starts.size());
    text_delete_runs(t, 0, t.run_count);
    text_reserve_runs(t, n);
    for (int32_t r = 0; r < n; ++r) {
        RGBColor colour{static_cast<uint16_t>(r % 5 == 0 ? 40000 : 0), 0, static_cast<uint16_t>(r % 7 == 0 ? 40000 : 0)};
        text_fill_run(t, r, starts[r], styles[r % 3], 0, colour);
    }
    for (int32_t style : styles) t.styles[style].refcount -= 1;
    t.run_count = n;
    t.runs[n] = StyleRun{t.length, -1, -1, RGBColor{0, 0, 0}};
    text_set_selection(t, 0, 0);
}

Handle small_picture() {
    // A 32 x 16 version 2 picture painting its frame.
    const uint8_t data[] = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x20, 0x00, 0x11, 0x02, 0xFF, 0x0C,
                            0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x20,
                            0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x31, 0x00, 0x00, 0x00, 0x00,
                            0x00, 0x10, 0x00, 0x20, 0x00, 0xFF};
    Handle h = NewHandle(sizeof data);
    HandleLock lock(h);
    std::memcpy(lock.bytes(), data, sizeof data);
    return h;
}

struct Keystrokes {
    double typing, backspace, forward;
};

// Microseconds a keystroke: KEYSTROKES of each kind at the offset, the
// best of three rounds.
Keystrokes time_keys(TextObject& t, int32_t at) {
    Keystrokes best{1e9, 1e9, 1e9};
    for (int round = 0; round < 3; ++round) {
        text_set_selection(t, at, at);
        double start = bench::now_ms();
        for (int i = 0; i < KEYSTROKES; ++i) t.key_down('x');
        best.typing = std::min(best.typing, (bench::now_ms() - start) * 1000.0 / KEYSTROKES);
        start = bench::now_ms();
        for (int i = 0; i < KEYSTROKES; ++i) text_backspace(t);
        best.backspace = std::min(best.backspace, (bench::now_ms() - start) * 1000.0 / KEYSTROKES);
        text_set_selection(t, at, at);
        for (int i = 0; i < KEYSTROKES; ++i) t.key_down('y');
        text_set_selection(t, at, at);
        start = bench::now_ms();
        for (int i = 0; i < KEYSTROKES; ++i) text_forward_delete(t);
        best.forward = std::min(best.forward, (bench::now_ms() - start) * 1000.0 / KEYSTROKES);
        text_end_edit_run(t);
    }
    return best;
}

// The rich edit control with the same characters, streamed in as plain
// text, in a shown window of its own (the frame window would take its
// notifications as menu commands).
struct Stream {
    const std::string* text;
    size_t at;
};

DWORD CALLBACK stream_in(DWORD_PTR cookie, LPBYTE buffer, LONG size, LONG* given) {
    Stream* s = reinterpret_cast<Stream*>(cookie);
    size_t n = std::min(s->text->size() - s->at, static_cast<size_t>(size));
    std::memcpy(buffer, s->text->data() + s->at, n);
    s->at += n;
    *given = static_cast<LONG>(n);
    return 0;
}

HWND rich_edit_with(const std::string& text, HWND& holder) {
    static HMODULE library = LoadLibraryA("riched20.dll");
    if (!library) return nullptr;
    holder = CreateWindowExA(0, "STATIC", "", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
    HWND edit = CreateWindowExA(0, "RichEdit20A", "", WS_CHILD | WS_VISIBLE | ES_MULTILINE | WS_VSCROLL, 0, 0, 380, 280,
                                holder, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!edit) return nullptr;
    SendMessageA(edit, EM_EXLIMITTEXT, 0, 16 * MEGABYTE);
    std::string crlf;
    crlf.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\r') crlf += "\r\n";
        else crlf += c;
    }
    Stream source{&crlf, 0};
    EDITSTREAM stream{reinterpret_cast<DWORD_PTR>(&source), 0, stream_in};
    SendMessageA(edit, EM_STREAMIN, SF_TEXT, reinterpret_cast<LPARAM>(&stream));
    return edit;
}

// The same keystrokes as time_keys: typing, backspacing what was typed,
// then forward deleting what was typed again.
Keystrokes time_rich_keys(HWND edit, int32_t at) {
    Keystrokes k{};
    // The end is where the control puts a place past it.
    SendMessageA(edit, EM_SETSEL, at, at);
    DWORD placed = 0;
    SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&placed), 0);
    at = static_cast<int32_t>(placed);
    auto place = [&] { SendMessageA(edit, EM_SETSEL, at, at); };
    auto key = [&](WPARAM virtual_key) {
        SendMessageA(edit, WM_KEYDOWN, virtual_key, 1);
        SendMessageA(edit, WM_KEYUP, virtual_key, 0xC0000001);
    };
    place();
    // Fewer keystrokes where one takes longer than a tenth of a second.
    double start = bench::now_ms();
    SendMessageA(edit, WM_CHAR, 'x', 1);
    int count = bench::now_ms() - start > 100 ? 3 : RICH_KEYSTROKES;
    start = bench::now_ms();
    for (int i = 1; i < count; ++i) SendMessageA(edit, WM_CHAR, 'x', 1);
    k.typing = (bench::now_ms() - start) * 1000.0 / (count - 1);
    start = bench::now_ms();
    for (int i = 0; i < count; ++i) key(VK_BACK);
    k.backspace = (bench::now_ms() - start) * 1000.0 / count;
    place();
    for (int i = 0; i < count; ++i) SendMessageA(edit, WM_CHAR, 'y', 1);
    place();
    start = bench::now_ms();
    for (int i = 0; i < count; ++i) key(VK_DELETE);
    k.forward = (bench::now_ms() - start) * 1000.0 / count;
    return k;
}

// What the view's paint asks of GDI, made directly on the system window's
// DC: the fonts of the styles met, and one TextOutA per segment at the
// laid-out x.
double direct_paint_ms(TextObject& t) {
    HWND hwnd = bench_system()->hwnd;
    double best = 1e9;
    for (int round = 0; round < 5; ++round) {
        double start = bench::now_ms();
        HDC dc = GetDC(hwnd);
        POINT origin = map_point_between_windows(&t, bench_system(), POINT{0, 0});
        SetBkMode(dc, TRANSPARENT);
        SetTextAlign(dc, TA_BASELINE);
        HFONT fonts[8] = {};
        HGDIOBJ previous = GetCurrentObject(dc, OBJ_FONT);
        int32_t last = text_point_to_line_column(t, 0, t.view_rect.bottom).line;
        for (int32_t line = text_point_to_line_column(t, 0, 0).line; line <= last; ++line) {
            const int32_t* p = text_line_char_positions(t, line);
            int32_t s = t.lines[line].start, e = t.lines[line + 1].start, y = text_line_y(t, line, LINE_BASELINE);
            for (int32_t r = text_run_of_offset(t, s), pos = s; pos < e && r < t.run_count; ++r) {
                int32_t end = std::min(e, t.runs[r + 1].start);
                int32_t style = t.runs[r].style;
                if (style < 8 && !fonts[style]) {
                    LOGFONTA lf = logfont_from_font_record(t.styles[style].font);
                    fonts[style] = CreateFontIndirectA(&lf);
                }
                if (style < 8) SelectObject(dc, fonts[style]);
                const RGBColor& c = t.runs[r].color;
                SetTextColor(dc, RGB(c.red >> 8, c.green >> 8, c.blue >> 8));
                while (pos < end) {
                    int32_t n = 0;
                    while (pos + n < end && text_byte(t, pos + n) != '\t' && text_byte(t, pos + n) != '\r') ++n;
                    if (n > 0) {
                        TextOutA(dc, origin.x + p[pos - s], origin.y + y, reinterpret_cast<const char*>(t.text() + pos), n);
                    }
                    pos += n + (pos + n < end ? 1 : 0);
                }
            }
        }
        SelectObject(dc, previous);
        for (HFONT f : fonts) {
            if (f) DeleteObject(f);
        }
        ReleaseDC(hwnd, dc);
        best = std::min(best, bench::now_ms() - start);
    }
    return best;
}

double view_paint_ms() {
    HWND hwnd = bench_system()->hwnd;
    double best = 1e9;
    for (int round = 0; round < 5; ++round) {
        double start = bench::now_ms();
        RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        best = std::min(best, bench::now_ms() - start);
    }
    return best;
}

void report_keys(const char* where, const Keystrokes& ours, const Keystrokes& rich) {
    std::printf("  %-9s typing %8.1f us  backspace %8.1f us  forward delete %8.1f us", where, ours.typing,
                ours.backspace, ours.forward);
    if (rich.typing > 0) {
        std::printf("   rich edit %9.1f / %9.1f / %9.1f us", rich.typing, rich.backspace, rich.forward);
    }
    std::printf("\n");
}

void measure(const char* what, const std::string& text, const std::vector<int32_t>& pictures, bool styled) {
    TextObject& t = *bench_text();
    double start = bench::now_ms();
    text_set_text(t, reinterpret_cast<const uint8_t*>(text.data()), static_cast<int32_t>(text.size()));
    double set_ms = bench::now_ms() - start;
    if (styled) add_runs(t);
    Handle picture = small_picture();
    for (int32_t at : pictures) text_add_picture(t, picture, at, at + 1, VALIGN_TOP);
    DisposeHandle(picture);
    text_forget_caches(t);
    start = bench::now_ms();
    text_rewrap(t, 0);
    double wrap_ms = bench::now_ms() - start;
    std::printf("%s: %d characters, %d runs, %d pictures, %d lines\n", what, t.length, t.run_count, t.picture_count,
                t.line_count);
    std::printf("  set-text %.1f ms, rewrap %.1f ms per MB\n", set_ms, wrap_ms * MEGABYTE / t.length);
    double rich_start = bench::now_ms();
    HWND holder = nullptr;
    HWND rich = rich_edit_with(text, holder);
    if (rich) std::printf("  (rich edit: the text streamed in in %.0f ms)\n", bench::now_ms() - rich_start);
    // The focus, with its caret, after the control's window took it.
    set_focus_window(&t);
    if (!t.caret_created) std::printf("  (no caret: the view did not take the focus)\n");
    int32_t places[] = {0, t.length / 2, t.length};
    const char* names[] = {"start", "middle", "end"};
    for (int i = 0; i < 3; ++i) {
        Keystrokes ours = time_keys(t, places[i]);
        Keystrokes theirs = rich ? time_rich_keys(rich, i == 2 ? 0x7FFFFFFF : places[i]) : Keystrokes{};
        report_keys(names[i], ours, theirs);
    }
    if (holder) DestroyWindow(holder);
    text_set_selection(t, t.length / 2, t.length / 2);
    t.scroll_v = text_lines_height(t, 1, t.insertion.line);
    text_clamp_scroll(t);
    std::printf("  paint of the view %.2f ms   the same TextOutA calls directly %.2f ms\n", view_paint_ms(),
                direct_paint_ms(t));
    set_focus_window(nullptr);
}

// A styled text of the characters with a run every few words (about
// 50,000 in a megabyte) and its pictures.
void make_styled(TextObject& t, const std::string& text, const std::vector<int32_t>& pictures) {
    text_set_text(t, reinterpret_cast<const uint8_t*>(text.data()), static_cast<int32_t>(text.size()));
    add_runs(t);
    Handle picture = small_picture();
    for (int32_t at : pictures) {
        if (at < t.length) text_add_picture(t, picture, at, at + 1, VALIGN_TOP);
    }
    DisposeHandle(picture);
    text_forget_caches(t);
    text_rewrap(t, 0);
}

// The style resource of the whole text written (get-style-res), applied
// to the same characters unstyled and the text laid out again
// (set-style-res), and the styled text pasted into an empty text from the
// clipboard; at a quarter of the text and at all of it, to show each
// grows with the text alone. The best of three rounds of each.
void measure_exchange(const std::string& whole, const std::vector<int32_t>& pictures) {
    TextObject& t = *bench_text();
    std::printf("style resource and paste:\n");
    for (size_t size : {whole.size() / 4, whole.size()}) {
        std::string text = whole.substr(0, size);
        double write_ms = 1e9, read_ms = 1e9, paste_ms = 1e9;
        int32_t runs = 0, shown = 0;
        uint32_t resource_size = 0;
        bool same = true;
        for (int round = 0; round < 3; ++round) {
            make_styled(t, text, pictures);
            runs = t.run_count;
            shown = t.picture_count;
            double start = bench::now_ms();
            Handle resource = text_write_style_res(t, 0, t.length, true);
            write_ms = std::min(write_ms, bench::now_ms() - start);
            resource_size = static_cast<uint32_t>(GetHandleSize(resource));

            text_set_text(t, reinterpret_cast<const uint8_t*>(text.data()), static_cast<int32_t>(text.size()));
            start = bench::now_ms();
            set_style_res(t, resource, 0, t.length);
            text_forget_caches(t);
            text_rewrap(t, 0);
            read_ms = std::min(read_ms, bench::now_ms() - start);
            same = same && t.run_count == runs && t.picture_count == shown;
            DisposeHandle(resource);

            text_set_selection(t, 0, t.length);
            bool copied = text_copy_selection(t, true, true);
            text_set_text(t, nullptr, 0);
            start = bench::now_ms();
            bool pasted = copied && text_paste_clipboard(t, true);
            paste_ms = std::min(paste_ms, bench::now_ms() - start);
            text_end_edit_run(t);
            same = same && pasted && t.length == static_cast<int32_t>(text.size()) && t.run_count == runs;
        }
        std::printf("  %7zu characters, %6d runs, %3d pictures (resource of %u bytes):\n"
                    "    get-style-res %7.1f ms   set-style-res %7.1f ms   paste %7.1f ms%s\n",
                    text.size(), runs, shown, resource_size, write_ms, read_ms, paste_ms,
                    same ? "" : "   (the text read back differs)");
    }
}

}  // namespace

int main() {
    return bench::run_under_frame([] {
        bench::eval_text(bench::window_class_prelude);
        bench::eval_text(text_prelude);
        std::vector<int32_t> pictures;
        std::string styled = paragraphs_text(pictures);
        measure("styled text of short paragraphs", styled, pictures, true);
        measure_exchange(styled, pictures);
        measure("one paragraph", one_paragraph_text(), {}, false);
        close_picture_file();
    });
}
