/*
 * Prints a value into a string instead of onto the current output stream. printed_value_to_string
 * points the output channel at a local buffer, and each full load of 1024 characters is joined to
 * output_state, which here holds the text gathered so far rather than a stream object. What
 * remains in the buffer is added at the end.
 */
#include "core/string_output.h"

#include <cstring>

#include "core/channels.h"
#include "core/frames.h"
#include "core/memory.h"
#include "core/printer.h"
#include "core/streams.h"
#include "core/strings.h"

namespace tolvar {

Value concatenate_strings(Value a, Value b) {
    uint32_t na = string_length(a), nb = string_length(b);
    ensure_string_space(na + nb);
    // Both bodies are read after the room is made: making room may move them.
    std::memcpy(heap_top, string_chars(a), na);
    // The extra byte is the terminating zero of b, which ends the joined string.
    std::memcpy(heap_top + na, string_chars(b), nb + 1);
    return commit_string_at_top(na + nb);
}

static void append_piece(StringOutputBuffer& buffer) {
    buffer.chars[buffer.count] = 0;
    Value piece = make_string_from_c(buffer.chars);
    output_state = output_state == nil ? piece : concatenate_strings(output_state, piece);
    buffer.count = 0;
}

int32_t put_char_to_string_buffer(uint8_t c, uint32_t target) {
    StringOutputBuffer& buffer = *reinterpret_cast<StringOutputBuffer*>(target);
    if (buffer.count == 1024) append_piece(buffer);
    buffer.chars[buffer.count++] = static_cast<char>(c);
    return c;
}

Value flush_string_chunk(StringOutputBuffer& buffer) {
    // Needed even with no characters waiting: an empty piece turns a nil output_state into a
    // string.
    append_piece(buffer);
    return output_state;
}

Value printed_value_to_string(Value v) {
    // The listener line belongs to the channel being given up.
    flush_output_buffer();
    StringOutputBuffer buffer;
    OutputFrame frame;
    output_function = put_char_to_string_buffer;
    output_target = reinterpret_cast<uint32_t>(&buffer);
    output_state = nil;
    frame.link();
    print_value(v, PRINT_HUMAN);
    return flush_string_chunk(buffer);
}

}  // namespace tolvar
