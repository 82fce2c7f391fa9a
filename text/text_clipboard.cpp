#include "text/text_clipboard.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/eval.h"
#include "core/rooted_value.h"
#include "graphics/offscreen_world.h"
#include "graphics/pict/dib_picture.h"
#include "graphics/pict/draw_picture.h"
#include "graphics/pict/picture_capture.h"
#include "library/classes.h"
#include "system/clipboard.h"
#include "system/resource_manager.h"
#include "text/line_geometry.h"
#include "text/line_table.h"
#include "text/picture_file.h"
#include "text/picture_table.h"
#include "text/rewrapping.h"
#include "text/style_resource.h"
#include "text/text_buffer.h"
#include "text/text_caret.h"
#include "text/text_drawing.h"
#include "text/text_editing.h"
#include "text/text_scrolling.h"
#include "text/text_selection.h"
#include "text/text_symbols.h"
#include "ui/events/scrolling.h"
#include "ui/window/view_offscreens.h"
#include "ui/window/window_port.h"
#include "ui/window/window_tree.h"

namespace tolvar {

UINT style_edit_format = 0;

void register_style_edit_format() { style_edit_format = RegisterClipboardFormatA("TolvarStyleEdit"); }

namespace {

constexpr uint32_t PICT_TYPE = make_res_type("PICT");

bool alive(TextObject& t) { return window_alive(&t) && text_has_storage(t); }

HWND clipboard_owner(const TextObject& t) { return t.system_window ? t.system_window->hwnd : t.hwnd; }

bool option(TextObject& t, Value symbol) { return is_true_value(value_in_object_context(t.language_object, symbol)); }

// A global block the clipboard has not taken yet, freed unless handed
// over.
class OwnedBlock {
public:
    explicit OwnedBlock(HGLOBAL block = nullptr) : block_(block) {}
    ~OwnedBlock() {
        if (block_) GlobalFree(block_);
    }
    OwnedBlock(const OwnedBlock&) = delete;
    OwnedBlock& operator=(const OwnedBlock&) = delete;
    HGLOBAL get() const { return block_; }
    void take(HGLOBAL block) {
        if (block_) GlobalFree(block_);
        block_ = block;
    }
    // To the open clipboard under the format; false (the block freed)
    // when it is refused.
    bool hand_over(UINT format) {
        HGLOBAL block = block_;
        block_ = nullptr;
        if (SetClipboardData(format, block)) return true;
        GlobalFree(block);
        return false;
    }

private:
    HGLOBAL block_;
};

// The characters of [s, e) with each CR and ETX written CR LF, and a NUL.
HGLOBAL text_block(const TextObject& t, int32_t s, int32_t e) {
    uint64_t size = 1;
    for (int32_t i = s; i < e; ++i) size += ends_paragraph(text_byte(t, i)) ? 2 : 1;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(size));
    if (!block) return nullptr;
    GlobalLockScope lock(block);
    uint8_t* out = lock.bytes();
    if (!out) {
        GlobalFree(block);
        return nullptr;
    }
    for (int32_t i = s; i < e; ++i) {
        uint8_t c = text_byte(t, i);
        if (ends_paragraph(c)) {
            *out++ = CH_CR;
            *out++ = CH_LF;
        } else {
            *out++ = c;
        }
    }
    *out = 0;
    return block;
}

struct DisposedHandle {
    Handle h;
    ~DisposedHandle() { DisposeHandle(h); }
};

// A lone picture as a packed DIB: its stored data when it is one, else the
// picture drawn at its own size into an offscreen and captured.
HGLOBAL picture_dib(int16_t id) {
    Handle stored = stored_picture(id);
    if (!stored) return nullptr;
    Handle picture = HandToHand(stored);
    if (!picture) return nullptr;
    DisposedHandle disposed{picture};
    bool dib;
    {
        HandleLock lock(picture);
        dib = is_dib_picture(lock.bytes(), static_cast<uint32_t>(GetHandleSize(picture)));
    }
    if (dib) {
        disposed.h = 0;
        return static_cast<HGLOBAL>(detach_handle(picture));
    }
    RECT frame = get_picture_frame(picture);
    RECT r{0, 0, frame.right - frame.left, frame.bottom - frame.top};
    if (r.right <= 0 || r.bottom <= 0) return nullptr;
    OffscreenWorld* offscreen = render_view_to_offscreen(r, 0, nullptr);
    Handle captured = 0;
    try {
        {
            OffscreenFocus focus(offscreen, nullptr);
            DrawPicture(picture, &r);
        }
        captured = capture_picture_handle(offscreen, r, false);
    } catch (...) {
        delete_offscreen(offscreen);
        throw;
    }
    delete_offscreen(offscreen);
    return captured ? static_cast<HGLOBAL>(detach_handle(captured)) : nullptr;
}

// The clipboard emptied for the text and the blocks handed over, in
// order; false when it cannot be opened or any block is refused.
bool put_on_clipboard(const TextObject& t, OwnedBlock& first, UINT first_format, OwnedBlock* second = nullptr,
                      UINT second_format = 0) {
    OpenClipboardScope clipboard(clipboard_owner(t));
    if (!clipboard.is_open() || !EmptyClipboard()) return false;
    bool handed = first.hand_over(first_format);
    if (second && second->get()) handed = second->hand_over(second_format) && handed;
    return handed;
}

// The open clipboard's block of a format copied out, bounded by the
// block (and by its first NUL for text); false when it is missing or
// cannot be locked.
bool read_block(UINT format, bool to_nul, std::vector<uint8_t>& out) {
    HANDLE block = GetClipboardData(format);
    if (!block) return false;
    size_t size = GlobalSize(block);
    GlobalLockScope lock(block);
    const uint8_t* bytes = lock.bytes();
    if (!bytes) return false;
    if (to_nul) {
        const void* nul = std::memchr(bytes, 0, size);
        if (nul) size = static_cast<size_t>(static_cast<const uint8_t*>(nul) - bytes);
    }
    out.assign(bytes, bytes + size);
    return true;
}

// After [a, b) was styled: its lines, from the one before a's when that
// one wraps, laid out again and redrawn to the view's bottom.
void relayout_styled(TextObject& t, int32_t a, int32_t b) {
    int32_t line = text_line_of_offset(t, a);
    if (line > 0 && t.lines[line - 1].kind == BREAK_SOFT) --line;
    text_forget_caches(t);
    text_paragraph_range_rewrap(t, t.lines[line].start, std::max(b, a + 1));
    text_redraw_to_bottom(t, line);
}

std::vector<uint8_t> bytes_of_handle(Handle h) {
    std::vector<uint8_t> bytes;
    int32_t n = h ? GetHandleSize(h) : 0;
    if (n > 0) {
        HandleLock lock(h);
        bytes.assign(lock.bytes(), lock.bytes() + n);
    }
    return bytes;
}

// Text inserted in place of the selection at the insertion point, then
// styled by the resource when there is one; answers where it started, -1
// when the view went.
int32_t insert_styled(TextObject& t, const std::vector<uint8_t>& text, const std::vector<uint8_t>& style) {
    text_delete_selection(t);
    if (!alive(t)) return -1;
    int32_t p0 = t.insertion.offset;
    bool styled = !style.empty();
    text_insert_block(t, text.data(), static_cast<int32_t>(text.size()), !styled);
    if (!alive(t)) return -1;
    if (styled) read_style_resource(t, style.data(), style.size(), p0, t.insertion.offset);
    relayout_styled(t, p0, t.insertion.offset);
    return p0;
}

void tell_changed(TextObject& t) {
    notify_adjust_scroll(&t);
    if (window_alive(&t)) send_to_object(t.language_object, tsym.set_dirty);
}

}  // namespace

bool text_copy_selection(TextObject& t, bool with_style, bool with_colors) {
    if (!text_has_storage(t) || t.sel_start.offset < 0) return false;
    int32_t s = t.sel_start.offset, e = t.sel_end.offset;
    if (e - s == 1) {
        int32_t k = text_find_picture_at(t, s);
        if (k >= 0 && t.pictures[k].position == s && !(t.pictures[k].flags & PICTURE_LINKED)) {
            OwnedBlock dib(picture_dib(t.pictures[k].resource_id));
            if (dib.get()) return put_on_clipboard(t, dib, CF_DIB);
        }
    }
    OwnedBlock text(text_block(t, s, e));
    if (!text.get()) return false;
    OwnedBlock style;
    if (with_style) {
        Handle resource = text_write_style_res(t, s, e, with_colors);
        style.take(static_cast<HGLOBAL>(detach_handle(resource)));
        if (!style.get()) return false;
    }
    return put_on_clipboard(t, text, CF_TEXT, &style, style_edit_format);
}

bool text_cut_selection(TextObject& t, bool with_style) {
    TreeWalk walk;
    if (!text_copy_selection(t, with_style, option(t, tsym.copy_color_p))) return false;
    if (alive(t)) text_delete_selection(t);
    return true;
}

bool text_paste_clipboard(TextObject& t, bool accept_style) {
    TreeWalk walk;
    if (!text_has_storage(t)) return false;
    if (IsClipboardFormatAvailable(CF_TEXT)) {
        std::vector<uint8_t> text, style;
        {
            OpenClipboardScope clipboard(clipboard_owner(t));
            if (!clipboard.is_open() || !read_block(CF_TEXT, true, text)) return false;
            if (accept_style && IsClipboardFormatAvailable(style_edit_format)) {
                if (!read_block(style_edit_format, false, style)) style.clear();
            }
        }
        if (insert_styled(t, text, style) < 0) return true;
        int32_t at = t.insertion.offset;
        text_set_selection(t, at, at);
        if (alive(t) && t.auto_view && !style.empty()) text_scroll_to_insertion(t);
        return true;
    }
    if (!accept_style || !scrap_type_available(PICT_TYPE)) return false;
    Handle picture = GetScrap(PICT_TYPE);
    if (!picture) return false;
    DisposedHandle disposed{picture};
    text_insert_picture(t, picture);
    return true;
}

void text_cut(TextObject& t) {
    TreeWalk walk;
    if (!text_has_storage(t) || !text_is_editable(t)) return;
    text_cut_selection(t, option(t, tsym.accept_style_p));
    if (window_alive(&t)) tell_changed(t);
}

void text_copy(TextObject& t) {
    if (!text_has_storage(t)) return;
    text_copy_selection(t, option(t, tsym.accept_style_p), option(t, tsym.copy_color_p));
}

void text_paste(TextObject& t) {
    TreeWalk walk;
    if (!text_has_storage(t) || !text_is_editable(t)) return;
    text_paste_clipboard(t, option(t, tsym.accept_style_p));
    if (window_alive(&t)) tell_changed(t);
}

void text_clear(TextObject& t) {
    TreeWalk walk;
    if (!text_has_storage(t) || !text_has_selection(t)) return;
    text_delete_selection(t);
    if (window_alive(&t)) tell_changed(t);
}

void text_select_all(TextObject& t) {
    if (text_has_storage(t)) text_set_selection(t, 0, t.length);
}

Value text_get_styled_text(TextObject& t, int32_t start, int32_t end) {
    TreeWalk walk;
    text_end_edit_run(t);
    if (!alive(t)) return nil;
    start = std::clamp(start, 0, t.length);
    end = std::clamp(end, start, t.length);
    Handle text = new_handle_or_fail(static_cast<uint32_t>(end - start));
    DisposedHandle kept{text};
    if (end > start) {
        HandleLock lock(text);
        std::memcpy(lock.bytes(), t.text() + start, static_cast<size_t>(end - start));
    }
    Handle style = text_write_style_res(t, start, end, true);
    kept.h = 0;
    RootedValue style_value(make_pointer_value(reinterpret_cast<void*>(style), PK_HANDLE));
    RootedValue tail(cons(style_value, nil));
    RootedValue text_value(make_pointer_value(reinterpret_cast<void*>(text), PK_HANDLE));
    return cons(text_value, tail);
}

void text_insert_styled_text(TextObject& t, Handle text, Handle style) {
    TreeWalk walk;
    // Copied first: the sends of the edit may dispose of the handles.
    std::vector<uint8_t> characters = bytes_of_handle(text), resource = bytes_of_handle(style);
    if (characters.empty() || !text_has_storage(t)) return;
    text_end_edit_run(t);
    if (!alive(t)) return;
    if (insert_styled(t, characters, resource) >= 0 && alive(t)) text_place_caret(t);
}

}  // namespace tolvar
