#include "core/errors.h"

#include <cstdarg>
#include <cstdio>

#include "core/symbols.h"
#include "system/quit.h"

namespace tolvar {

ErrorRecord last_error{0, 0, nil};
uint32_t error_count = 0;

bool catch_exists(Value) { return false; }

void throw_to_tag(Value tag, Value value) {
    if (!catch_exists(tag)) raise_error(ERR_NO_CATCH, tag);
    throw thrower{tag, value};
}

void signal_error(int32_t category, int32_t code, Value culprit) {
    if (tag_of(culprit) == T_ADDRESS) culprit = nil;
    last_error = {category, code, culprit};
    ++error_count;
    throw thrower{sym_toplevel, nil};
}

void raise_error(int32_t code, Value culprit) { signal_error(LANGUAGE_ERROR, code, culprit); }
void raise_database_error(int32_t code, Value culprit) { signal_error(DATABASE_ERROR, code, culprit); }

void raise_error_message(const char* format, ...) {
    char message[128];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    signal_error(0, 0, nil);
}

}  // namespace tolvar
