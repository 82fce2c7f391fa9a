// Buffer arguments: the one rule by which a primitive reads or writes the
// bytes a language value stands for.
//
//   a string          its characters in place, bounded by its length
//   a memory pointer  its fixed block (NewPtr), bounded by the block's size
//   a handle value    (kinds handle, resource, record) the handle's bytes,
//                     locked while the BufferPointer lives, bounded by its size
//   a plain pointer   the address, unchecked: the image answers for it
//
// Any other value is no buffer: error 2 with the value. A count, range or
// size past the bound raises error 2 with that count.
#pragma once

#include <cstdint>

#include "core/handles.h"
#include "core/value.h"

namespace tolvar {

class BufferPointer {
public:
    static constexpr uint64_t UNBOUNDED = ~uint64_t{0};

    explicit BufferPointer(Value buffer);
    ~BufferPointer();
    BufferPointer(const BufferPointer&) = delete;
    BufferPointer& operator=(const BufferPointer&) = delete;

    // The first byte. A string's characters move at the next allocation:
    // take the address again after anything that can allocate.
    uint8_t* bytes() const;
    // How many bytes may be touched; UNBOUNDED for a plain pointer.
    uint64_t bound() const { return bound_; }
    // The first byte, once bytes [0, end) are known to lie in the buffer;
    // error 2 with culprit otherwise (a negative end never fits).
    uint8_t* through(int64_t end, Value culprit) const;

private:
    Value buffer_;
    uint8_t* address_ = nullptr;  // unused for a string
    uint64_t bound_ = 0;
    Handle locked_ = 0;
};

}  // namespace tolvar
