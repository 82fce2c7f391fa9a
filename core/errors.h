// Errors and non-local exits. Every non-local exit is one C++ exception,
// `thrower`; every error is reported and then ends in a throw to `toplevel`
// (or in quitting when nothing catches it).
#pragma once

#include <cstdint>

#include "core/value.h"

namespace tolvar {

struct thrower {
    Value tag;
    Value value;
};

// Raised when an error is reported while another report builds its text.
struct ErrorPrinting {};

// Error categories passed to the reporter and on to `error-trap`.
constexpr int32_t LANGUAGE_ERROR = 1010;
constexpr int32_t DATABASE_ERROR = 1011;

enum ErrorCode : int32_t {
    ERR_USER = 0,
    ERR_TYPE = 2,
    ERR_NOT_A_FUNCTION = 5,
    ERR_UNBOUND = 6,
    ERR_MEMORY = 9,
    ERR_NO_CATCH = 17,
    ERR_READER = 25,
    ERR_FILE_NOT_FOUND = 31,
    ERR_TOO_MANY_FILES = 32,
    ERR_FILE_EXISTS = 33,
    ERR_FILE_SYSTEM = 36,
    ERR_FILE_BUSY = 38,
    ERR_NO_ARGUMENT = 42,
    ERR_VOLUME_LOCKED = 45,
    ERR_DISK_FULL = 46,
    ERR_NOT_AVAILABLE = 47,
    ERR_SLOT_LAYOUT_FIXED = 56,
    ERR_SLOT_ATTRIBUTE_FIXED = 57,
    ERR_DIVISION_BY_ZERO = 58,
    ERR_EMPTY_HANDLE = 60,
    ERR_QUICKTIME = 62,
};

// The last error reported, kept for diagnostics and tests.
struct ErrorRecord {
    int32_t category;  // 1010, 1011, or 0 for an error described by a text
    int32_t code;
    Value culprit;
};
extern ErrorRecord last_error;
extern uint32_t error_count;
// The text of the last report ("Error: ...").
extern char error_report[1024];

[[noreturn]] void raise_error(int32_t code, Value culprit);
[[noreturn]] void raise_database_error(int32_t code, Value culprit);
[[noreturn]] void signal_error(int32_t category, int32_t code, Value culprit);
[[noreturn]] void raise_error_message(const char* format, ...) __attribute__((format(printf, 1, 2)));

bool catch_exists(Value tag);
[[noreturn]] void throw_to_tag(Value tag, Value value);
// A throw of nil to cancel: how a cancelled dialog tells the image.
[[noreturn]] void throw_cancel();

}  // namespace tolvar
