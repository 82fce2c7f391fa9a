/*
 * Finds, reads and changes records through the handle of their data. A call given a handle first
 * walks the chain of databases to turn it into a FoundRecord, a database and a place in its map,
 * then works on that map. Lookups by type go straight to one database's map and load through
 * database_load_record. Changes touch the map in memory and set its changed flag, after checking
 * that the database is writable. Two file-level variables carry the id search over from one call
 * to the next.
 */
#include "system/database_records.h"

#include <cstring>
#include <new>

#include "core/errors.h"
#include "system/time_date.h"

namespace tolvar {

using namespace dbf;

namespace {

// The type last asked of database_unique_id and the next id to try for it. One type is remembered,
// so asking for another starts again at 0.
ResType unique_type = 0;
int32_t unique_next = 0;

// Bytes a counted name takes in the map, length byte included: 3 for a name of two characters, 0
// for null or an empty name.
uint32_t counted_bytes(const uint8_t* name) { return name && name[0] ? name[0] + 1u : 0; }

// The record, in a database that may be changed.
FoundRecord find_for_change(Handle h) {
    FoundRecord found = database_find_handle(h);
    // An unknown handle has already raised error 5 above, so error 9 means the record exists but
    // its database may not be changed.
    if (!database_writable(found.db)) raise_database_error(DB_READ_ONLY, nil);
    return found;
}

// Adds to the map's attribute bits, keeping those already set; more takes further flags such as
// MAP_PACK.
void mark_map_changed(DatabaseFile* db, uint16_t more = 0) {
    db->map.set_attributes(db->map.attributes() | MAP_CHANGED | more);
}

Handle load(DatabaseFile* db, uint32_t t, int32_t index, bool no_load) {
    // The map's searches answer a negative index for "not found", which becomes the handle 0 here
    // and raises nothing.
    if (index < 0) return 0;
    return database_load_record(db, {t, static_cast<uint32_t>(index)}, no_load);
}

}  // namespace

// A handle disposed of behind the database's back names no record either.
bool database_lookup_handle(Handle h, FoundRecord* found) {
    if (!handle_is_live(h)) return false;
    for (DatabaseFile* db = database_chain; db; db = db->next) {
        if (db->map.find_handle(h, &found->place)) {
            found->db = db;
            return true;
        }
    }
    return false;
}

FoundRecord database_find_handle(Handle h) {
    FoundRecord found{};
    if (!database_lookup_handle(h, &found)) raise_database_error(DB_NO_RECORD, nil);
    return found;
}

Handle database_find_by_id(ResType type, int32_t id, DatabaseFile* db, bool no_load) {
    int32_t t = db->map.first_entry(type);
    if (t < 0) return 0;
    return load(db, static_cast<uint32_t>(t), db->map.find_id(static_cast<uint32_t>(t), id), no_load);
}

Handle database_find_by_name(ResType type, const uint8_t* counted_name, DatabaseFile* db, bool no_load) {
    int32_t t = db->map.first_entry(type);
    if (t < 0) return 0;
    return load(db, static_cast<uint32_t>(t), db->map.find_name(static_cast<uint32_t>(t), counted_name), no_load);
}

Handle database_find_by_index(ResType type, int32_t index, DatabaseFile* db, bool no_load) {
    if (index < 0) return 0;
    // This check also covers a type with no records: the count is then 0, so even index 0 raises
    // before the entry below is cast to unsigned. With three records, index 2 loads and index 3
    // raises.
    if (index >= database_count_records(type, db)) raise_database_error(DB_NO_RECORD, nil);
    return load(db, static_cast<uint32_t>(db->map.first_entry(type)), index, no_load);
}

int32_t database_count_records(ResType type, DatabaseFile* db) { return db->map.count_records(type); }

int32_t database_count_types(DatabaseFile* db) { return static_cast<int32_t>(db->map.type_count()); }

ResType database_indexed_type(int32_t index, DatabaseFile* db) {
    if (index < 0 || static_cast<uint32_t>(index) >= db->map.type_count()) return 0;
    return db->map.entry(static_cast<uint32_t>(index)).type;
}

void load_record_handle(Handle h) {
    FoundRecord found = database_find_handle(h);
    database_load_record(found.db, found.place, false);
}

RecordInfo database_record_info(Handle h) {
    FoundRecord found = database_find_handle(h);
    const RecordReference& r = found.db->map.reference(found.place);
    RecordInfo info{r.id, found.db->map.entry(found.place.type).type, {0}};
    // The length byte and its characters are at most 256 bytes, which just fills info.name.
    // Without a name the zeroed array stays, an empty counted string.
    if (const uint8_t* name = found.db->map.name(r)) std::memcpy(info.name, name, 1u + name[0]);
    return info;
}

int32_t database_record_size(Handle h) {
    FoundRecord found = database_find_handle(h);
    int32_t size = GetHandleSize(h);
    return size != 0 ? size : found.db->map.reference(found.place).size;
}

uint32_t database_record_time(Handle h) {
    FoundRecord found = database_find_handle(h);
    return found.db->map.reference(found.place).time;
}

uint8_t database_record_attributes(Handle h) {
    FoundRecord found = database_find_handle(h);
    return found.db->map.reference(found.place).attributes;
}

DatabaseFile* database_home(Handle h) { return database_find_handle(h).db; }

void database_write_one(Handle h) {
    FoundRecord found = database_find_handle(h);
    database_write_record(found.db, found.place);
}

void database_release_record(Handle h, bool dispose) {
    FoundRecord found = database_find_handle(h);
    // The slot is cleared before the handle is disposed of, so the map never names a dead handle.
    // No writable check is made and the map is not marked changed.
    found.db->map.set_handle(found.place, 0);
    if (dispose) DisposeHandle(h);
}

void database_mark_changed(Handle h) {
    FoundRecord found = find_for_change(h);
    RecordReference& r = found.db->map.edit(found.place);
    r.time = current_mac_seconds();
    r.attributes |= REC_CHANGED | REC_NATIVE_TEXT;
    mark_map_changed(found.db);
    // Until the next write, memory holds the one copy of the changed data, so it must not be
    // purged.
    HNoPurge(h);
}

void database_set_attributes(Handle h, uint8_t attributes) {
    FoundRecord found = find_for_change(h);
    // Replaces the whole attribute byte and leaves the time alone. Protection is not checked, so
    // this call can also take REC_PROTECTED off. Clearing REC_CHANGED does not make the handle
    // purgeable again.
    found.db->map.edit(found.place).attributes = attributes;
    mark_map_changed(found.db);
    if (attributes & REC_CHANGED) HNoPurge(h);
}

void database_set_record_info(Handle h, int32_t id, const uint8_t* name) {
    FoundRecord found = find_for_change(h);
    DatabaseMap& map = found.db->map;
    if (map.reference(found.place).attributes & REC_PROTECTED) return;
    uint32_t bytes = counted_bytes(name);
    if (bytes && !map.has_room(bytes)) raise_database_error(DB_NO_MEMORY, nil);
    try {
        // Renaming may need memory, so it comes before the id is set: if it fails, the record
        // keeps its old id and the map is not marked changed.
        map.rename(found.place, name);
    } catch (const std::bad_alloc&) {
        raise_database_error(DB_NO_MEMORY, nil);
    }
    mark_map_changed(found.db);
    map.set_id(found.place, id);
}

void database_add_record(Handle h, ResType type, int32_t id, const uint8_t* name, DatabaseFile* db) {
    FoundRecord held;
    if (!handle_is_live(h) || database_lookup_handle(h, &held)) raise_database_error(DB_BAD_HANDLE, nil);
    if (!database_writable(db)) raise_database_error(DB_READ_ONLY, nil);
    // Room is asked for a type entry as well as a reference, even when the type already exists. A
    // name of two characters asks for 38 + 3 = 41 bytes.
    constexpr uint32_t ENTRY_AND_REFERENCE = 12 + 26;
    if (!db->map.has_room(ENTRY_AND_REFERENCE + counted_bytes(name))) raise_database_error(DB_NO_MEMORY, nil);
    try {
        db->map.add(type, id, name, REC_CHANGED | REC_NATIVE_TEXT, current_mac_seconds(), h);
    } catch (const std::bad_alloc&) {
        raise_database_error(DB_NO_MEMORY, nil);
    }
    mark_map_changed(db);
    HNoPurge(h);
}

void database_remove_record(Handle h) {
    FoundRecord found = find_for_change(h);
    // Unlike database_set_record_info, which returns quietly, removal of a protected record raises
    // error 8.
    if (found.db->map.reference(found.place).attributes & REC_PROTECTED) raise_database_error(DB_PROTECTED, nil);
    found.db->map.remove(found.place);
    mark_map_changed(found.db, MAP_PACK);
}

int32_t database_unique_id(ResType type, const std::vector<DatabaseFile*>& dbs) {
    if (type != unique_type) {
        unique_type = type;
        unique_next = 0;
    }
    for (DatabaseFile* db : dbs) {
        int32_t t = db->map.first_entry(type);
        if (t < 0) continue;
        // Steps over ids in use. In one database holding 0, 1 and 3, the first call answers 2 and
        // the next answers 4. The addition is done unsigned so that passing the largest id wraps
        // to the negative ones.
        while (db->map.find_id(static_cast<uint32_t>(t), unique_next) >= 0)
            unique_next = static_cast<int32_t>(static_cast<uint32_t>(unique_next) + 1);
    }
    int32_t answer = unique_next;
    unique_next = static_cast<int32_t>(static_cast<uint32_t>(answer) + 1);
    return answer;
}

}  // namespace tolvar
