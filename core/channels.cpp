#include "core/channels.h"

#include "core/streams.h"

namespace tolvar {

static int32_t null_sink(uint8_t, uint32_t) { return -1; }

uint32_t input_state = 0;
Value input_object = nil;
InputFunction input_function = editgetc;

uint32_t output_target = 0;
Value output_state = nil;
OutputFunction output_function = null_sink;

void reset_channels() {
    input_state = 0;
    input_object = nil;
    input_function = editgetc;
    output_target = 0;
    output_state = nil;
    output_function = null_sink;
}

}  // namespace tolvar
