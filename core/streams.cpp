#include "core/streams.h"

namespace tolvar {

uint32_t input_char() { return input_function(input_state); }

void flush_output_buffer() {}

}  // namespace tolvar
