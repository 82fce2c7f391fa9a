/*
 * Both loaders end in evaluate_text, which reads one datum from a locked handle and evaluates it
 * before reading the next, so a form can rely on what earlier forms defined. load_text_handle
 * works in the caller's handle and binds Load-File around the evaluation. load_file copies the
 * whole file into a handle of its own and closes the file before the first form runs; it leaves
 * Load-File alone.
 */
#include "system/load.h"

#include "core/current_object.h"
#include "core/errors.h"
#include "core/eval.h"
#include "core/event_poll.h"
#include "core/frames.h"
#include "core/reader.h"
#include "core/seams.h"
#include "core/symbols.h"
#include "system/file_errors.h"

namespace tolvar {

// Evaluates every datum of the bytes, with events off and no current
// object; the input channel comes back when the reader is left, normally or
// not.
static void evaluate_text(const uint8_t* data, int32_t length) {
    TextInput input(data, length);
    EventsOff off;
    ContextFrame context;
    context.link();
    set_current_object(no_current_object);
    while (!input.at_end()) {
        Value datum = read_top_level();
        if (datum == TOKEN_END) break;
        // A skipped token carries no datum, so it must not reach eval, but the text after it still
        // counts.
        if (datum == TOKEN_SKIPPED) continue;
        eval(datum);
    }
}

void load_text_handle(Handle text, Value load_value) {
    if (handle_is_empty(text) || GetHandleSize(text) <= 0) return;
    Value load_file_symbol = define_global("Load-File", nil);
    // Restoring in a destructor also covers an exit by unwinding; with nested loads each binding
    // puts back the value it found.
    struct Binding {
        Value symbol, previous;
        ~Binding() {
            if (symbol_table) set_symbol_global_value(symbol, previous);
        }
    } binding{load_file_symbol, symbol_global_value(load_file_symbol)};
    set_symbol_global_value(load_file_symbol, load_value);
    HandleLock lock(text);
    evaluate_text(lock.bytes(), GetHandleSize(text));
}

void load_file(Value pathname) {
    seam::show_watch_cursor();
    OsFile* file = open_file_by_pathname(pathname, 0, false);
    int32_t size = os_file_size_checked(file);
    if (size <= 0) {
        os_file_close_checked(file);
        return;
    }
    Handle text = NewHandle(static_cast<uint32_t>(size));
    if (!text) {
        os_file_close_checked(file);
        raise_error(ERR_MEMORY, nil);
    }
    struct Owned {
        Handle h;
        ~Owned() { DisposeHandle(h); }
    } owned{text};
    {
        HandleLock lock(text);
        os_file_read_block(file, lock.bytes(), static_cast<uint32_t>(size));
    }
    os_file_close_checked(file);
    HandleLock lock(text);
    evaluate_text(lock.bytes(), size);
}

}  // namespace tolvar
