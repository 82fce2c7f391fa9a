// The printer: every kind of value in its three forms, escaping, the data
// form's refusals, the printing primitives on a stream, printing into a
// string.
#include <cstring>
#include <string>

#include "core/channels.h"
#include "core/eval.h"
#include "core/frames.h"
#include "core/handles.h"
#include "core/printer.h"
#include "core/reader.h"
#include "core/reals.h"
#include "core/registration.h"
#include "core/streams.h"
#include "core/string_output.h"
#include "core/strings.h"
#include "core/symbols.h"
#include "system/resource_manager.h"
#include "tests/support/forms.h"
#include "tests/support/output_capture.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/test_support.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

// The TextInput is never passed on: read_top_level takes no argument, so the local object has to
// stay alive until the return expression has been evaluated. The length leaves out the terminating
// zero.
Value read_text(const char* text) {
    TextInput input(reinterpret_cast<const uint8_t*>(text), static_cast<int32_t>(std::strlen(text)));
    return read_top_level();
}

// Takes the payload of a fresh (nil . nil) cell and puts another tag on it, which gives the
// printer a value of any cell kind without building a real one.
Value tagged_cell(uint32_t tag) { return make_value(tag, payload_of(cons(nil, nil))); }

// Only its address is used, to fill the primitive cells; printing them does not need it to run.
Value dummy() { return no_value; }

// A two-dimensional array of 2 x 3 elements 1 to 6, in storage order.
Value array_2x3() {
    // 24 bytes for six elements, 4 for two dimensions and 4 more make 32. The header takes the
    // first 8 of these, with the dimensions 2 and 3 as its last two halfwords.
    const uint32_t size = 4 * 6 + 2 * 2 + 4;
    // The block is filled in place at heap_top before alloc_indirect claims it, so the room must
    // be ensured first and nothing may allocate in between.
    ensure_heap_space(size);
    uint16_t header[4] = {6, 2, 2, 3};
    std::memcpy(heap_top, header, sizeof header);
    for (int32_t i = 0; i < 6; ++i) {
        Value v = make_fixnum(i + 1);
        // Elements follow the 8 header bytes, 4 bytes each: the last one, i = 5, lies at 28 to 31
        // and ends the block. The first index runs fastest, which is why the printer shows three
        // groups of two, ((1 2) (3 4) (5 6)).
        std::memcpy(heap_top + 8 + 4 * i, &v, 4);
    }
    return alloc_indirect(size, T_ARRAY, H_ARRAY);
}

// Lower case without a prefix, as the printer writes addresses: 0x1234 gives "1234".
std::string hex(uint32_t n) {
    char text[16];
    std::snprintf(text, sizeof text, "%lx", static_cast<unsigned long>(n));
    return text;
}

class Printer : public BootedTest {};

}  // namespace

TEST_F(Printer, EveryKindInItsThreeForms) {
    struct Case {
        Value value;
        std::string human, data, display;  // data "" means refused
    };
    // Handle and pointer are real blocks because the expected text holds their sizes, 10 and 8;
    // they must live until the loop has printed them.
    Handle h = NewHandle(10);
    Ptr p = NewPtr(8);
    // The variadic bit shows as a star after the argument count, giving "2 *"; the marked bit of
    // the next primitive leaves no trace in the text.
    Value primitive = make_primitive_cell(reinterpret_cast<NativeFunction>(dummy), 2 | DESC_VARIADIC, T_PRIMITIVE);
    Value primitive1 = make_primitive_cell(reinterpret_cast<NativeFunction>(dummy), 1 | DESC_MARKED, T_PRIMITIVE);
    // The clause is (1 (parent _a)). The printed predicate takes its name from the head of the
    // clause's second element, hence "#<predicate parent>".
    Value clause = list({num(1), list({sym("parent"), var("a")})});
    Value predicate = make_value(T_PREDICATE, payload_of(cons(clause, nil)));
    // A made-up address will do, since the text shows nothing of a file but this number.
    Value file = make_pointer_value(reinterpret_cast<void*>(0x1234), PK_FILE);
    Value memory = make_pointer_value(p, PK_MEMORY_POINTER);
    // An empty data column is no ambiguity for the empty string, whose data form is a pair of
    // quotes. Human form adds neither quotes nor backslashes; the other two escape symbols and
    // strings, so #x(y) becomes \#x\(y\) while a:b stays bare. Display also writes the kinds that
    // data refuses.
    const Case cases[] = {
        {num(12), "12", "12", "12"},
        {num(-5), "-5", "-5", "-5"},
        {num(8388607), "8388607", "8388607", "8388607"},
        {ulong_to_value(4294967295u), "4294967295", "4294967295", "4294967295"},
        {make_float(2.5), "2.5", "2.5", "2.5"},
        {make_float(3.0), "3.0", "3.0", "3.0"},
        {make_string_from_c("a\"b\\c"), "a\"b\\c", "\"a\\\"b\\\\c\"", "\"a\\\"b\\\\c\""},
        {shared_empty_string, "", "\"\"", "\"\""},
        {sym("a b"), "a b", "a\\ b", "a\\ b"},
        {sym("a:b"), "a:b", "a:b", "a:b"},
        {sym("#x(y)"), "#x(y)", "\\#x\\(y\\)", "\\#x\\(y\\)"},
        {sym("a.b|c-1+e"), "a.b|c-1+e", "a.b|c-1+e", "a.b|c-1+e"},
        {read_text(":key"), ":key", ":key", ":key"},
        {var("x"), "_x", "_x", "_x"},
        {var("a b"), "_a b", "_a\\ b", "_a\\ b"},
        {no_value, "<no-value>", "", "<no-value>"},
        {read_text("#(1 \"s\" a)"), "#(1 s a)", "", "#(1 \"s\" a)"},
        {read_text("#()"), "#()", "", "#()"},
        {read_text("(a \"b\" . c)"), "(a b . c)", "(a \"b\" . c)", "(a \"b\" . c)"},
        {read_text("(1 (2 (3)) ())"), "(1 (2 (3)) ())", "(1 (2 (3)) ())", "(1 (2 (3)) ())"},
        {nil, "()", "()", "()"},
        {primitive, "#<primitive 2 *>", "", "#<primitive 2 *>"},
        {primitive1, "#<primitive 1>", "", "#<primitive 1>"},
        {tagged_cell(T_SPECIAL), "#<special>", "", "#<special>"},
        {eval(read_text("(lambda (_x) _x)")), "#<function lambda>", "", "#<function lambda>"},
        {predicate, "#<predicate parent>", "", "#<predicate parent>"},
        {tagged_cell(T_HASH_TABLE), "<hash-table>", "", "<hash-table>"},
        {tagged_cell(T_LEXICAL), "#<lexical lambda>", "", "#<lexical lambda>"},
        {tagged_cell(T_GAMMA), "#<function gamma>", "", "#<function gamma>"},
        {tagged_cell(T_CLOSED), "#<closed gamma>", "", "#<closed gamma>"},
        {tagged_cell(T_CLOSED_SYNTAX), "#<closed syntax>", "", "#<closed syntax>"},
        {tagged_cell(T_SYNTAX_GAMMA), "#<keyword>", "", "#<keyword>"},
        {make_value(0x20, 0), "#<keyword>", "", "#<keyword>"},
        {make_value(T_ADDRESS, 7), "7", "", "<invalid node 7>"},
        {no_current_object, "#<class TOLVAR>", "", "#<class TOLVAR>"},
        {make_pointer_value(nullptr, PK_HANDLE), "<null handle>", "", "<null handle>"},
        {make_pointer_value(reinterpret_cast<void*>(h), PK_HANDLE), "<handle " + hex(h) + " of size 10>", "",
         "<handle " + hex(h) + " of size 10>"},
        {memory, "<memory pointer " + hex(cell_data_word(memory)) + " of size 8>", "",
         "<memory pointer " + hex(cell_data_word(memory)) + " of size 8>"},
        {file, "<file 1234>", "", "<file 1234>"},
        {array_2x3(), "##((1 2) (3 4) (5 6))", "", "##((1 2) (3 4) (5 6))"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.human);
        EXPECT_EQ(printed(c.value, PRINT_HUMAN), c.human);
        EXPECT_EQ(printed(c.value, PRINT_DISPLAY), c.display);
        if (c.data.empty()) {
            // A culprit of tag 0 is reported as nil.
            Value culprit = tag_of(c.value) == T_ADDRESS ? nil : c.value;
            // The printing is wrapped in a lambda so that it runs inside expect_error, which
            // checks both the code and the value blamed.
            expect_error(ERR_TYPE, culprit, [&] { printed(c.value, PRINT_DATA); });
        } else {
            EXPECT_EQ(printed(c.value, PRINT_DATA), c.data);
        }
        // Checked after refused values too: an error in the middle of printing must not leave
        // escaping switched on for the next output.
        EXPECT_EQ(escape_mode, ESCAPE_NONE);
    }
    DisposePtr(p);
    DisposeHandle(h);
}

// The first value the data form refuses ends the printing; what was written
// stays written.
TEST_F(Printer, DataFormStopsAtTheFirstRefusal) {
    // Kept in its own variable because the error has to name this inner vector as the culprit, not
    // the list around it.
    Value vector = read_text("#(2)");
    Value v = list({num(1), vector, num(3)});
    Capture capture;
    expect_error(ERR_TYPE, vector, [&] { write_value(v); });
    // The parenthesis, the first element and the separating space were out before the vector was
    // reached; neither the 3 nor a closing parenthesis follows.
    EXPECT_EQ(captured, "(1 ");
    EXPECT_EQ(escape_mode, ESCAPE_NONE);
}

TEST_F(Printer, AnInstancePrintingItselfPrintsOthersShort) {
    // The flag is global, so it is taken back right after the one call, before the check, and
    // later tests find it clear.
    instance_printing = true;
    std::string text = printed(tagged_cell(T_INSTANCE), PRINT_HUMAN);
    instance_printing = false;
    EXPECT_EQ(text, "#<instance>");
}

TEST_F(Printer, FormattedTextIsCutAtItsBuffer) {
    std::string long_text(300, 'x');
    Capture capture;
    print_formatted("<%s>", long_text.c_str());
    // One bracket and 126 letters make 127 characters, what 128 bytes hold beside a terminating
    // zero. The closing bracket is lost with the rest of the text.
    EXPECT_EQ(captured, "<" + std::string(126, 'x'));
}

TEST_F(Printer, PrintingIntoAStringCollectsEveryChunk) {
    Value l = nil;
    // Long enough to need more than a small buffer: 4 characters for "(abc", 599 times 4 for the
    // others and the closing parenthesis make 2401.
    for (int i = 0; i < 600; ++i) l = cons(sym("abc"), l);
    Value text = printed_value_to_string(l);
    std::string expected = "(abc";
    for (int i = 1; i < 600; ++i) expected += " abc";
    expected += ")";
    EXPECT_EQ(string_chars(text), expected);
    // A string comes out without quotes, so the collected text is the human form.
    EXPECT_EQ(std::string(string_chars(printed_value_to_string(make_string_from_c("a b")))), "a b");
}

// The printing primitives write to the stream given and give the previous
// channel back, also when the stream fails.
TEST_F(Printer, PrimitivesOnAHandleStream) {
    struct Case {
        const char* primitive;
        bool stream_first;
        Value value;
        const char* text;
    };
    const Case cases[] = {
        {"princ", false, read_text("(a \"b\" . c)"), "(a b . c)\r"},
        {"prin", false, read_text("(a \"b\" . c)"), "(a b . c)"},
        {"write", false, read_text("(a \"b\" . c)"), "(a \"b\" . c)"},
        {"display", false, read_text("(a \"b\" #(c))"), "(a \"b\" #(c))\r"},
        {"displ", false, sym("x y"), "x\\ y"},
        {"fprinc", true, sym("x y"), "x\\ y\r"},
        {"fprin", true, make_string_from_c("p q"), "p\\ q"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.primitive);
        // Installs capture_char as the channel in force before the call, so the checks below can
        // tell that it came back.
        Capture outer;
        Value s = apply_value(sym("new-handle-struct"), num(0), num(0), nil, nil);
        // A stream is a pair: the function that takes each character, then the structure it
        // collects them in.
        Value stream = cons(symbol_value(sym("handle-putc")), s);
        Value answer = c.stream_first ? apply_value(sym(c.primitive), stream, c.value)
                                      : apply_value(sym(c.primitive), c.value, stream);
        EXPECT_EQ(answer, c.value);
        EXPECT_EQ(output_function, capture_char);
        EXPECT_EQ(escape_mode, ESCAPE_NONE);
        // The adjusted handle is exactly as long as the text, so its size serves as the string
        // length below.
        Value h = apply_value(sym("adjust-handle-struct"), s);
        Handle handle = cell_data_word(h);
        // The bytes are copied while the handle is locked, so the block cannot move under the
        // pointer.
        std::string text(reinterpret_cast<const char*>(HLock(handle)), static_cast<size_t>(GetHandleSize(handle)));
        HUnlock(handle);
        EXPECT_EQ(text, c.text);
        // The stream is spent: its character function refuses, and the
        // channel and the escape mode come back all the same.
        expect_error(ERR_TYPE, [&] { apply_value(sym("fprinc"), stream, sym("z")); });
        EXPECT_EQ(output_function, capture_char);
        EXPECT_EQ(escape_mode, ESCAPE_NONE);
        // Neither the text meant for the stream nor the refused z may have leaked into the outer
        // channel.
        EXPECT_EQ(captured, "");
        DisposeHandle(handle);
    }
    Capture outer;
    // With nil as the stream the carriage return goes to the current channel, here the capture.
    EXPECT_EQ(apply_value(sym("new-line"), nil), no_value);
    EXPECT_EQ(captured, "\r");
}

// With terminal-out nil and the start-up channel, printing goes nowhere.
TEST_F(Printer, NullSinkWritesNothing) {
    reset_channels();
    EXPECT_EQ(apply_value(sym("princ"), sym("lost"), nil), sym("lost"));
    // Held in a variable since the answer must be this very string; a symbol can be looked up
    // again by name and compare equal.
    Value s = make_string_from_c("lost");
    EXPECT_EQ(apply_value(sym("write"), s, nil), s);
}

// A resource prints its type, id and name as the resource manager knows
// them, the name whole whatever its length; once it is no resource any more
// it prints as disposed.
TEST_F(Printer, Resources) {
    ScratchDir dir;
    // 255 is the most a Pascal string's length byte can express, and more than the 127 characters
    // formatted text is cut to.
    std::string long_name(255, 'n');
    std::string path = dir.file("printed.rsrc");
    write_whole_file(path, build_resource_file({{"TEXT", 128, "greeting", 0, {'h', 'e', 'l', 'l', 'o'}},
                                                {"TEXT", -2, long_name, 0, {'x'}}}));
    int16_t file = OpenResFile(c_string_to_pascal(path.c_str()));
    ASSERT_GT(file, 0);
    Handle greeting = GetResource(make_res_type("TEXT"), 128);
    Handle named = GetResource(make_res_type("TEXT"), -2);
    ASSERT_NE(greeting, 0u);
    Value v = make_pointer_value(reinterpret_cast<void*>(greeting), PK_RESOURCE);
    EXPECT_EQ(printed(v, PRINT_HUMAN), "<resource TEXT 128 \"greeting\" " + hex(greeting) + " of size 5>");
    Value w = make_pointer_value(reinterpret_cast<void*>(named), PK_RESOURCE);
    EXPECT_EQ(printed(w, PRINT_DISPLAY), "<resource TEXT -2 \"" + long_name + "\" " + hex(named) + " of size 1>");
    // Detaching turns the handle into an ordinary one that the file no longer owns. The value v
    // still refers to it, yet must print as disposed, and the test has to free it itself; the
    // other handle goes with its file.
    DetachResource(greeting);
    EXPECT_EQ(printed(v, PRINT_HUMAN), "<resource disposed>");
    DisposeHandle(greeting);
    CloseResFile(file);
}
