#include "system/file_rewrite.h"

#include <algorithm>

namespace tolvar {

void FileRewrite::write(uint32_t offset, std::vector<uint8_t> bytes) { writes_.push_back({offset, std::move(bytes)}); }

void FileRewrite::set_size(uint32_t size) {
    sized_ = true;
    size_ = size;
}

bool FileRewrite::commit() {
    int32_t size = os_file_size(file_);
    if (size < 0) return false;
    uint32_t old_size = static_cast<uint32_t>(size);
    std::vector<Piece> saved;
    for (const Piece& w : writes_) {
        uint32_t end = std::min<uint64_t>(uint64_t(w.offset) + w.bytes.size(), old_size);
        if (w.offset >= end) continue;
        Piece old{w.offset, std::vector<uint8_t>(end - w.offset)};
        if (!os_file_read_at(file_, old.offset, old.bytes.data(), static_cast<uint32_t>(old.bytes.size())))
            return false;
        saved.push_back(std::move(old));
    }
    if (apply(old_size, sized_ ? size_ : old_size)) return true;
    undo(saved, old_size);
    return false;
}

bool FileRewrite::apply(uint32_t old_size, uint32_t new_size) {
    if (new_size > old_size && !os_file_set_eof(file_, new_size)) return false;
    for (const Piece& w : writes_) {
        if (!os_file_write_at(file_, w.offset, w.bytes.data(), static_cast<uint32_t>(w.bytes.size()))) return false;
    }
    return new_size == old_size || os_file_set_eof(file_, new_size);
}

void FileRewrite::undo(const std::vector<Piece>& saved, uint32_t old_size) {
    for (auto it = saved.rbegin(); it != saved.rend(); ++it)
        os_file_write_at(file_, it->offset, it->bytes.data(), static_cast<uint32_t>(it->bytes.size()));
    os_file_set_eof(file_, old_size);
}

}  // namespace tolvar
