// A set of writes to one open file applied all or none. The bytes each write
// will cover are read and kept first; the file is grown to its new size
// before anything is overwritten (so a full disk refuses early); after a
// failure the kept bytes and the old size are put back.
#pragma once

#include <cstdint>
#include <vector>

#include "system/file_layer.h"

namespace tolvar {

class FileRewrite {
public:
    explicit FileRewrite(OsFile* file) : file_(file) {}

    // Writes are applied in the order given.
    void write(uint32_t offset, std::vector<uint8_t> bytes);
    // The file ends here afterwards; without it the size stays.
    void set_size(uint32_t size);
    // True when every write was made. False: nothing was made, or what was
    // made has been undone (as far as the file lets itself be written).
    bool commit();

private:
    struct Piece {
        uint32_t offset;
        std::vector<uint8_t> bytes;
    };
    bool apply(uint32_t old_size, uint32_t new_size);
    void undo(const std::vector<Piece>& saved, uint32_t old_size);

    OsFile* file_;
    std::vector<Piece> writes_;
    bool sized_ = false;
    uint32_t size_ = 0;
};

}  // namespace tolvar
