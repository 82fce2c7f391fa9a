#include "system/file_journal.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <new>

#include "core/value.h"

namespace tolvar {

namespace {

constexpr char MAGIC[8] = {'T', 'V', 'J', 'O', 'U', 'R', 'N', 'L'};
constexpr uint32_t HEAD_SIZE = 16;   // the magic, the old size, the number of pieces
constexpr uint32_t PIECE_HEAD = 8;   // a piece's offset and length
constexpr uint32_t TAIL_SIZE = 4;    // the CRC-32
constexpr uint32_t CHUNK = 64 * 1024;

constexpr std::array<uint32_t, 256> crc_table = [] {
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}();

// CRC-32 (the polynomial of zip and PNG) carried over runs of bytes, from 0.
uint32_t crc32_update(uint32_t crc, const uint8_t* bytes, size_t count) {
    crc = ~crc;
    while (count--) crc = crc_table[(crc ^ *bytes++) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// The run-time error number of the failure just met.
int failure() { return errno != 0 ? errno : EIO; }

// Writes the journal one run after the other, keeping the CRC of them.
struct JournalWriter {
    OsFile* file;
    uint32_t crc = 0;

    bool put(const void* bytes, uint32_t count) {
        crc = crc32_update(crc, static_cast<const uint8_t*>(bytes), count);
        return os_file_write(file, bytes, count) == count;
    }
    bool put_piece_head(uint32_t offset, uint32_t length) {
        uint8_t head[PIECE_HEAD];
        write_be32(head, offset);
        write_be32(head + 4, length);
        return put(head, PIECE_HEAD);
    }
    // The bytes of from, a piece at a time.
    bool put_file_bytes(OsFile* from, uint32_t offset, uint32_t end) {
        if (!put_piece_head(offset, end - offset)) return false;
        std::vector<uint8_t> buffer(std::min(CHUNK, end - offset));
        while (offset < end) {
            uint32_t n = std::min(CHUNK, end - offset);
            if (!os_file_read_at(from, offset, buffer.data(), n) || !put(buffer.data(), n)) return false;
            offset += n;
        }
        return true;
    }
};

enum class Walk { WHOLE, NOT_WHOLE, READ_FAILED, WRITE_FAILED };

// Reads a journal of size bytes from its start, checking its layout and
// CRC; with into, writes each piece's bytes there as they are read.
Walk walk_journal(OsFile* journal, uint32_t size, OsFile* into, uint32_t& old_size) {
    if (size < HEAD_SIZE + TAIL_SIZE) return Walk::NOT_WHOLE;
    if (os_file_seek(journal, 0) != 0) return Walk::READ_FAILED;
    uint32_t left = size - TAIL_SIZE;  // the bytes the CRC covers, not yet read
    uint32_t crc = 0;
    auto get = [&](void* bytes, uint32_t count) {
        if (count > left) return Walk::NOT_WHOLE;
        if (os_file_read_block(journal, bytes, count) != count) return Walk::READ_FAILED;
        left -= count;
        crc = crc32_update(crc, static_cast<const uint8_t*>(bytes), count);
        return Walk::WHOLE;
    };
    uint8_t head[HEAD_SIZE];
    if (Walk w = get(head, HEAD_SIZE); w != Walk::WHOLE) return w;
    if (std::memcmp(head, MAGIC, sizeof MAGIC) != 0) return Walk::NOT_WHOLE;
    old_size = read_be32(head + 8);
    uint32_t pieces = read_be32(head + 12);
    std::vector<uint8_t> buffer(CHUNK);
    for (uint32_t i = 0; i < pieces; ++i) {
        uint8_t piece[PIECE_HEAD];
        if (Walk w = get(piece, PIECE_HEAD); w != Walk::WHOLE) return w;
        uint32_t offset = read_be32(piece), length = read_be32(piece + 4);
        if (uint64_t(offset) + length > old_size || length > left) return Walk::NOT_WHOLE;
        while (length > 0) {
            uint32_t n = std::min(CHUNK, length);
            if (Walk w = get(buffer.data(), n); w != Walk::WHOLE) return w;
            if (into && !os_file_write_at(into, offset, buffer.data(), n)) return Walk::WRITE_FAILED;
            offset += n;
            length -= n;
        }
    }
    if (left != 0) return Walk::NOT_WHOLE;
    uint8_t tail[TAIL_SIZE];
    if (os_file_read_block(journal, tail, TAIL_SIZE) != TAIL_SIZE) return Walk::READ_FAILED;
    return read_be32(tail) == crc ? Walk::WHOLE : Walk::NOT_WHOLE;
}

// Deletes the journal by its name or, when that is refused, empties it.
bool discard_journal_at(const std::string& journal) {
    int error = os_file_delete(journal.c_str());
    if (error == 0 || error == ENOENT) return true;
    OsFile* file = os_file_open(journal.c_str(), true, false);
    if (!file) return false;
    bool emptied = os_file_set_eof(file, 0) && os_file_flush(file);
    os_file_close(file);
    return emptied;
}

// Puts the old content a whole journal holds back into the file at path
// (file, when it is open already): the size, the bytes, then the flush.
int put_back(OsFile* journal, uint32_t size, uint32_t old_size, const std::string& path, OsFile* file) {
    OsFile* target = file ? file : os_file_open(path.c_str(), true, false);
    if (!target) return failure();
    int error = 0;
    int32_t now = os_file_size(target);
    if (now < 0 || (static_cast<uint32_t>(now) != old_size && !os_file_set_eof(target, old_size))) {
        error = failure();
    } else {
        Walk w = walk_journal(journal, size, target, old_size);
        if (w != Walk::WHOLE) error = w == Walk::NOT_WHOLE ? EIO : failure();
        else if (!os_file_flush(target)) error = failure();
    }
    if (!file) os_file_close(target);
    return error;
}

// Puts back what the open journal holds, when it is whole: 0, or the
// run-time error number met.
int restore_from(OsFile* journal, const std::string& path, OsFile* file) {
    try {
        int32_t size = os_file_size(journal);
        uint32_t old_size = 0;
        Walk w = size < 0 ? Walk::READ_FAILED : walk_journal(journal, static_cast<uint32_t>(size), nullptr, old_size);
        if (w == Walk::WHOLE) return put_back(journal, static_cast<uint32_t>(size), old_size, path, file);
        return w == Walk::NOT_WHOLE ? 0 : failure();
    } catch (const std::bad_alloc&) {
        return ENOMEM;
    }
}

}  // namespace

std::string file_journal_path(const std::string& path) { return path + "-journal"; }

FileJournal::~FileJournal() {
    if (file_) os_file_close(file_);
}

bool FileJournal::write(uint32_t old_size, const std::vector<JournalPiece>& pieces, OsFile* file, uint32_t tail_from) {
    // Kept open to its deletion, which this handle makes (a call fewer
    // than by its name).
    HANDLE h = CreateFileA(path_.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        note_platform_failure();
        return false;
    }
    file_ = new (std::nothrow) OsFile{h, 1};
    if (!file_) {
        CloseHandle(h);
        discard_journal_at(path_);
        return false;
    }
    bool tail = tail_from < old_size;
    JournalWriter writer{file_};
    uint8_t head[HEAD_SIZE];
    std::memcpy(head, MAGIC, sizeof MAGIC);
    write_be32(head + 8, old_size);
    write_be32(head + 12, static_cast<uint32_t>(pieces.size() + (tail ? 1 : 0)));
    // What an earlier journal left in the file goes first.
    bool made = SetEndOfFile(h) != 0;
    try {
        made = made && writer.put(head, HEAD_SIZE);
        for (const JournalPiece& p : pieces) {
            if (!made) break;
            uint32_t length = static_cast<uint32_t>(p.bytes.size());
            made = writer.put_piece_head(p.offset, length) && (length == 0 || writer.put(p.bytes.data(), length));
        }
        if (made && tail) made = writer.put_file_bytes(file, tail_from, old_size);
    } catch (const std::bad_alloc&) {
        made = false;
    }
    uint8_t crc[TAIL_SIZE];
    write_be32(crc, writer.crc);
    made = made && os_file_write(file_, crc, TAIL_SIZE) == TAIL_SIZE && os_file_flush(file_);
    if (!made) discard();
    return made;
}

bool FileJournal::put_back(OsFile* file) {
    if (!file_) return recover_file_journal(file_path_, file) == 0;  // one that could not be discarded
    errno = 0;
    return restore_from(file_, file_path_, file) == 0 && discard();
}

bool FileJournal::discard() {
    if (file_) {
        FILE_DISPOSITION_INFO info{TRUE};
        bool marked = SetFileInformationByHandle(static_cast<HANDLE>(file_->handle), FileDispositionInfo, &info,
                                                 sizeof info) != 0;
        os_file_close(file_);
        file_ = nullptr;
        if (marked) return true;  // gone as it closed
    }
    return discard_journal_at(path_);
}

int recover_file_journal(const std::string& path, OsFile* file) {
    std::string journal = file_journal_path(path);
    if (!os_file_exists(journal.c_str())) return 0;
    errno = 0;
    OsFile* in = os_file_open(journal.c_str(), false, false);
    if (!in) return failure();
    int error = restore_from(in, path, file);
    os_file_close(in);
    if (error) return error;
    errno = 0;
    return discard_journal_at(journal) ? 0 : failure();
}

}  // namespace tolvar
