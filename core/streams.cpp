// Selection of the current streams, the character primitives, the listener's
// output line and input block.
#include "core/streams.h"

#include <cstring>

#include "core/errors.h"
#include "core/eval.h"
#include "core/handles.h"
#include "core/host.h"
#include "core/modules.h"
#include "core/registration.h"
#include "core/seams.h"
#include "core/strings.h"
#include "core/symbols.h"

namespace tolvar {

uint32_t reader_lookahead = ' ';
uint32_t characters_taken = 0;

// These stay nil until streams_module_init defines the globals, so no stream can be selected by
// default before then.
static Value sym_terminal_out = nil;
static Value sym_terminal_in = nil;
static Value sym_write_proc = nil;
static Value sym_read_proc = nil;
static Value sym_print_string = nil;

// The registry of character primitives; select finds the character function
// of a stream's car here.
struct CharacterPrimitive {
    Value primitive;
    // Holds an OutputFunction or an InputFunction with its type erased; the input flag tells
    // which, and must be checked before casting back.
    void* function;
    bool input;
    StreamHolder holder;
};
constexpr int MAX_CHARACTER_PRIMITIVES = 32;
static CharacterPrimitive character_primitives[MAX_CHARACTER_PRIMITIVES];
static int character_primitive_count = 0;

static Value called_from_language() { return no_value; }

static Value define_character_primitive(const char* name, void* f, bool input, StreamHolder holder,
                                        void* language_entry) {
    // The language entry and the character function are separate: the first is what a call from
    // the language runs, the second is what the channel calls for each character.
    NativeFunction entry = language_entry ? language_entry : reinterpret_cast<NativeFunction>(called_from_language);
    Value primitive = register_primitive(name, entry, DESC_MARKED, T_PRIMITIVE);
    if (character_primitive_count == MAX_CHARACTER_PRIMITIVES) raise_error(ERR_MEMORY, primitive);
    character_primitives[character_primitive_count++] = {primitive, f, input, holder};
    return primitive;
}

Value define_output_character_primitive(const char* name, OutputFunction f, StreamHolder holder,
                                        void* language_entry) {
    return define_character_primitive(name, reinterpret_cast<void*>(f), false, holder, language_entry);
}

Value define_input_character_primitive(const char* name, InputFunction f, StreamHolder holder,
                                       void* language_entry) {
    return define_character_primitive(name, reinterpret_cast<void*>(f), true, holder, language_entry);
}

static const CharacterPrimitive* find_character_primitive(Value car_value) {
    for (int i = 0; i < character_primitive_count; ++i) {
        // Primitives are matched by identity, so the car must be the registered value itself, not
        // its name.
        if (character_primitives[i].primitive == car_value) return &character_primitives[i];
    }
    return nullptr;
}

// Steps 1 to 3 of a selection: the pair to use, or nil to keep the current
// channel; object is the stream object, or nil.
static Value resolve_stream(Value stream, Value terminal, Value selector, Value& object) {
    object = nil;
    if (stream == nil) stream = symbol_value(terminal);
    // These values mean no change of channel, whether passed directly or found in the terminal
    // variable; the callers return on nil without touching any channel state.
    if (stream == nil || stream == sym_t || stream == no_value) return nil;
    if (is_stream_object(stream)) {
        object = stream;
        stream = send_to_object(stream, selector);
        // The object must answer with a pair. An answer that is itself a stream object is not
        // asked in turn but raises the error.
        if (!is_pair(stream)) raise_error(ERR_TYPE, stream);
    }
    return stream;
}

// Step 4: the character function and the holder's word of a pair: the
// address held by a pointer value, the cdr of a pair. No other holder hands
// out a word (a heap body's address would not stay valid).
static void* stream_function(Value stream, bool input, uint32_t& word) {
    if (!is_pair(stream)) raise_error(ERR_TYPE, stream);
    Value head = car(stream);
    Value holder = cdr(stream);
    word = tag_of(holder) == T_POINTER || is_pair(holder) ? cell_of(holder)->word1 : 0;
    // A nil car is a valid stream without a function: output to it is discarded and input from it
    // is at its end. Its holder is not checked.
    if (head == nil) return nullptr;
    const CharacterPrimitive* p = find_character_primitive(head);
    // The direction must match as well: a pair with handle-getc as its car raises the error when
    // selected for output.
    if (!p || p->input != input) raise_error(ERR_TYPE, stream);
    bool fits = p->holder == StreamHolder::ANY ||
                (p->holder == StreamHolder::POINTER && tag_of(holder) == T_POINTER && word != 0) ||
                (p->holder == StreamHolder::PAIR && is_pair(holder));
    if (!fits) raise_error(ERR_TYPE, stream);
    return p->function;
}

// The result is -1, not the character, so a caller can tell that nothing was written.
static int32_t discard_char(uint8_t, uint32_t) { return -1; }
static uint32_t no_input(uint32_t) { return END_OF_INPUT; }

void select_output_stream(Value stream) {
    Value object;
    Value pair = resolve_stream(stream, sym_terminal_out, sym_write_proc, object);
    if (pair == nil) return;
    uint32_t word;
    // Whatever can raise an error runs before the three assignments, so a refused stream leaves
    // the current channel whole.
    void* f = stream_function(pair, false, word);
    // A plain pair sets this to nil, which also drops the stream object of the previous channel.
    output_state = object;
    output_function = f ? reinterpret_cast<OutputFunction>(f) : discard_char;
    output_target = word;
}

void select_input_stream(Value stream) {
    Value object;
    Value pair = resolve_stream(stream, sym_terminal_in, sym_read_proc, object);
    if (pair == nil) return;
    uint32_t word;
    void* f = stream_function(pair, true, word);
    // As for output, the channel changes only after the stream has been resolved and checked.
    input_object = object;
    input_function = f ? reinterpret_cast<InputFunction>(f) : no_input;
    input_state = word;
}

// The listener's output line.

static uint8_t listener_line[LISTENER_LINE_BYTES];
static uint32_t listener_count = 0;

uint32_t listener_line_count() { return listener_count; }

void flush_output_buffer() {
    if (listener_count == 0) return;
    uint32_t n = listener_count;
    // Room is made first because the characters are laid down directly at heap_top, where
    // make_string_from_zone then finds them.
    ensure_string_space(n);
    std::memcpy(heap_top, listener_line, n);
    heap_top[n] = 0;
    // The line is empty before the send, which may print again.
    listener_count = 0;
    Value text = make_string_from_zone(reinterpret_cast<const char*>(heap_top));
    if (is_stream_object(output_state)) send_to_object(output_state, sym_print_string, text);
}

int32_t editputc(uint8_t c, uint32_t) {
    // The test comes before the store: the 98th character fills the line without sending it, and
    // the 99th sends those 98 and starts the next line.
    if (listener_count == LISTENER_LINE_BYTES) flush_output_buffer();
    listener_line[listener_count++] = c;
    return c;
}

// The reader input block.

static uint8_t* input_block = nullptr;
static int32_t input_block_length = 0;
static int32_t input_block_position = 0;

void set_reader_input_block(uint8_t* block, int32_t length) {
    // A block that was not read to its end is disposed of here, as this module owns it; giving the
    // same block again only restarts it.
    if (input_block && input_block != block) DisposePtr(input_block);
    if (length < 0 || !block) length = 0;
    // A fixed block knows its size: never read past it.
    int32_t size = block ? GetPtrSize(block) : 0;
    // A length of 50 for a block of 20 bytes becomes 20.
    if (size > 0 && length > size) length = size;
    input_block = block;
    input_block_length = length;
    input_block_position = 0;
}

// Without a block both numbers are 0, which also counts as exhausted.
bool reader_input_exhausted() { return input_block_length <= input_block_position; }

uint32_t editgetc(uint32_t) {
    if (!input_block || input_block_position >= input_block_length) return END_OF_INPUT;
    uint32_t c = input_block[input_block_position++];
    // The block goes together with its last byte, already saved in c, so reader_input_exhausted is
    // true at once and not only after a further read.
    if (input_block_position == input_block_length) {
        DisposePtr(input_block);
        input_block = nullptr;
        input_block_length = 0;
        input_block_position = 0;
    }
    return c;
}

// Only set_reader_input_block can supply new bytes, so the wait relies on something run by the
// event pump calling it; a block of length 0 does not end the wait.
void edit_wait() {
    while (reader_input_exhausted() && !process_exit_requested) seam::process_all_events();
}

void streams_module_init() {
    // While terminal-out and terminal-in hold no value, selecting nil keeps the current channel.
    sym_terminal_out = define_global("terminal-out", no_value);
    sym_terminal_in = define_global("terminal-in", no_value);
    sym_write_proc = define_global("write-proc", no_value);
    sym_read_proc = define_global("read-proc", no_value);
    sym_print_string = define_global("print-string", no_value);
    // The registry is emptied before the primitives are registered, so running this again refills
    // it instead of adding to it.
    character_primitive_count = 0;
    register_stream_primitives();
}

}  // namespace tolvar
