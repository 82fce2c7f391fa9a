// Character streams: selection, streams over handles and buffers, the
// listener's output line and input block.
#include <cstring>
#include <string>

#include "core/channels.h"
#include "core/eval.h"
#include "core/frames.h"
#include "core/handles.h"
#include "core/reader.h"
#include "core/registration.h"
#include "core/streams.h"
#include "core/strings.h"
#include "core/symbols.h"
#include "tests/support/forms.h"
#include "tests/support/test_support.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

Value call(const char* name) { return apply_value(sym(name)); }
template <typename... A>
Value call(const char* name, A... arguments) {
    return apply_value(sym(name), arguments...);
}

Value primitive(const char* name) { return symbol_value(sym(name)); }

HandleStruct* handle_struct(Value s) { return cell_data_pointer<HandleStruct>(s); }

std::string handle_text(Value handle_pointer) {
    Handle h = cell_data_word(handle_pointer);
    if (GetHandleSize(h) == 0) return "";
    std::string text(reinterpret_cast<const char*>(HLock(h)), static_cast<size_t>(GetHandleSize(h)));
    HUnlock(h);
    return text;
}

bool in_heap(const void* p) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    return b >= heap_start && b < heap_limit;
}

std::string read_through(Value stream) {
    ReaderFrame frame;
    select_input_stream(stream);
    frame.link();
    std::string text;
    for (uint32_t c; (c = input_char()) != END_OF_INPUT;) text.push_back(static_cast<char>(c));
    return text;
}

int32_t marker_sink(uint8_t, uint32_t) { return 0; }

class Streams : public BootedTest {};

}  // namespace

TEST_F(Streams, HandleStreamGrowsBy1024AndKeepsEveryByte) {
    Value s = call("new-handle-struct", num(0), num(0), nil, nil);
    Value stream = cons(primitive("handle-putc"), s);
    {
        OutputFrame frame;
        select_output_stream(stream);
        frame.link();
        output_char(0);
        EXPECT_EQ(handle_struct(s)->capacity, 1024);
        for (int i = 1; i < 1024; ++i) output_char(static_cast<uint8_t>(i % 251));
        EXPECT_EQ(handle_struct(s)->capacity, 1024);
        output_char(1024 % 251);
        EXPECT_EQ(handle_struct(s)->capacity, 2048);
    }
    EXPECT_EQ(call("handle-get-pos", s), num(1025));
    std::string text = handle_text(call("adjust-handle-struct", s));
    ASSERT_EQ(text.size(), 1025u);
    for (int i = 0; i < 1025; ++i) ASSERT_EQ(static_cast<uint8_t>(text[i]), i % 251) << i;
}

// After adjust-handle-struct the handle is the caller's and the stream is
// spent.
TEST_F(Streams, AdjustHandsOutTheHandle) {
    Value s = call("new-handle-struct", num(0), num(0), nil, nil);
    Value text = make_string_from_c("0123456789");
    call("handle-write-block", s, text, num(10));
    Value h = call("adjust-handle-struct", s);
    EXPECT_EQ(pointer_kind(h), PK_HANDLE);
    EXPECT_EQ(handle_text(h), "0123456789");
    expect_error(ERR_TYPE, [&] { call("adjust-handle-struct", s); });
    expect_error(ERR_TYPE, [&] { call("handle-write-block", s, text, num(1)); });
    expect_error(ERR_TYPE, [&] { handle_putc('x', cell_data_word(s)); });
    EXPECT_EQ(handle_text(h), "0123456789");
}

TEST_F(Streams, WriteBlockGrowsPastWhatItAppends) {
    Value s = call("new-handle-struct", num(0), num(0), nil, nil);
    call("handle-write-block", s, make_string_from_c("hello"), num(3));
    EXPECT_EQ(handle_struct(s)->capacity, 3 + 1024);
    // No more than the string holds is taken from it.
    call("handle-write-block", s, make_string_from_c("xy"), num(100));
    Ptr p = NewPtr(2000);
    std::memset(p, 'z', 2000);
    call("handle-write-block", s, make_pointer_value(p, PK_MEMORY_POINTER), num(2000));
    EXPECT_EQ(handle_struct(s)->capacity, 3 + 1024 + 2000 + 1024);
    EXPECT_EQ(handle_text(call("adjust-handle-struct", s)), "helxy" + std::string(2000, 'z'));
    DisposePtr(p);
    expect_error(ERR_TYPE, [&] { call("handle-write-block", s, num(1), num(1)); });
}

// Streams read over a string read a copy of it: heap bodies move.
TEST_F(Streams, ReadStreamsOverStringsAndHandles) {
    Value s = call("new-handle-struct", num(0), num(3), make_string_from_c("abc"), nil);
    EXPECT_FALSE(in_heap(handle_struct(s)->data));
    Value stream = cons(primitive("handle-getc"), s);
    {
        ReaderFrame frame;
        select_input_stream(stream);
        frame.link();
        EXPECT_EQ(input_char(), uint32_t('a'));
        EXPECT_EQ(input_char(), uint32_t('b'));
        EXPECT_EQ(call("handle-eof?", s), nil);
        EXPECT_EQ(input_char(), uint32_t('c'));
        EXPECT_EQ(call("handle-eof?", s), t_object);
        EXPECT_EQ(input_char(), END_OF_INPUT);
    }

    Value b = call("new-buffer-struct", num(1), num(5), make_string_from_c("hello"));
    EXPECT_FALSE(in_heap(cell_data_pointer<BufferStruct>(b)->data));
    Value buffer_stream = cons(primitive("buffer-getc"), b);
    EXPECT_EQ(read_through(buffer_stream), "ello");
    call("buffer-set-pos", b, num(0));
    EXPECT_EQ(read_through(buffer_stream), "hello");

    Handle h = NewHandle(4);
    std::memcpy(HLock(h), "wxyz", 4);
    HUnlock(h);
    // A capacity beyond the handle's bytes is cut to them.
    Value over_handle = call("new-handle-struct", num(1), num(100), nil, make_pointer_value(reinterpret_cast<void*>(h), PK_HANDLE));
    EXPECT_EQ(handle_struct(over_handle)->capacity, 4);
    EXPECT_EQ(read_through(cons(primitive("handle-getc"), over_handle)), "xyz");
}

TEST_F(Streams, PositionsOutsideTheStreamAreRefused) {
    Value s = call("new-handle-struct", num(0), num(3), make_string_from_c("abc"), nil);
    expect_error(ERR_TYPE, num(-5), [&] { call("handle-set-pos", s, num(-5)); });
    expect_error(ERR_TYPE, num(4), [&] { call("handle-set-pos", s, num(4)); });
    call("handle-set-pos", s, num(3));
    EXPECT_EQ(call("handle-eof?", s), t_object);
    Value b = call("new-buffer-struct", num(0), num(5), make_string_from_c("hello"));
    expect_error(ERR_TYPE, num(6), [&] { call("buffer-set-pos", b, num(6)); });
    expect_error(ERR_TYPE, num(9), [&] { call("new-buffer-struct", num(9), num(5), make_string_from_c("hello")); });
    expect_error(ERR_TYPE, num(-1), [&] { call("new-buffer-struct", num(0), num(-1), nil); });
    expect_error(ERR_TYPE, [&] { call("handle-get-pos", num(3)); });
}

TEST_F(Streams, Selection) {
    OutputFrame frame;
    output_function = marker_sink;
    frame.link();
    Value s = call("new-handle-struct", num(0), num(0), nil, nil);
    // t, and nil with terminal-out nil, keep the channel.
    select_output_stream(t_object);
    select_output_stream(nil);
    EXPECT_EQ(output_function, marker_sink);
    // A pair whose car is nil discards what is written.
    select_output_stream(cons(nil, nil));
    EXPECT_NE(output_function, marker_sink);
    output_char('x');
    const Value bad[] = {
        num(1),
        cons(primitive("princ"), s),
        cons(primitive("handle-getc"), s),  // an input primitive
        cons(primitive("handle-putc"), num(4)),
        cons(primitive("handle-putc"), make_pointer_value(nullptr, PK_MEMORY_POINTER)),
        cons(primitive("general-putc"), sym("sel")),
    };
    for (Value stream : bad) {
        expect_error(ERR_TYPE, [&] { select_output_stream(stream); });
    }
    // Character primitives exist to be the car of a stream: called from the
    // language they do nothing.
    for (const char* name : {"handle-putc", "handle-getc", "buffer-getc", "editputc", "general-putc", "general-getc"}) {
        EXPECT_EQ(call(name), no_value) << name;
    }
    // terminal-out stands for nil.
    Value stream = cons(primitive("handle-putc"), s);
    set_symbol_global_value(sym("terminal-out"), stream);
    call("prin", sym("via-terminal"), nil);
    set_symbol_global_value(sym("terminal-out"), nil);
    EXPECT_EQ(handle_text(call("adjust-handle-struct", s)), "via-terminal");
}

TEST_F(Streams, ReaderInputBlock) {
    Ptr block = NewPtr(3);
    std::memcpy(block, "abc", 3);
    Value pointer = make_pointer_value(block, PK_MEMORY_POINTER);
    EXPECT_EQ(call("eof-lecture?"), t_object);
    // A length beyond the block is cut to it; the block is the reader's now.
    call("set-lecture", pointer, num(10));
    EXPECT_EQ(cell_data_word(pointer), 0u);
    EXPECT_EQ(call("eof-lecture?"), nil);
    call("edit-wait");
    EXPECT_EQ(editgetc(0), uint32_t('a'));
    EXPECT_EQ(call("editgetc"), num('b'));
    EXPECT_EQ(editgetc(0), uint32_t('c'));
    EXPECT_EQ(editgetc(0), END_OF_INPUT);
    EXPECT_EQ(call("editgetc"), num(65535));
    EXPECT_EQ(call("eof-lecture?"), t_object);

    // read waits for the listener's input, then reads the block.
    Ptr text = NewPtr(8);
    std::memcpy(text, "(x y) z", 8);
    call("set-lecture", make_pointer_value(text, PK_MEMORY_POINTER), num(7));
    ReaderFrame frame;
    input_function = editgetc;
    input_state = 0;
    frame.link();
    Value x = sym("x"), z = sym("z");
    Value datum = call("read", nil);
    ASSERT_TRUE(is_pair(datum));
    EXPECT_EQ(car(datum), x);
    EXPECT_EQ(call("read", nil), z);
    EXPECT_EQ(call("eof-lecture?"), t_object);
}

// The listener line flushes when full; with no stream object the text is
// dropped.
TEST_F(Streams, ListenerLineFlushesAtNinetyEightCharacters) {
    OutputFrame frame;
    select_output_stream(list({primitive("editputc")}));
    frame.link();
    for (int i = 0; i < 98; ++i) output_char('a');
    EXPECT_EQ(listener_line_count(), 98u);
    output_char('b');
    EXPECT_EQ(listener_line_count(), 1u);
    flush_output_buffer();
    EXPECT_EQ(listener_line_count(), 0u);
}

// An object as a stream: write-proc and read-proc answer its streams; the
// listener line goes to its print-string method, general-putc and
// general-getc call the selectors their streams name.
TEST_F(Streams, ObjectsAsStreams) {
    eval_text("(define sink (new-class 'sink))");
    eval_text("(sink (define (write-proc) out-stream))");
    eval_text("(sink (define (read-proc) in-stream))");
    eval_text("(sink (define (print-string _s) (set! got _s)))");
    eval_text("(sink (define (put-char _c) (set! last-char _c)))");
    eval_text("(sink (define (get-char) next-char))");
    Value object = eval_text("(make-instance sink)");
    set_symbol_global_value(sym("out-stream"), list({primitive("editputc")}));

    {
        OutputFrame frame;
        select_output_stream(object);
        frame.link();
        EXPECT_EQ(output_state, object);
        for (int i = 0; i < 99; ++i) output_char(static_cast<uint8_t>('a' + i % 26));
        Value got = symbol_value(sym("got"));
        ASSERT_TRUE(is_string(got));
        EXPECT_EQ(string_length(got), 98u);
        EXPECT_EQ(std::string(string_chars(got)).substr(0, 3), "abc");
        EXPECT_EQ(listener_line_count(), 1u);
        flush_output_buffer();
        EXPECT_STREQ(string_chars(symbol_value(sym("got"))), "u");
    }
    EXPECT_EQ(output_state, nil);

    set_symbol_global_value(sym("out-stream"), cons(primitive("general-putc"), cons(nil, sym("put-char"))));
    call("prin", sym("ab"), object);
    EXPECT_EQ(symbol_value(sym("last-char")), num('b'));

    set_symbol_global_value(sym("in-stream"), cons(primitive("general-getc"), cons(nil, sym("get-char"))));
    set_symbol_global_value(sym("next-char"), num('A'));
    EXPECT_EQ(call("readch", object), num('A'));
    set_symbol_global_value(sym("next-char"), num(65535));
    EXPECT_EQ(call("readch", object), num(65535));
    EXPECT_EQ(input_object, nil);
    // A stream object must answer a stream.
    set_symbol_global_value(sym("in-stream"), num(3));
    expect_error(ERR_TYPE, num(3), [&] { call("readch", object); });
}
