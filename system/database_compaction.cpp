// Compaction: the data area without the runs no reference names any more.
// The live records go, in the order of their data, one behind the other
// from the start of the data area, then the changed records and those
// without data from their handles, then the map. It is all made in a new
// file beside the old one (compaction_file_path), flushed to the disk, which
// takes the old one's place only when whole: until then the database and
// its file are as they were. A new file that a dead program left is removed
// when the database is opened next.
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

#include "core/errors.h"
#include "core/strings.h"
#include "system/database_chain.h"
#include "system/database_format.h"
#include "system/file_errors.h"
#include "system/file_journal.h"
#include "core/seams.h"

namespace tolvar {

using namespace dbf;

namespace {

constexpr uint32_t COPY_CHUNK = 64 * 1024;

// Why a compaction could not be made.
struct Failure {
    enum Kind { NONE, READ, WRITE, MEMORY, PLATFORM } kind = NONE;
    int platform_error = 0;  // for PLATFORM, the run-time error number
};

struct FrontRecord {
    RecordPlace place;
    uint32_t walked;  // its place in the walk of every reference
};

// The records whose data stays in the file, in the order compaction lays
// them out: by data offset; among equal offsets those of size 0 first in
// walk order, then the others in the reverse of it.
void order_front(std::vector<FrontRecord>& front, const MapImage& map) {
    auto key = [&](const FrontRecord& f) {
        const RecordReference& r = map.types[f.place.type].references[f.place.index];
        bool sized = r.size != 0;
        return std::tuple(r.data_offset, sized, sized ? -int64_t(f.walked) : int64_t(f.walked));
    };
    std::sort(front.begin(), front.end(), [&](const FrontRecord& a, const FrontRecord& b) { return key(a) < key(b); });
}

// Two records whose data overlap: the alert, during which the database
// answers every call with error 38. A quit from it closes the database
// (with its changes lost and its file as it was) and ends the compaction.
void report_overlap(DatabaseFile* db) {
    alert_database = db;
    alert_database_path = db->path;
    alert_database_discarded = false;
    struct Reset {
        ~Reset() { alert_database = nullptr; }
    } reset;
    seam::internal_error_alert("Bad Record Compaction");
    if (alert_database_discarded) {
        alert_database = nullptr;
        raise_error(ERR_FILE_BUSY, make_string_from_c(alert_database_path.c_str()));
    }
}

// The new file, removed again unless it is kept.
class NewFile {
public:
    bool make(const std::string& beside) {
        path_ = compaction_file_path(beside);
        file_ = os_file_open(path_.c_str(), true, true);
        if (!file_) path_.clear();  // what is there is not ours
        return file_ != nullptr;
    }
    ~NewFile() {
        if (file_) os_file_close(file_);
        if (!path_.empty()) DeleteFileA(path_.c_str());
    }
    OsFile* file() const { return file_; }
    const std::string& path() const { return path_; }
    bool close() {
        bool closed = os_file_close(file_);
        file_ = nullptr;
        return closed;
    }
    void keep() { path_.clear(); }

private:
    OsFile* file_ = nullptr;
    std::string path_;
};

bool write_all(OsFile* file, const void* bytes, uint32_t count) { return os_file_write(file, bytes, count) == count; }

// Copies count bytes at from in one file to the end of the other.
Failure::Kind copy_run(OsFile* from_file, uint32_t from, OsFile* to_file, uint32_t count, std::vector<uint8_t>& buffer) {
    while (count > 0) {
        uint32_t n = std::min<uint32_t>(count, COPY_CHUNK);
        if (!os_file_read_at(from_file, from, buffer.data(), n)) return Failure::READ;
        if (!write_all(to_file, buffer.data(), n)) return Failure::WRITE;
        from += n;
        count -= n;
    }
    return Failure::NONE;
}

struct BackRecord {
    Handle handle;
    uint32_t size;
};

// Writes the compacted file: the header block, the front records' data
// from the old file, the back records' data from their handles, the map.
Failure write_compacted(DatabaseFile* db, NewFile& out, const MapImage& next, const std::vector<FrontRecord>& front,
                        const std::vector<uint32_t>& old_offsets, const std::vector<BackRecord>& back) {
    OsFile* old_file = database_try_open_os_file(db);
    if (!old_file) return {Failure::READ};
    // The records are copied from the file's own content.
    if (int error = recover_file_journal(db->path, old_file)) return {Failure::PLATFORM, error};
    uint8_t block[DATA_AREA];
    if (!os_file_read_at(old_file, 0, block, DATA_AREA)) return {Failure::READ};
    write_resource_header(block, next.header);
    std::memcpy(block + VERSION_BYTE, next.header_block, 128);
    if (!write_all(out.file(), block, DATA_AREA)) return {Failure::WRITE};
    std::vector<uint8_t> buffer;
    try {
        buffer.resize(COPY_CHUNK);
    } catch (const std::bad_alloc&) {
        return {Failure::MEMORY};
    }
    for (size_t k = 0; k < front.size(); ++k) {
        const RecordReference& r = next.types[front[k].place.type].references[front[k].place.index];
        Failure::Kind kind = copy_run(old_file, DATA_AREA + old_offsets[k], out.file(), static_cast<uint32_t>(r.size), buffer);
        if (kind != Failure::NONE) return {kind};
    }
    for (const BackRecord& b : back) {
        if (b.size == 0) continue;
        HandleLock lock(b.handle);
        if (!write_all(out.file(), lock.bytes(), b.size)) return {Failure::WRITE};
    }
    std::vector<uint8_t> map = database_map_bytes(next);
    if (map.empty()) return {Failure::MEMORY};
    if (!write_all(out.file(), map.data(), static_cast<uint32_t>(map.size()))) return {Failure::WRITE};
    // The file keeps the day it was made.
    FILETIME made;
    if (GetFileTime(static_cast<HANDLE>(old_file->handle), &made, nullptr, nullptr))
        SetFileTime(static_cast<HANDLE>(out.file()->handle), &made, nullptr, nullptr);
    // On the disk before it takes the old one's place.
    if (!os_file_flush(out.file()) || !out.close()) return {Failure::WRITE};
    return {};
}

// Puts the new file in the old one's place, keeping the old one's
// attributes.
Failure replace_file(DatabaseFile* db, NewFile& out) {
    database_close_os_file();
    DWORD attributes = GetFileAttributesA(db->path.c_str());
    if (!MoveFileExA(out.path().c_str(), db->path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        note_platform_failure();
        return {Failure::PLATFORM, errno};
    }
    out.keep();
    if (attributes != INVALID_FILE_ATTRIBUTES) SetFileAttributesA(db->path.c_str(), attributes);
    return {};
}

[[noreturn]] void raise_failure(const Failure& f, const std::string& path) {
    switch (f.kind) {
    case Failure::READ: raise_database_error(DB_READ_FAILED, nil);
    case Failure::WRITE: raise_error(ERR_DISK_FULL, nil);
    case Failure::MEMORY: raise_error(ERR_MEMORY, nil);
    default: raise_os_file_error(make_string_from_c(path.c_str()), f.platform_error ? f.platform_error : EIO);
    }
    raise_error(ERR_FILE_SYSTEM, nil);
}

}  // namespace

std::string compaction_file_path(const std::string& path) { return path + "-compacting"; }

void remove_unfinished_compaction(const std::string& path) { os_file_delete(compaction_file_path(path).c_str()); }

bool compact_database_file(DatabaseFile* db, bool fall_back) {
    Failure failure;
    std::string path = db->path;
    try {
        MapImage next = db->map.image();
        bool packed = next.attributes & MAP_PACK;
        if (packed) next.pack();
        next.attributes &= ~(MAP_CHANGED | MAP_PACK);

        std::vector<FrontRecord> front;
        std::vector<RecordPlace> back_places;
        uint32_t walked = 0;
        for (uint32_t t = 0; t < next.types.size(); ++t) {
            for (uint32_t i = 0; i < next.types[t].references.size(); ++i, ++walked) {
                const RecordReference& r = next.types[t].references[i];
                bool from_handle = (r.attributes & REC_CHANGED) && handle_is_live(r.handle);
                if (r.data_offset >= 0 && !from_handle) front.push_back({{t, i}, walked});
                else back_places.push_back({t, i});
            }
        }
        order_front(front, next);

        uint64_t p = 0;
        std::vector<uint32_t> old_offsets;
        old_offsets.reserve(front.size());
        for (const FrontRecord& f : front) {
            RecordReference& r = next.types[f.place.type].references[f.place.index];
            if (p > static_cast<uint64_t>(r.data_offset)) report_overlap(db);
            old_offsets.push_back(static_cast<uint32_t>(r.data_offset));
            r.data_offset = static_cast<int32_t>(p);
            r.attributes &= ~REC_CHANGED;
            p += static_cast<uint32_t>(r.size);
        }
        // The others go in the reverse of the walk, each from its handle; a
        // record without data whose handle was released keeps none.
        std::vector<BackRecord> back;
        std::vector<Handle> repurge;
        for (auto it = back_places.rbegin(); it != back_places.rend(); ++it) {
            RecordReference& r = next.types[it->type].references[it->index];
            r.attributes &= ~REC_CHANGED;
            if (!handle_is_live(r.handle)) continue;
            uint32_t size = static_cast<uint32_t>(GetHandleSize(r.handle));
            r.size = static_cast<int32_t>(size);
            r.data_offset = static_cast<int32_t>(p);
            back.push_back({r.handle, size});
            if (r.attributes & REC_PURGEABLE) repurge.push_back(r.handle);
            p += size;
        }
        if (DATA_AREA + p + next.header.map_length > MAX_FILE_END) {
            failure = {Failure::WRITE};
        } else {
            next.header.data_length = static_cast<uint32_t>(p);
            next.header.map_offset = static_cast<uint32_t>(DATA_AREA + p);
            // Everything the map in memory needs is made before the file
            // changes, so that nothing can fail between the two.
            DatabaseMap compacted(next);
            NewFile out;
            if (!out.make(path)) {
                note_platform_failure();
                failure = {Failure::PLATFORM, errno};
            } else {
                failure = write_compacted(db, out, next, front, old_offsets, back);
                if (failure.kind == Failure::NONE) failure = replace_file(db, out);
            }
            if (failure.kind == Failure::NONE) {
                db->map = std::move(compacted);
                for (Handle h : repurge) HPurge(h);
                return true;
            }
        }
    } catch (const std::bad_alloc&) {
        failure = {Failure::MEMORY};
    }
    if (fall_back) return false;
    raise_failure(failure, path);
}

}  // namespace tolvar
