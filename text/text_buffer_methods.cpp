// The methods over the characters of a text: reading them, replacing
// them all, inserting, deleting and overwriting, and the line boundaries
// of the text-buffer utilities.
#include <cstring>
#include <vector>

#include "core/buffer_pointer.h"
#include "core/current_object.h"
#include "core/registration.h"
#include "library/classes.h"
#include "library/text_buffer.h"
#include "text/text_buffer.h"
#include "text/text_editing.h"
#include "text/text_methods.h"

namespace tolvar {

namespace {

// n bytes of the buffer (a string's characters move when the heap is
// collected, so they are copied before the text changes).
std::vector<uint8_t> buffer_bytes(Value buffer, Value count) {
    int32_t n = value_to_long(count);
    BufferPointer pointer(buffer);
    const uint8_t* bytes = pointer.through(n, count);
    return std::vector<uint8_t>(bytes, bytes + n);
}

Value m_get_text() {
    TextObject& t = self_text();
    uint8_t* bytes = text_get_buffer(t);
    return text_has_storage(t) ? make_pointer_value(bytes, PK_POINTER) : nil;
}

Value m_set_text(Value buffer, Value count) {
    TextObject& t = self_text();
    std::vector<uint8_t> bytes = buffer_bytes(buffer, count);
    return truth(text_set_text(t, bytes.data(), static_cast<int32_t>(bytes.size())));
}

Value m_insert_string(Value string) {
    text_insert_string(self_text(), string);
    return no_value;
}

Value m_insert_buffer(Value buffer, Value count) {
    TextObject& t = self_text();
    std::vector<uint8_t> bytes = buffer_bytes(buffer, count);
    text_insert_buffer(t, bytes.data(), static_cast<int32_t>(bytes.size()));
    return no_value;
}

Value m_get_length() { return long_to_value(self_text().length); }

Value m_get_char(Value offset) { return make_fixnum(text_char_at(self_text(), value_to_long(offset))); }

Value m_ed_replace_char(Value offset, Value ch) {
    TextObject& t = self_text();
    text_replace_char(t, value_to_long(offset), static_cast<uint8_t>(value_to_long(ch) & 0xFF));
    return no_value;
}

Value m_text_backspace() {
    text_backspace(self_text());
    return no_value;
}

Value m_forward_delete() {
    text_forward_delete(self_text());
    return no_value;
}

Value m_text_key_down(Value ch) {
    self_text().key_down(static_cast<int16_t>(ch & 0xFF));
    return no_value;
}

// The line boundaries read the contiguous text (the edit run ended).
template <int32_t (*Boundary)(const uint8_t*, int32_t, int32_t)>
Value m_line_boundary(Value offset) {
    TextObject& t = self_text();
    const uint8_t* text = text_get_buffer(t);
    if (!text_has_storage(t)) return make_fixnum(0);
    return long_to_value(Boundary(text, t.length, fixnum_payload(offset)));
}

}  // namespace

TextObject& self_text() { return *text_object_of(self); }

void register_text_buffer_methods(Value c) {
    register_method0(c, "get-text", m_get_text);
    register_method2(c, "set-text", m_set_text);
    register_method1(c, "insert-string", m_insert_string);
    register_method2(c, "insert-buffer", m_insert_buffer);
    register_method0(c, "get-length", m_get_length);
    register_method1(c, "get-char", m_get_char);
    register_method2(c, "ed-replace-char", m_ed_replace_char);
    register_method0(c, "text-backspace", m_text_backspace);
    register_method0(c, "forward-delete", m_forward_delete);
    register_method1(c, "text-key-down", m_text_key_down);
    register_method1(c, "ed-line-start", m_line_boundary<text_line_start>);
    register_method1(c, "ed-line-end", m_line_boundary<text_line_end>);
}

}  // namespace tolvar
