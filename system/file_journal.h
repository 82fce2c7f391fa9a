// The rollback journal of a file rewritten in place: a file beside it (its
// path followed by "-journal") that holds the file's old size and the old
// bytes of every range a rewrite changes. It is whole on the disk before the
// first byte of the file is overwritten and goes once the new content is on
// the disk, so that when the program dies at any point the file holds its
// new content, or its old content comes back from the journal at the next
// open.
//
// Layout, integers big-endian, 4 bytes each:
//   "TVJOURNL", the old size, the number of pieces
//   each piece: its offset in the file, its length, then its old bytes
//   the CRC-32 of every byte before it, ending the journal
// A journal is whole when it has this layout to its last byte, its CRC-32
// matches and every piece lies within the old size. One that is not (the
// program died while writing it, before the file was touched) is thrown
// away.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "system/file_layer.h"

namespace tolvar {

struct JournalPiece {
    uint32_t offset;
    std::vector<uint8_t> bytes;
};

// The journal's path for a file's full path.
std::string file_journal_path(const std::string& path);

// The journal of one rewrite, open from the moment it is written to the
// moment it is discarded.
class FileJournal {
public:
    // For the file at path.
    explicit FileJournal(const std::string& path) : file_path_(path), path_(file_journal_path(path)) {}
    ~FileJournal();  // closes it, leaving it where it is
    FileJournal(const FileJournal&) = delete;
    FileJournal& operator=(const FileJournal&) = delete;

    // Writes the journal of a rewrite of file: the pieces, then, when
    // tail_from is below old_size, the file's own bytes from tail_from to
    // old_size (those the rewrite cuts off). True once it is whole and
    // flushed to the disk; false, with no journal left, when it cannot be.
    bool write(uint32_t old_size, const std::vector<JournalPiece>& pieces, OsFile* file, uint32_t tail_from);
    // Deletes it or, when that is refused, empties it: true when no whole
    // journal is left.
    bool discard();
    // After the rewrite failed: puts the old content back into file (open
    // for writing), then discards the journal; false when either fails
    // (what the journal holds then comes back at the next open).
    bool put_back(OsFile* file);

private:
    std::string file_path_;
    std::string path_;
    OsFile* file_ = nullptr;
};

// Before the file at path is read or rewritten: when a whole journal lies
// beside it, its old bytes and size are put back into the file and flushed,
// then the journal is discarded; one that is not whole is discarded. file
// is the file open for writing, or none to open it here. Answers 0 when no
// journal is left beside the file, else the run-time error number met (the
// file cannot be written, or the journal not read or removed), the file as
// it was and the journal kept.
int recover_file_journal(const std::string& path, OsFile* file = nullptr);

}  // namespace tolvar
