// A set of writes to one open file applied all or none, also when the
// program dies in the middle of them. The commit, in this order:
// 1. a journal left beside the file by an earlier rewrite is put back;
// 2. the writes are compared with the file: only the runs of bytes they
//    change are kept (what lies behind the old end is all kept);
// 3. the old bytes of those runs, of the end a smaller size cuts off, and
//    the old size go into the rollback journal (file_journal.h), flushed;
// 4. the file is grown to its new size before anything is overwritten (so
//    that a full disk refuses early), written, cut to its size, flushed;
// 5. the journal is discarded.
// A failure the program lives through puts the old content back from the
// journal at once; one it does not live through, at the next open.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "system/file_journal.h"

namespace tolvar {

class FileRewrite {
public:
    // path: the file's full path, after which its journal is named.
    FileRewrite(OsFile* file, std::string path) : file_(file), path_(std::move(path)) {}

    // Where two writes cover the same bytes, the later one's stand.
    void write(uint32_t offset, std::vector<uint8_t> bytes);
    // The file ends here afterwards; without it the size stays.
    void set_size(uint32_t size);
    // True when every write was made. False: nothing was made, or what was
    // made has been undone (as far as the file lets itself be written;
    // what could not be undone is undone at the file's next open).
    bool commit();

private:
    bool find_changes(uint32_t old_size, uint32_t new_size, std::vector<JournalPiece>& changes,
                      std::vector<JournalPiece>& old_bytes);
    bool apply(const std::vector<JournalPiece>& changes, uint32_t old_size, uint32_t new_size);

    OsFile* file_;
    std::string path_;
    std::map<uint32_t, std::vector<uint8_t>> writes_;  // by offset, none overlapping another
    bool sized_ = false;
    uint32_t size_ = 0;
};

}  // namespace tolvar
