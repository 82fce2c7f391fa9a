#include "tests/support/text/text_fixture.h"

#include <cstring>
#include <sstream>

#include "core/eval.h"
#include "core/handles.h"
#include "core/symbols.h"
#include "library/native_links.h"
#include "tests/support/forms.h"
#include "tests/support/graphics/pict_builder.h"
#include "tests/support/output_capture.h"
#include "text/line_geometry.h"
#include "text/line_table.h"
#include "text/picture_file.h"
#include "text/picture_table.h"
#include "text/rewrapping.h"
#include "text/seams.h"
#include "text/style_runs.h"
#include "text/text_buffer.h"
#include "text/undo_records.h"

namespace tolvar::test {

FixedMetrics fixed_metrics;

FixedMetrics::FixedMetrics() {
    widths.fill(6);
    widths[' '] = 4;
    widths['i'] = 3;
    widths['W'] = 12;
    widths['.'] = 3;
}

void FixedMetrics::measure(TextObject&, const FontRecord& font, FontMeasure& out) {
    int32_t size = font.size > 0 ? font.size : 12;
    out.height = size + 3;
    out.ascent = size;
    for (int c = 0; c < 256; ++c) out.widths[c] = fixed_metrics.widths[c] * size / 12;
}

static const char* const text_prelude[] = {
    "(define text-log nil)",
    "(define undo-records nil)",
    "(define text-line-height 12)",
    "(define (tnote . _e) (set! text-log (cons _e text-log)))",
    "(define rtext (new-class 'rtext obj-text))",
    "(rtext (defslot name :default nil) (defslot title :default \"t\") (defslot effect :default nil)"
    " (defslot size :default '(150 . 200)) (defslot type :default 0) (defslot position :default '(10 . 10))"
    " (defslot color :default '(65535 65535 65535)) (defslot color-fore :default '(0 0 0))"
    " (defslot font :default '(\"Arial\" 12 0)) (defslot floating? :default nil) (defslot close-box? :default t)"
    " (defslot frame? :default nil) (defslot erase? :default t) (defslot opaque? :default nil)"
    " (defslot scroll? :default nil) (defslot hide-on-close? :default nil) (defslot transfer-mode :default nil)"
    " (defslot can-double-click? :default t) (defslot zoom-factor :default 1) (defslot virtual-rect :default nil)"
    " (defslot parent :default nil) (defslot color-ref :default nil) (defslot color-fore-ref :default nil)"
    " (defslot handles-keys? :default t) (defslot handles-mouse? :default t) (defslot transparent? :default nil)"
    " (defslot closed-zone? :default t) (defslot editor-selectable? :default nil) (defslot editable? :default t)"
    " (defslot full-line-only? :default nil))",
    "(rtext (define (save-undo _r) (set! undo-records (cons _r undo-records)))"
    " (define (set-dirty) (tnote 'set-dirty)) (define (adjust-scroll) (tnote 'adjust-scroll))"
    " (define (line-height) text-line-height) (define (scroll-window _h _v) (tnote 'scroll-window _h _v))"
    " (define (select _x) (tnote 'select)) (define (frame-width) 1) (define (edit-paint) nil)"
    " (define (show-event) nil) (define (hide-event) nil))",
    "(define lnk (new-class 'lnk))",
    "(lnk (defslot tag :default nil) (defslot w :default 30) (defslot h :default 20) (defslot c :default 10)"
    " (defslot owner :default nil)"
    " (define (get-size-x) w) (define (get-size-y) h) (define (get-linked-object-center) c)"
    " (define (set-linked-object-position _t _p) (set! owner _t) (tnote 'position tag _p))"
    " (define (close-linked-object) (tnote 'closed tag (if owner (send owner get-content) nil))))",
    "(define test-kept-links nil)",
};

void TextTest::SetUp() {
    RecorderTest::SetUp();
    for (const char* form : text_prelude) eval_text(form);
    metrics_ = new seam::SeamGuard<void (*)(TextObject&, const FontRecord&, FontMeasure&)>(seam::measure_text_font,
                                                                                          FixedMetrics::measure);
}

void TextTest::TearDown() {
    close_picture_file();
    delete metrics_;
    metrics_ = nullptr;
    RecorderTest::TearDown();
}

void TextTest::use_platform_fonts() {
    delete metrics_;
    metrics_ = nullptr;
}

void TextTest::open_text_tree() {
    root = open("root", "nil");
    blotter = open("blotter", "root", ":position '(0 . 0) :size '(400 . 600)");
    sys = open("s", "blotter", ":position '(10 . 10) :size '(300 . 400)");
    show(sys);
    pump();
    events();
}

TextObject* TextTest::open_text(const char* name, const std::string& properties, const std::string& settings) {
    eval_text("(set! opening (make-instance rtext))");
    eval_text(("(send opening set-name '" + std::string(name) + ")").c_str());
    eval_text(("(opening (set! parent (window-named 's test-kept-windows)) " + settings + " t)").c_str());
    eval_text("(send opening link-object)");
    eval_text(("(send opening set-constructor (list (list (quote config) (list " + properties + "))))").c_str());
    eval_text("(set! test-kept-windows (cons opening test-kept-windows))");
    eval_text("(send opening open)");
    TextObject* t = text_object_of(eval_text("opening"));
    show(t);
    sends();
    return t;
}

Value TextTest::make_linked(const char* tag, int width, int height, int centre) {
    std::ostringstream form;
    form << "(let ((_o (make-instance lnk))) (_o (set! tag '" << tag << ") (set! w " << width << ") (set! h " << height
         << ") (set! c " << centre << ")) (set! test-kept-links (cons _o test-kept-links)) _o)";
    return eval_text(form.str().c_str());
}

Handle TextTest::make_picture(int width, int height, uint16_t red, uint16_t green, uint16_t blue) {
    QdRect frame{0, 0, static_cast<int16_t>(height), static_cast<int16_t>(width)};
    Bytes data = PictBuilder(2, frame).rgb_fore(red, green, blue).shape(0x31, frame).finish();
    Handle h = NewHandle(static_cast<uint32_t>(data.size()));
    HandleLock lock(h);
    std::memcpy(lock.bytes(), data.data(), data.size());
    return h;
}

std::string TextTest::contents(const TextObject& t) {
    std::string s;
    for (int32_t i = 0; i < t.length; ++i) s += static_cast<char>(text_byte(t, i));
    return s;
}

std::string TextTest::broken_invariants(const TextObject& t) {
    std::ostringstream out;
    std::vector<uint32_t> styles(t.style_count, 0), paragraphs(t.paragraph_count, 0);
    if (t.runs[0].start != 0) out << "run 0 starts at " << t.runs[0].start << "; ";
    for (int32_t r = 0; r < t.run_count; ++r) {
        const StyleRun& run = t.runs[r];
        if (run.style < 0 || run.style >= t.style_count) out << "run " << r << " has style " << run.style << "; ";
        else ++styles[run.style];
        if (run.paragraph < 0 || run.paragraph >= t.paragraph_count) out << "run " << r << " has paragraph " << run.paragraph << "; ";
        else ++paragraphs[run.paragraph];
        if (t.runs[r + 1].start < run.start) out << "run " << r + 1 << " starts before run " << r << "; ";
    }
    if (t.runs[t.run_count].start != t.length || t.runs[t.run_count].style != -1) out << "run sentinel wrong; ";
    if (t.typing_style >= 0 && t.typing_style < t.style_count) ++styles[t.typing_style];
    for (int32_t i = 0; i < t.style_count; ++i) {
        if (styles[i] != t.styles[i].refcount) {
            out << "style " << i << " counts " << t.styles[i].refcount << " for " << styles[i] << " users; ";
        }
    }
    for (int32_t i = 0; i < t.paragraph_count; ++i) {
        if (paragraphs[i] != t.paragraphs[i].refcount) {
            out << "paragraph " << i << " counts " << t.paragraphs[i].refcount << " for " << paragraphs[i] << " runs; ";
        }
    }
    if (t.lines[0].start != 0) out << "line 0 starts at " << t.lines[0].start << "; ";
    for (int32_t l = 0; l < t.line_count; ++l) {
        if (t.lines[l + 1].start < t.lines[l].start) out << "line " << l + 1 << " starts before line " << l << "; ";
    }
    if (t.lines[t.line_count].start != t.length) out << "line sentinel at " << t.lines[t.line_count].start << "; ";
    if (t.lines[t.line_count - 1].kind != BREAK_HARD) out << "last line is soft; ";
    for (int32_t k = 0; k < t.picture_count; ++k) {
        const PictureEntry& e = t.pictures[k];
        if (e.end <= e.position || e.end > t.length) out << "picture " << k << " spans " << e.position << ".." << e.end << "; ";
        if (k > 0 && t.pictures[k - 1].end > e.position) out << "pictures " << k - 1 << " and " << k << " overlap; ";
    }
    if (t.edit_kind == EDIT_NONE && t.gap_size != 0) out << "gap open outside a run; ";
    if (t.gap_size < 0 || t.length + t.gap_size > t.capacity) out << "gap of " << t.gap_size << " does not fit; ";
    if (t.sel_start.offset >= 0 && t.sel_start.offset > t.sel_end.offset) out << "selection reversed; ";
    return out.str();
}

std::string TextTest::lines_differ_from_layout(TextObject& t) {
    std::vector<LineRecord> full = text_layout_all(t);
    std::ostringstream out;
    if (static_cast<int32_t>(full.size()) != t.line_count) out << full.size() << " lines, not " << t.line_count << "; ";
    for (int32_t l = 0; l < std::min<int32_t>(t.line_count, static_cast<int32_t>(full.size())); ++l) {
        const LineRecord &a = t.lines[l], &b = full[l];
        if (a.start != b.start || a.height != b.height || a.extra != b.extra || a.ascent != b.ascent || a.kind != b.kind) {
            out << "line " << l << ": " << a.start << "/" << a.height << "/" << a.kind << " not " << b.start << "/"
                << b.height << "/" << b.kind << "; ";
            break;
        }
    }
    return out.str();
}

std::string TextTest::sends() {
    Value log = eval_text("(reverse text-log)");
    eval_text("(set! text-log nil)");
    return printed(log);
}

std::vector<UndoSeen> TextTest::undos() {
    std::vector<UndoSeen> seen;
    auto text_of = [](Value pointer) {
        Handle h = static_cast<Handle>(cell_data_word(pointer));
        std::string s;
        if (h && GetHandleSize(h) > 0) {
            HandleLock lock(h);
            s.assign(reinterpret_cast<const char*>(lock.bytes()), static_cast<size_t>(GetHandleSize(h)));
        }
        DisposeHandle(h);
        return s;
    };
    for (Value l = eval_text("(reverse undo-records)"); is_pair(l); l = cdr(l)) {
        Value r = car(l);
        UndoSeen u;
        u.kind = value_to_long(car(r));
        u.position = value_to_long(car(cdr(r)));
        u.length = value_to_long(car(cdr(cdr(r))));
        u.has_typed = cell_data_word(car(cdr(cdr(cdr(cdr(r)))))) != 0;
        u.saved = text_of(car(cdr(cdr(cdr(r)))));
        u.typed = text_of(car(cdr(cdr(cdr(cdr(r))))));
        seen.push_back(u);
    }
    eval_text("(set! undo-records nil)");
    return seen;
}

void TextTest::set_text(TextObject& t, const std::string& s) {
    text_set_text(t, reinterpret_cast<const uint8_t*>(s.data()), static_cast<int32_t>(s.size()));
}

void TextTest::type(TextObject& t, const std::string& s) {
    for (char c : s) t.key_down(static_cast<uint8_t>(c));
}

void TextTest::set_paragraph(TextObject& t, const ParagraphFormat& f) {
    for (int32_t r = 0; r < t.run_count; ++r) text_intern_paragraph(t, r, f);
    text_forget_caches(t);
    text_rewrap(t, 0);
}

}  // namespace tolvar::test
