// The chain of open databases: recognising, creating, opening and closing
// database files, the one open OS file, loading record data, and writing
// changed records and the map back.
#include <cstring>
#include <memory>
#include <new>

#include "core/errors.h"
#include "core/eval.h"
#include "core/event_poll.h"
#include "core/frames.h"
#include "core/symbols.h"
#include "library/character_sets.h"
#include "core/list_builder.h"
#include "core/rooted_value.h"
#include "core/strings.h"
#include "system/database_chain.h"
#include "system/database_format.h"
#include "system/databases.h"
#include "system/file_errors.h"
#include "system/file_journal.h"
#include "system/file_rewrite.h"
#include "system/pathnames.h"
#include "system/resource_manager.h"
#include "system/temp_files.h"

namespace tolvar {

using namespace dbf;

DatabaseFile* database_chain = nullptr;
DatabaseFile* alert_database = nullptr;
std::string alert_database_path;
bool alert_database_discarded = false;

Value sym_compact_databases = nil;

static DatabaseFile* os_file_holder = nullptr;

bool database_is_open(const DatabaseFile* db) {
    for (const DatabaseFile* d = database_chain; d; d = d->next) {
        if (d == db) return true;
    }
    return false;
}

bool database_writable(const DatabaseFile* db) {
    return db->mode != 0 && !(db->map.attributes() & MAP_READ_ONLY);
}

void database_check_idle() {
    if (alert_database) raise_error(ERR_FILE_BUSY, make_string_from_c(alert_database_path.c_str()));
}

// ---------------------------------------------------------------------------
// The one open OS file.

void database_close_os_file() {
    if (!os_file_holder) return;
    os_file_close(os_file_holder->file);
    os_file_holder->file = nullptr;
    os_file_holder = nullptr;
}

OsFile* database_try_open_os_file(DatabaseFile* db) {
    if (os_file_holder == db && db->file) return db->file;
    database_close_os_file();
    OsFile* file = os_file_open(db->path.c_str(), db->mode != 0, false);
    if (!file && db->mode == 1) file = os_file_open(db->path.c_str(), false, false);
    if (!file) return nullptr;
    db->file = file;
    os_file_holder = db;
    return file;
}

OsFile* database_open_os_file(DatabaseFile* db) {
    OsFile* file = database_try_open_os_file(db);
    if (!file) raise_database_error(DB_READ_FAILED, nil);
    return file;
}

// ---------------------------------------------------------------------------
// Recognising and creating files.

bool is_database_file(const char* path) {
    if (res_file_exists(path)) return false;
    // Judged by its own content: a write-back the program did not live
    // through is undone first.
    if (recover_file_journal(os_canonical_path(path)) != 0) return false;
    OsFile* file = os_file_open(path, false, false);
    if (!file) return false;
    uint8_t first[HEADER_SIZE];
    bool read = os_file_read_block(file, first, HEADER_SIZE) == HEADER_SIZE;
    int32_t size = os_file_size(file);
    os_file_close(file);
    return read && size >= 0 && database_header_fits(read_resource_header(first), static_cast<uint32_t>(size));
}

void create_database_file(Value pathname, ResType creator, ResType type) {
    std::string path = pathname_to_os_path(pathname);
    if (os_file_exists(path.c_str()) || os_dir_exists(path.c_str())) raise_database_error(DB_FILE_EXISTS, pathname);
    create_file_or_temp(pathname, creator, type, false, true, false);
    try {
        write_empty_database(pathname, creator, type);
    } catch (...) {
        os_file_delete(path.c_str());  // a file left empty would refuse the next try
        throw;
    }
}

// The database the path names, under any spelling, among the open ones.
static DatabaseFile* open_database_at(const std::string& path) {
    for (DatabaseFile* db = database_chain; db; db = db->next) {
        if (os_paths_equal(db->path.c_str(), path.c_str()) || os_paths_name_same_file(db->path.c_str(), path.c_str()))
            return db;
    }
    return nullptr;
}

// The file ends with the empty database: a longer file cut short would
// otherwise fail every later open.
void write_empty_database(Value pathname, ResType creator, ResType type) {
    std::string path = pathname_to_os_path(pathname);
    if (!os_file_exists(path.c_str())) raise_database_error(DB_FILE_EXISTS, pathname);
    // The file of an open database holds its records: emptying it under the
    // database would lose them.
    if (open_database_at(path)) raise_error(ERR_FILE_BUSY, pathname);
    std::unique_ptr<OsFile, bool (*)(OsFile*)> file(open_file_by_pathname(pathname, 2, false), os_file_close);
    FileRewrite rewrite(file.get(), os_canonical_path(path.c_str()));
    rewrite.write(0, empty_database_bytes(creator, type));
    rewrite.set_size(EMPTY_FILE_SIZE);
    if (!rewrite.commit()) raise_error(ERR_DISK_FULL, nil);
}

// ---------------------------------------------------------------------------
// Loading record data.

static bool is_text_type(ResType type) {
    char c[4];
    std::memcpy(c, &type, 4);
    return std::memcmp(c, "TEXT", 4) == 0 || std::memcmp(c, "Text", 4) == 0 || std::memcmp(c, "Txt", 3) == 0 ||
           std::memcmp(c, "Prm", 3) == 0;
}

// Reads the reference's data into h: 0, or the database error code.
static int32_t read_record_data(DatabaseFile* db, RecordPlace p, Handle h) {
    const RecordReference& r = db->map.reference(p);
    if (r.data_offset == NO_DATA) return 0;
    uint32_t size = static_cast<uint32_t>(r.size);  // not negative with data: checked when opened
    if (SetHandleSize(h, size) != 0) return DB_NO_MEMORY;
    if (size > 0) {
        OsFile* file = database_try_open_os_file(db);
        if (!file) return DB_READ_FAILED;
        HandleLock lock(h);
        if (!os_file_read_at(file, DATA_AREA + static_cast<uint32_t>(r.data_offset), lock.bytes(), size)) {
            SetHandleSize(h, 0);
            return DB_READ_FAILED;
        }
        if (is_text_type(db->map.entry(p.type).type) && !(r.attributes & REC_NATIVE_TEXT))
            translate_bytes(lock.bytes(), size, false, mac_to_windows_table);
    }
    if (r.attributes & REC_PURGEABLE) HPurge(h);
    return 0;
}

Handle database_load_record(DatabaseFile* db, RecordPlace p, bool no_load) {
    Handle h = db->map.reference(p).handle;
    if (!handle_is_live(h)) {
        // None yet, or one the image disposed of behind the database's back.
        h = NewHandle(0);
        if (h == 0) raise_database_error(DB_NO_MEMORY, nil);
        try {
            db->map.set_handle(p, h);
        } catch (const std::bad_alloc&) {
            DisposeHandle(h);
            raise_database_error(DB_NO_MEMORY, nil);
        }
    } else if (!handle_is_empty(h)) {
        return h;
    }
    if (no_load) return h;
    if (int32_t code = read_record_data(db, p, h)) raise_database_error(code, nil);
    return h;
}

// ---------------------------------------------------------------------------
// Opening and closing.

namespace {

Value integer_list(std::initializer_list<int64_t> numbers, Value first = no_value) {
    ListBuilder list;
    if (first != no_value) list.add(first);
    for (int64_t n : numbers) list.add(long_to_value(static_cast<int32_t>(n)));
    return list.list();
}

[[noreturn]] void refuse_file(OsFile* file, int32_t code, Value (*culprit)(const void*), const void* data) {
    os_file_close(file);
    raise_database_error(code, culprit ? culprit(data) : nil);
}

struct BadHeader {
    DatabaseHeader header;
    int32_t size;
    uint8_t version;
};

Value bad_header_culprit(const void* data) {
    const BadHeader& b = *static_cast<const BadHeader*>(data);
    const DatabaseHeader& h = b.header;
    return integer_list({static_cast<int32_t>(h.data_offset), static_cast<int32_t>(h.map_offset),
                         static_cast<int32_t>(h.data_length), static_cast<int32_t>(h.map_length), b.size, b.version});
}

Value different_header_culprit(const void* data) {
    const DatabaseHeader* pair = static_cast<const DatabaseHeader*>(data);
    RootedValue text(make_string_from_c("Different header map"));
    const DatabaseHeader& h = pair[0];
    const DatabaseHeader& m = pair[1];
    auto word = [](uint32_t w) { return int64_t(static_cast<int32_t>(w)); };
    return integer_list({word(h.data_offset), word(h.map_offset), word(h.data_length), word(h.map_length),
                         word(m.data_offset), word(m.map_offset), word(m.data_length), word(m.map_length)},
                        text);
}

Value text_culprit(const void* data) { return make_string_from_c(static_cast<const char*>(data)); }

// Reads and checks the header block and the map.
MapImage read_checked_map(OsFile* file) {
    uint8_t block[DATA_AREA];
    if (os_file_read_block(file, block, DATA_AREA) != DATA_AREA) refuse_file(file, DB_READ_FAILED, nullptr, nullptr);
    BadHeader bad{read_resource_header(block), os_file_size(file), block[VERSION_BYTE]};
    if (bad.size < 0 || !database_header_fits(bad.header, static_cast<uint32_t>(bad.size)) || bad.version != VERSION)
        refuse_file(file, DB_BAD_FILE, bad_header_culprit, &bad);
    const DatabaseHeader& header = bad.header;
    std::vector<uint8_t> map;
    try {
        map.resize(header.map_length);
    } catch (const std::exception&) {
        refuse_file(file, DB_NO_MEMORY, nullptr, nullptr);
    }
    if (!os_file_read_at(file, header.map_offset, map.data(), header.map_length))
        refuse_file(file, DB_BAD_FILE, text_culprit, "Bad read");
    if (map.size() < HEADER_SIZE) refuse_file(file, DB_BAD_FILE, text_culprit, "Bad map");
    DatabaseHeader pair[2] = {header, read_resource_header(map.data())};
    if (std::memcmp(map.data(), block, HEADER_SIZE) != 0) refuse_file(file, DB_BAD_FILE, different_header_culprit, pair);
    MapImage image;
    bool sound;
    try {
        sound = read_database_map(map.data(), header, block + VERSION_BYTE, image);
    } catch (const std::exception&) {
        refuse_file(file, DB_NO_MEMORY, nullptr, nullptr);
    }
    if (!sound) refuse_file(file, DB_BAD_FILE, text_culprit, "Bad map");
    return image;
}

// Preloads the records that ask for it: 0, or the database error code.
int32_t preload(DatabaseFile* db) {
    for (uint32_t t = 0; t < db->map.type_count(); ++t) {
        for (uint32_t i = 0; i < db->map.entry(t).references.size(); ++i) {
            RecordPlace p{t, i};
            if (!(db->map.reference(p).attributes & REC_PRELOAD)) continue;
            Handle h = NewHandle(0);
            if (h == 0) return DB_NO_MEMORY;
            try {
                db->map.set_handle(p, h);
            } catch (const std::bad_alloc&) {
                DisposeHandle(h);
                return DB_NO_MEMORY;
            }
            if (int32_t code = read_record_data(db, p, h)) return code;
        }
    }
    return 0;
}

void unlink_database(DatabaseFile* db) {
    for (DatabaseFile** at = &database_chain; *at; at = &(*at)->next) {
        if (*at == db) {
            *at = db->next;
            return;
        }
    }
}

}  // namespace

namespace {

void free_database(DatabaseFile* db) {
    for (uint32_t t = 0; t < db->map.type_count(); ++t) {
        for (const RecordReference& r : db->map.entry(t).references) DisposeHandle(r.handle);
    }
    if (os_file_holder == db) database_close_os_file();
    delete db;
}

}  // namespace

DatabaseFile* open_database(Value pathname, uint8_t mode) {
    std::string path = pathname_to_os_path(pathname);
    if (DatabaseFile* open = open_database_at(path)) {
        if (mode != 0 && !database_writable(open)) raise_database_error(DB_READ_ONLY, nil);
        ++open->opens;
        return open;
    }
    database_close_os_file();
    // The file's own state comes back before it is read, also for reading
    // only: a write-back the program did not live through is undone (a file
    // that cannot be written then cannot be opened), and the new file of a
    // compaction it did not finish is removed.
    std::string full_path = os_canonical_path(path.c_str());
    if (int error = recover_file_journal(full_path)) raise_os_file_error(pathname, error);
    remove_unfinished_compaction(full_path);
    OsFile* file = open_file_by_pathname(pathname, mode, false);
    MapImage image = read_checked_map(file);
    image.attributes &= ~(MAP_CHANGED | MAP_PACK);
    if (!file->writable) image.attributes |= MAP_READ_ONLY;
    DatabaseFile* db = new (std::nothrow) DatabaseFile;
    if (!db) refuse_file(file, DB_NO_MEMORY, nullptr, nullptr);
    try {
        db->map = DatabaseMap(std::move(image));
    } catch (const std::bad_alloc&) {
        delete db;
        refuse_file(file, DB_NO_MEMORY, nullptr, nullptr);
    }
    db->mode = mode;
    // Opened again by this path whenever it becomes the holder: a full one,
    // so that a change of the current directory (a file dialog's) does not
    // make it name another file.
    db->path = std::move(full_path);
    db->file = file;
    os_file_holder = db;
    // A failed preload (or a handle table that cannot grow) takes back
    // everything the open made before the error goes on.
    int32_t code;
    try {
        code = preload(db);
    } catch (...) {
        free_database(db);
        throw;
    }
    if (code) {
        free_database(db);
        raise_database_error(code, nil);
    }
    db->next = database_chain;
    database_chain = db;
    return db;
}

void database_close(DatabaseFile* db, bool discard) {
    if (!discard) database_update(db);
    if (--db->opens > 0) return;
    unlink_database(db);
    free_database(db);
}

// A failure is reported as any error is; the catch of the top level set
// here keeps the report from ending the program in the middle of its way
// out, so that the other databases are still closed.
static void write_back_for_closing(DatabaseFile* db) {
    CatchFrame top;
    top.tag = sym_toplevel;
    top.saved_events_off_depth = events_off_depth;
    top.link();
    try {
        database_update(db);
    } catch (const thrower&) {
        events_off_depth = top.saved_events_off_depth;
    } catch (const ErrorPrinting&) {
    } catch (const std::exception&) {
    }
}

void close_all_databases() {
    while (DatabaseFile* db = database_chain) {
        // Out of the chain first: a quit from inside this close (an alert's
        // Quit button) closes the others and leaves this one to us.
        database_chain = db->next;
        std::unique_ptr<DatabaseFile, void (*)(DatabaseFile*)> owned(db, free_database);
        if (db == alert_database) {
            alert_database_discarded = true;  // its compaction ends where it waits
            continue;
        }
        write_back_for_closing(db);
    }
}

// ---------------------------------------------------------------------------
// Writing back.

namespace {

// Places one changed record of map (a copy of the database's): in place
// when it did not grow, else where the map begins, the map moving behind
// it. Its data joins the rewrite and its changed bit is cleared. A record
// whose handle was released or detached keeps its data in the file.
void place_record(MapImage& map, RecordPlace p, FileRewrite& rewrite, std::vector<Handle>& repurge) {
    RecordReference& r = map.types[p.type].references[p.index];
    if (!(r.attributes & REC_CHANGED)) return;
    r.attributes &= ~REC_CHANGED;
    Handle h = r.handle;
    if (!handle_is_live(h)) return;
    uint32_t size = static_cast<uint32_t>(GetHandleSize(h));
    if (r.data_offset < 0 || r.size < 0 || static_cast<uint32_t>(r.size) < size) {
        DatabaseHeader& header = map.header;
        if (uint64_t(header.map_offset) + size + header.map_length > MAX_FILE_END) raise_error(ERR_DISK_FULL, nil);
        r.data_offset = static_cast<int32_t>(header.map_offset - DATA_AREA);
        // The data area runs to the map (a file whose map lay further on is
        // made whole), then takes in the record.
        header.data_length = header.map_offset - DATA_AREA + size;
        header.map_offset += size;
    }
    r.size = static_cast<int32_t>(size);
    if (size > 0) {
        std::vector<uint8_t> bytes(size);
        HandleLock lock(h);
        std::memcpy(bytes.data(), lock.bytes(), size);
        rewrite.write(DATA_AREA + static_cast<uint32_t>(r.data_offset), std::move(bytes));
    }
    if (r.attributes & REC_PURGEABLE) repurge.push_back(h);
}

// The image's map bits as written: changed and packing clear.
std::vector<uint8_t> map_as_written(MapImage& map) {
    uint16_t attributes = map.attributes;
    map.attributes &= ~(MAP_CHANGED | MAP_PACK);
    std::vector<uint8_t> bytes = database_map_bytes(map);
    map.attributes = attributes;
    return bytes;
}

// Commits the rewrite; then the map takes the image.
void commit(DatabaseFile* db, FileRewrite& rewrite, MapImage& next, bool packed, const std::vector<Handle>& repurge) {
    // A packed map is indexed before the file changes, so that nothing can
    // fail between the file and the map.
    DatabaseMap packed_map;
    if (packed) {
        try {
            packed_map = DatabaseMap(next);
        } catch (const std::bad_alloc&) {
            raise_database_error(DB_NO_MEMORY, nil);
        }
    }
    if (!rewrite.commit()) raise_error(ERR_DISK_FULL, nil);
    if (packed) db->map = std::move(packed_map);
    else db->map.replace_image(std::move(next), false);
    for (Handle h : repurge) HPurge(h);
}

void write_map(FileRewrite& rewrite, MapImage& map) {
    std::vector<uint8_t> bytes = map_as_written(map);
    if (bytes.empty()) raise_database_error(DB_NO_MEMORY, nil);
    std::vector<uint8_t> header(HEADER_SIZE);
    write_resource_header(header.data(), map.header);
    rewrite.write(0, std::move(header));
    rewrite.write(VERSION_BYTE, std::vector<uint8_t>(map.header_block, map.header_block + 128));
    rewrite.write(map.header.map_offset, std::move(bytes));
    rewrite.set_size(map.header.map_offset + map.header.map_length);
}


void write_back(DatabaseFile* db) {
    MapImage next = db->map.image();
    FileRewrite rewrite(database_open_os_file(db), db->path);
    std::vector<Handle> repurge;
    for (uint32_t t = 0; t < next.types.size(); ++t) {
        for (uint32_t i = 0; i < next.types[t].references.size(); ++i) place_record(next, {t, i}, rewrite, repurge);
    }
    bool packed = next.attributes & MAP_PACK;
    if (packed) next.pack();
    next.attributes &= ~(MAP_CHANGED | MAP_PACK);
    write_map(rewrite, next);
    commit(db, rewrite, next, packed, repurge);
}

}  // namespace


// Compaction is wanted unless Compact-Databases? is nil (or, before the
// module defined it, always).
static bool compaction_allowed() {
    return sym_compact_databases == nil || symbol_value(sym_compact_databases) != nil;
}

void database_update(DatabaseFile* db) {
    if (!database_writable(db) || !(db->map.attributes() & MAP_CHANGED)) return;
    const MapImage& map = db->map.image();
    int64_t data_length = static_cast<int32_t>(map.header.data_length);
    bool wants_compaction = static_cast<int64_t>(map.live_bytes()) < data_length * 7 / 10;
    if (wants_compaction && compaction_allowed() && compact_database_file(db, true)) return;
    write_back(db);
}

void database_compact(DatabaseFile* db) {
    if (!database_writable(db)) raise_database_error(DB_READ_ONLY, nil);
    compact_database_file(db, false);
}

void database_write_record(DatabaseFile* db, RecordPlace p) {
    if (!database_writable(db) || !(db->map.reference(p).attributes & REC_CHANGED)) return;
    MapImage next = db->map.image();
    FileRewrite rewrite(database_open_os_file(db), db->path);
    std::vector<Handle> repurge;
    uint32_t map_offset = next.header.map_offset;
    place_record(next, p, rewrite, repurge);
    // A record that went where the map was is followed by the map at once.
    if (next.header.map_offset != map_offset) {
        next.attributes |= MAP_CHANGED;
        write_map(rewrite, next);
    }
    commit(db, rewrite, next, false, repurge);
}

}  // namespace tolvar
