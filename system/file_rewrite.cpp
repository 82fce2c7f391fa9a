#include "system/file_rewrite.h"

#include <algorithm>
#include <iterator>
#include <new>

namespace tolvar {

namespace {

// Runs of changed bytes closer together than this are written as one
// piece: a few unchanged bytes more rather than a piece per field.
constexpr uint32_t RUN_GAP = 256;

// Adds bytes [first, last) at offset to the pieces, joined to the last
// piece when they follow it.
void add_piece(std::vector<JournalPiece>& pieces, uint32_t offset, std::vector<uint8_t>::const_iterator first,
               std::vector<uint8_t>::const_iterator last) {
    if (!pieces.empty() && uint64_t(pieces.back().offset) + pieces.back().bytes.size() == offset) {
        pieces.back().bytes.insert(pieces.back().bytes.end(), first, last);
        return;
    }
    pieces.push_back({offset, std::vector<uint8_t>(first, last)});
}

}  // namespace

void FileRewrite::write(uint32_t offset, std::vector<uint8_t> bytes) {
    if (bytes.empty()) return;
    uint64_t end = uint64_t(offset) + bytes.size();
    auto at = writes_.lower_bound(offset);
    // A write that begins before this one keeps its head, and its tail
    // when it goes on past this one.
    if (at != writes_.begin()) {
        auto before = std::prev(at);
        uint64_t before_end = before->first + uint64_t(before->second.size());
        if (before_end > offset) {
            if (before_end > end) {
                writes_.emplace(static_cast<uint32_t>(end),
                                std::vector<uint8_t>(before->second.begin() + (end - before->first), before->second.end()));
            }
            before->second.resize(offset - before->first);
        }
    }
    // One that begins inside this one keeps only what goes on past it.
    while (at != writes_.end() && at->first < end) {
        uint64_t at_end = at->first + uint64_t(at->second.size());
        if (at_end > end) {
            std::vector<uint8_t> tail(at->second.begin() + (end - at->first), at->second.end());
            writes_.erase(at);
            writes_.emplace(static_cast<uint32_t>(end), std::move(tail));
            break;
        }
        at = writes_.erase(at);
    }
    writes_[offset] = std::move(bytes);
}

void FileRewrite::set_size(uint32_t size) {
    sized_ = true;
    size_ = size;
}

// What the writes change: each compared with the bytes the file holds, the
// runs that differ (with their old bytes for the journal), and all that
// lies behind the old end. Bytes past the new size are left out.
bool FileRewrite::find_changes(uint32_t old_size, uint32_t new_size, std::vector<JournalPiece>& changes,
                               std::vector<JournalPiece>& old_bytes) {
    std::vector<uint8_t> old;
    for (const auto& [offset, bytes] : writes_) {
        if (offset >= new_size) break;
        uint32_t end = static_cast<uint32_t>(std::min<uint64_t>(uint64_t(offset) + bytes.size(), new_size));
        uint32_t held = std::min(end, old_size);  // the end of what the file holds already
        if (offset < held) {
            uint32_t n = held - offset;
            old.resize(n);
            if (!os_file_read_at(file_, offset, old.data(), n)) return false;
            uint32_t i = 0;
            for (;;) {
                i = static_cast<uint32_t>(std::mismatch(bytes.begin() + i, bytes.begin() + n, old.begin() + i).first -
                                          bytes.begin());
                if (i == n) break;
                uint32_t start = i, last = i;  // last: just past the last changed byte
                while (i < n && i - last < RUN_GAP) {
                    if (bytes[i] != old[i]) last = i + 1;
                    ++i;
                }
                add_piece(changes, offset + start, bytes.begin() + start, bytes.begin() + last);
                add_piece(old_bytes, offset + start, old.cbegin() + start, old.cbegin() + last);
                i = last;
            }
        }
        uint32_t from = std::max(offset, old_size);
        if (end > from) add_piece(changes, from, bytes.begin() + (from - offset), bytes.begin() + (end - offset));
    }
    return true;
}

bool FileRewrite::apply(const std::vector<JournalPiece>& changes, uint32_t old_size, uint32_t new_size) {
    if (new_size > old_size && !os_file_set_eof(file_, new_size)) return false;
    for (const JournalPiece& c : changes) {
        if (!os_file_write_at(file_, c.offset, c.bytes.data(), static_cast<uint32_t>(c.bytes.size()))) return false;
    }
    if (new_size < old_size && !os_file_set_eof(file_, new_size)) return false;
    return os_file_flush(file_);
}

bool FileRewrite::commit() {
    if (recover_file_journal(path_, file_) != 0) return false;
    int32_t size = os_file_size(file_);
    if (size < 0) return false;
    uint32_t old_size = static_cast<uint32_t>(size);
    uint32_t new_size = sized_ ? size_ : old_size;
    std::vector<JournalPiece> changes, old_bytes;
    try {
        if (!find_changes(old_size, new_size, changes, old_bytes)) return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (changes.empty() && new_size == old_size) return true;
    FileJournal journal(path_);
    if (!journal.write(old_size, old_bytes, file_, new_size)) return false;
    if (apply(changes, old_size, new_size) && journal.discard()) return true;
    journal.put_back(file_);
    return false;
}

}  // namespace tolvar
