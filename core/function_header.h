// The header word of a compiled function, lambda, syntax, gamma or
// syntax-gamma: a fixnum packing its slot counts and flags.
#pragma once

#include <cstdint>

#include "core/value.h"

namespace tolvar {

constexpr uint32_t MAX_LOCALS = 511;
constexpr uint32_t MAX_CAPTURED = 127;
constexpr uint32_t MAX_REQUIRED = 63;
constexpr uint32_t MAX_DEPTH = 255;
constexpr uint32_t MAX_SLOT_INDEX = 32767;

constexpr uint32_t header_locals(uint32_t h) { return h & 0x1FF; }
constexpr bool header_rest(uint32_t h) { return (h >> 16) & 1; }
constexpr bool header_closure(uint32_t h) { return (h >> 17) & 1; }
constexpr uint32_t header_required(uint32_t h) { return (h >> 18) & 0x3F; }

constexpr uint32_t make_function_header(uint32_t required, bool closure, bool rest, uint32_t captured,
                                        uint32_t locals) {
    return (required << 18) | (uint32_t(closure) << 17) | (uint32_t(rest) << 16) | (captured << 9) | locals;
}

// The function cell is {header, ((head . parameters) . body)}.
inline Value function_source(Value function) { return cell_of(function)->word1; }
inline Value function_body(Value function) { return cdr(function_source(function)); }

// A variable's lexical address: depth in bits 16-23, slot index in bits 0-15
// (signed).
constexpr uint32_t make_lexical_address(uint32_t depth, uint32_t index) { return (depth << 16) | (index & 0xFFFF); }
constexpr uint32_t address_depth(uint32_t a) { return (a >> 16) & 0xFF; }
constexpr int32_t address_index(uint32_t a) { return static_cast<int16_t>(a & 0xFFFF); }

}  // namespace tolvar
