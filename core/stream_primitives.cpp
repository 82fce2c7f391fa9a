// Streams over handles, fixed buffers and objects, the listener's line and
// input block, and their primitives.
#include <cstring>

#include "core/errors.h"
#include "core/eval.h"
#include "core/handles.h"
#include "core/registration.h"
#include "core/streams.h"
#include "core/strings.h"

namespace tolvar {

static HandleStruct* as_handle_struct(uint32_t word) { return reinterpret_cast<HandleStruct*>(word); }

// Replaces the stream's handle by one of new_capacity bytes holding the old
// bytes; the old handle is unlocked and disposed of.
static void grow_handle_struct(HandleStruct* s, int64_t new_capacity) {
    // Callers add in 64 bits, so a sum past the int32_t range arrives here whole and is refused
    // instead of wrapping in the cast to capacity below.
    if (new_capacity > 0x7FFFFFF0) raise_error(ERR_MEMORY, nil);
    Handle fresh = NewHandle(static_cast<uint32_t>(new_capacity));
    if (fresh == 0) raise_error(ERR_MEMORY, nil);
    // The new handle stays locked while the stream holds it, because data keeps the raw address of
    // its bytes.
    uint8_t* bytes = HLock(fresh);
    if (s->data && s->capacity > 0) std::memcpy(bytes, s->data, static_cast<size_t>(s->capacity));
    HUnlock(s->handle);
    DisposeHandle(s->handle);
    s->handle = fresh;
    s->data = bytes;
    s->capacity = static_cast<int32_t>(new_capacity);
}

void handle_struct_reserve(HandleStruct* s, uint32_t count) {
    if (s->handle == 0) raise_error(ERR_TYPE, nil);
    // With position 10 and capacity 20, a count of 10 just fits; a count of 11 grows the handle to
    // 20 + 11 + 1024 = 1055 bytes.
    if (int64_t(s->position) + count <= s->capacity) return;
    grow_handle_struct(s, int64_t(s->capacity) + count + 1024);
}

int32_t handle_putc(uint8_t c, uint32_t word) {
    HandleStruct* s = as_handle_struct(word);
    if (s->handle == 0) raise_error(ERR_TYPE, nil);
    // A stream of capacity 0 gets 1024 bytes at its first character and 2048 at its 1025th, so
    // most writes allocate nothing.
    if (s->position >= s->capacity) grow_handle_struct(s, int64_t(s->capacity) + 1024);
    s->data[s->position++] = c;
    return c;
}

uint32_t handle_getc(uint32_t word) {
    // Any record that begins with position, length, data.
    BufferStruct* s = reinterpret_cast<BufferStruct*>(word);
    // For a HandleStruct the length read here is its capacity, which lies at the same offset. The
    // position stops at the end, so further calls keep answering END_OF_INPUT.
    if (!s->data || s->position < 0 || s->position >= s->length) return END_OF_INPUT;
    return s->data[s->position++];
}

int32_t general_putc(uint8_t c, uint32_t selector) {
    // The selector is the message sent to the current stream object, with the character as a
    // fixnum; without such an object the character is dropped.
    if (is_stream_object(output_state)) send_to_object(output_state, static_cast<Value>(selector), make_fixnum(c));
    return c;
}

uint32_t general_getc(uint32_t selector) {
    if (!is_stream_object(input_object)) return END_OF_INPUT;
    Value code = send_to_object(input_object, static_cast<Value>(selector));
    if (!is_fixnum(code)) return END_OF_INPUT;
    int32_t n = fixnum_payload(code);
    // The object ends its input by answering anything but a byte: 65 is passed on as a character,
    // while -1, 256 or a value that is no fixnum gives END_OF_INPUT.
    return n >= 0 && n <= 255 ? static_cast<uint32_t>(n) : END_OF_INPUT;
}

// Arguments.

static int32_t integer_argument(Value v) {
    if (tag_of(v) != T_INTEGER && tag_of(v) != T_LONG) raise_error(ERR_TYPE, v);
    return value_to_long(v);
}

// The struct of a stream argument: the pointer value itself, or the holder
// of a stream pair.
template <typename S>
static S* struct_argument(Value v) {
    // Accepting the whole stream pair as well as its holder lets the language pass either one; the
    // error names the argument as it was given.
    Value holder = is_pair(v) ? cdr(v) : v;
    if (tag_of(holder) != T_POINTER || cell_data_word(holder) == 0) raise_error(ERR_TYPE, v);
    return cell_data_pointer<S>(holder);
}

// A fixed block holding the struct and, for a string given as data, a copy
// of its characters: a heap body moves, so no stream keeps its address.
template <typename S>
static Value make_struct_value(S fields, Value data, int32_t extent) {
    // The copy has the size of the extent, not of the string. For "abc", an extent of 10 gives
    // three characters and seven zeros, and an extent of 2 gives "ab".
    uint32_t copy = tag_of(data) == T_STRING && extent > 0 ? static_cast<uint32_t>(extent) : 0;
    // Struct and characters share one block, so data points just behind the struct and both live
    // equally long.
    Ptr block = new_ptr_or_fail(sizeof(S) + copy);
    S* s = reinterpret_cast<S*>(block);
    *s = fields;
    if (tag_of(data) == T_STRING) {
        uint8_t* chars = block + sizeof(S);
        uint32_t length = string_length(data);
        uint32_t n = length < copy ? length : copy;
        std::memset(chars, 0, copy);
        std::memcpy(chars, string_chars(data), n);
        s->data = copy ? chars : nullptr;
    }
    return make_pointer_value(block, PK_MEMORY_POINTER);
}

// A string gives null here, as nil does, because make_struct_value sets data to its own copy
// later. Callers therefore test the tag of the argument to tell the two apart.
static uint8_t* data_address(Value data) {
    if (tag_of(data) == T_POINTER) return cell_data_bytes(data);
    if (data != nil && tag_of(data) != T_STRING) raise_error(ERR_TYPE, data);
    return nullptr;
}

static void check_position(int32_t position, int32_t extent, Value culprit) {
    // A position equal to the extent is valid: it is the end of the stream.
    if (position < 0 || position > extent) raise_error(ERR_TYPE, culprit);
}

// Primitives.

static Value p_new_handle_struct(Value position, Value capacity, Value data, Value handle) {
    HandleStruct s{integer_argument(position), integer_argument(capacity), data_address(data), 0};
    if (s.capacity < 0) raise_error(ERR_TYPE, capacity);
    check_position(s.position, s.capacity, position);
    if (handle != nil) {
        if (tag_of(handle) != T_POINTER || !handle_is_live(cell_data_word(handle))) raise_error(ERR_TYPE, handle);
        s.handle = cell_data_word(handle);
        // The handle's own bytes serve only when the data argument supplied none. The string test
        // is needed because a string has also left s.data null at this point.
        if (!s.data && tag_of(data) != T_STRING && !handle_is_empty(s.handle)) {
            // The bytes of the handle: never more than it holds.
            int32_t size = GetHandleSize(s.handle);
            // Asking for capacity 100 and position 80 on a handle of 50 bytes gives 50 for both, a
            // stream already at its end.
            if (s.capacity > size) s.capacity = size;
            if (s.position > s.capacity) s.position = s.capacity;
            s.data = HLock(s.handle);
        }
    } else {
        // Even an empty stream needs a real handle, since a handle of 0 marks a spent stream and
        // makes writes raise an error.
        s.handle = NewHandle(0);
        if (s.handle == 0) raise_error(ERR_MEMORY, nil);
    }
    // Without bytes the stream holds nothing yet: its first write grows it.
    if (!s.data && tag_of(data) != T_STRING) s.capacity = s.position = 0;
    return make_struct_value(s, data, s.capacity);
}

// Ends the writing of a stream and hands its handle to the caller, cut to the bytes before the
// position: with position 12 and capacity 1024 the result holds 12 bytes.
static Value p_adjust_handle_struct(Value stream) {
    HandleStruct* s = struct_argument<HandleStruct>(stream);
    if (s->handle == 0) raise_error(ERR_TYPE, stream);
    Handle h = s->handle;
    // The lock goes before the resize, which may move the bytes; the stream's data address is not
    // used again.
    HUnlock(h);
    set_handle_size_or_fail(h, static_cast<uint32_t>(s->position));
    // The handle now belongs to the caller.
    s->handle = 0;
    // With null data handle_getc reports the end of input, while the zero handle makes handle_putc
    // and handle_struct_reserve raise an error.
    s->data = nullptr;
    return make_pointer_value(reinterpret_cast<void*>(h), PK_HANDLE);
}

static Value p_handle_write_block(Value stream, Value source, Value count) {
    HandleStruct* s = struct_argument<HandleStruct>(stream);
    int32_t n = integer_argument(count);
    if (n < 0) raise_error(ERR_TYPE, count);
    if (tag_of(source) == T_STRING) {
        uint32_t length = string_length(source);
        // A count beyond the string writes the whole string and no more: 10 with "abc" writes
        // three bytes.
        if (static_cast<uint32_t>(n) > length) n = static_cast<int32_t>(length);
    } else if (tag_of(source) != T_POINTER) {
        raise_error(ERR_TYPE, source);
    }
    // Room is made before the destination is computed, because growing replaces s->data.
    handle_struct_reserve(s, static_cast<uint32_t>(n));
    // Growing allocates only handles, so the string's body stays put; its
    // address is taken after it all the same.
    const uint8_t* from = cell_data_bytes(source);
    if (n > 0) std::memcpy(s->data + s->position, from, static_cast<size_t>(n));
    s->position += n;
    return no_value;
}

static Value p_handle_get_pos(Value stream) { return long_to_value(struct_argument<HandleStruct>(stream)->position); }

static Value p_handle_set_pos(Value stream, Value n) {
    HandleStruct* s = struct_argument<HandleStruct>(stream);
    int32_t position = integer_argument(n);
    // The position may equal the capacity: the next read then finds the end and the next written
    // character grows the handle.
    check_position(position, s->capacity, n);
    s->position = position;
    return no_value;
}

static Value p_handle_eof(Value stream) {
    HandleStruct* s = struct_argument<HandleStruct>(stream);
    // The end is the capacity, not the last byte written: after one character put into an empty
    // stream, position is 1 and capacity 1024, so the answer is false.
    return truth(s->position >= s->capacity);
}

static Value p_new_buffer_struct(Value position, Value length, Value data) {
    BufferStruct s{integer_argument(position), integer_argument(length), data_address(data)};
    if (s.length < 0) raise_error(ERR_TYPE, length);
    check_position(s.position, s.length, position);
    // With nil as data the length is kept but data stays null, and handle_getc then reports the
    // end at once.
    return make_struct_value(s, data, s.length);
}

static Value p_buffer_set_pos(Value stream, Value n) {
    BufferStruct* s = struct_argument<BufferStruct>(stream);
    int32_t position = integer_argument(n);
    check_position(position, s->length, n);
    s->position = position;
    return no_value;
}

static Value p_set_lecture(Value pointer, Value length) {
    if (tag_of(pointer) != T_POINTER) raise_error(ERR_TYPE, pointer);
    // Both arguments are checked before the pointer value gives up its block, so an error leaves
    // the ownership as it was.
    int32_t n = integer_argument(length);
    uint8_t* block = cell_data_bytes(pointer);
    // The block is the reader's now: the pointer value no longer owns it.
    cell_of(pointer)->word1 = 0;
    set_reader_input_block(block, n);
    return no_value;
}

static Value p_eof_lecture() { return truth(reader_input_exhausted()); }

// The language's way to read one character from the input block; at its end the result is
// END_OF_INPUT as a fixnum, not a special value.
static Value p_editgetc() { return make_fixnum(static_cast<int32_t>(editgetc(0))); }

static Value p_edit_wait() {
    edit_wait();
    return no_value;
}

void register_stream_primitives() {
    define_output_character_primitive("handle-putc", handle_putc, StreamHolder::POINTER);
    define_input_character_primitive("handle-getc", handle_getc, StreamHolder::POINTER);
    // The same function serves both kinds of stream, since it touches just the three leading
    // fields that the two structs have in common.
    define_input_character_primitive("buffer-getc", handle_getc, StreamHolder::POINTER);
    define_output_character_primitive("editputc", editputc, StreamHolder::ANY);
    // The one character primitive here with a language entry: a direct call reads a character,
    // where the others answer no value.
    define_input_character_primitive("editgetc", editgetc, StreamHolder::ANY, reinterpret_cast<void*>(p_editgetc));
    register_subr_marked0("edit-wait", p_edit_wait);
    // The holder is a pair whose cdr is the selector; that cdr reaches general_putc and
    // general_getc as their word.
    define_output_character_primitive("general-putc", general_putc, StreamHolder::PAIR);
    define_input_character_primitive("general-getc", general_getc, StreamHolder::PAIR);
    register_subr_marked4("new-handle-struct", p_new_handle_struct);
    register_subr_marked1("adjust-handle-struct", p_adjust_handle_struct);
    register_subr_marked3("handle-write-block", p_handle_write_block);
    register_subr_marked1("handle-get-pos", p_handle_get_pos);
    register_subr_marked2("handle-set-pos", p_handle_set_pos);
    register_subr_marked1("handle-eof?", p_handle_eof);
    register_subr_marked3("new-buffer-struct", p_new_buffer_struct);
    register_subr_marked2("buffer-set-pos", p_buffer_set_pos);
    register_subr_marked2("set-lecture", p_set_lecture);
    register_subr_marked0("eof-lecture?", p_eof_lecture);
}

}  // namespace tolvar
