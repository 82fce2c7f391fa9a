// The one way a printf-style function (the last named parameter format,
// then ...) prints its text: into a char array, cut to fit. A macro, since
// only the variadic function itself can reach its arguments.
#pragma once

#include <cstdarg>
#include <cstdio>

#define FORMAT_ARGUMENTS_INTO(buffer, format)                                     \
    do {                                                                          \
        va_list format_arguments_;                                                \
        va_start(format_arguments_, format);                                      \
        std::vsnprintf(buffer, sizeof(buffer), format, format_arguments_);        \
        va_end(format_arguments_);                                                \
    } while (0)
