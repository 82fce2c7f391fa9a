// Character streams: reading and writing characters through the current
// channels, making a language stream current, the listener's output line
// and input block, and the native streams over handles and buffers.
//
// A language stream is a pair (character primitive . holder). The channel
// calls the primitive's character function directly with the holder's word:
// the address held by a pointer value, the cdr of a pair, 0 otherwise.
#pragma once

#include <cstdint>

#include "core/channels.h"
#include "core/event_poll.h"
#include "core/value.h"

namespace tolvar {

// The reader's lookahead: the last character taken from the input channel,
// 0xFFFF once the input is exhausted. A blank at start.
extern uint32_t reader_lookahead;
// Counts the characters taken from the input channel.
extern uint32_t characters_taken;

// Polls the event pump every 100 ms (unless events are off), then writes
// through the channel.
inline void output_char(uint8_t c) {
    event_poll();
    output_function(c, output_target);
}

// The next character of the input channel, also left in reader_lookahead.
inline uint32_t input_char() {
    ++characters_taken;
    return reader_lookahead = input_function(input_state);
}

// Instances and classes (not the no-object word) can be stream objects.
inline bool is_stream_object(Value v) {
    return (tag_of(v) == T_INSTANCE || tag_of(v) == T_CLASS) && v != no_current_object;
}

// Make a stream value current. nil stands for the value of terminal-out
// (terminal-in); t and nil then keep the current channel; an instance or a
// class is asked for its stream with write-proc (read-proc) and becomes the
// stream object. Anything but a pair whose car is a character primitive of
// the right direction, or nil, raises error 2.
void select_output_stream(Value stream);
void select_input_stream(Value stream);

// The word a character primitive needs from the stream's holder.
enum class StreamHolder : uint8_t {
    ANY,      // ignored
    POINTER,  // a non-null pointer value (a HandleStruct or BufferStruct)
    PAIR,     // a pair: its cdr, a selector
};

// Character primitives: primitives that exist to be the car of a stream.
// Called from the language they do nothing (no value), unless given a
// language entry.
Value define_output_character_primitive(const char* name, OutputFunction f, StreamHolder holder,
                                        void* language_entry = nullptr);
Value define_input_character_primitive(const char* name, InputFunction f, StreamHolder holder,
                                       void* language_entry = nullptr);

// The listener's output line: characters written by editputc wait here until
// it is full or flushed.
constexpr uint32_t LISTENER_LINE_BYTES = 98;
int32_t editputc(uint8_t c, uint32_t target);
// Sends print-string with the waiting characters to the stream object (they
// are dropped when there is none) and empties the line.
void flush_output_buffer();
uint32_t listener_line_count();

// The reader input block given by set-lecture, read by editgetc and disposed
// of once its last byte is read.
uint32_t editgetc(uint32_t state);
void set_reader_input_block(uint8_t* block, int32_t length);
bool reader_input_exhausted();  // eof-lecture?
// Pumps events until the block holds unread bytes (or the program ends).
void edit_wait();

// A growable byte stream over a handle (16 bytes, in a Ptr). For reading,
// capacity is the length. handle is 0 once adjust_handle_struct has handed
// the handle out: the stream is then spent.
struct HandleStruct {
    int32_t position;
    int32_t capacity;
    uint8_t* data;
    uint32_t handle;
};
static_assert(sizeof(HandleStruct) == 16);

// A stream over fixed memory (12 bytes, in a Ptr).
struct BufferStruct {
    int32_t position;
    int32_t length;
    uint8_t* data;
};
static_assert(sizeof(BufferStruct) == 12);

// Character functions of the stream primitives. handle_getc reads any
// record that begins with position, length, data.
int32_t handle_putc(uint8_t c, uint32_t handle_struct);
uint32_t handle_getc(uint32_t record);
int32_t general_putc(uint8_t c, uint32_t selector);
uint32_t general_getc(uint32_t selector);

// Makes room for count more bytes after the position (growing by count +
// 1024 when they do not fit); error 9 when memory is short, error 2 for a
// spent stream.
void handle_struct_reserve(HandleStruct* s, uint32_t count);

// The stream primitives, registered by the streams module.
void register_stream_primitives();

}  // namespace tolvar
