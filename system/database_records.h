// The records of the open databases. A record is named by the handle of its
// data: found by handle among every open database, newest first, or by type
// and id, name or index in one database, in the first type entry of that
// type that holds a record. Changes stay in memory until the database is
// written back. Errors are the database's (category 1011): 2 no memory, 5 no
// such record, 7 a handle that cannot be added, 8 protected, 9 read-only.
#pragma once

#include <cstdint>
#include <vector>

#include "system/database_chain.h"

namespace tolvar {

struct FoundRecord {
    DatabaseFile* db;
    RecordPlace place;
};

// Error 5 for the handle 0 and for a handle no open database holds.
FoundRecord database_find_handle(Handle h);
// The same, raising nothing.
bool database_lookup_handle(Handle h, FoundRecord* found);

// The lookups answer the record's handle (made, and its data loaded unless
// no_load), or 0 when there is no such record. An index below 0 answers 0;
// one past the type's last record is error 5.
Handle database_find_by_id(ResType type, int32_t id, DatabaseFile* db, bool no_load);
Handle database_find_by_name(ResType type, const uint8_t* counted_name, DatabaseFile* db, bool no_load);
Handle database_find_by_index(ResType type, int32_t index, DatabaseFile* db, bool no_load);
int32_t database_count_records(ResType type, DatabaseFile* db);
int32_t database_count_types(DatabaseFile* db);  // types left without records too, until packed
ResType database_indexed_type(int32_t index, DatabaseFile* db);  // from 0; 0 out of range

void load_record_handle(Handle h);
struct RecordInfo {
    int32_t id;
    ResType type;
    uint8_t name[256];  // counted; empty when none
};
RecordInfo database_record_info(Handle h);
// The handle's size when it is not 0, else the stored size (-1 for a
// record added since the last write).
int32_t database_record_size(Handle h);
uint32_t database_record_time(Handle h);
uint8_t database_record_attributes(Handle h);
DatabaseFile* database_home(Handle h);

void database_write_one(Handle h);  // its data, when changed
// The record's slot becomes 0; with dispose its handle is disposed of,
// without it the handle belongs to the caller.
void database_release_record(Handle h, bool dispose);
// Changed (and native text) now: written at the next update, and its
// handle not purgeable until then.
void database_mark_changed(Handle h);
void database_set_attributes(Handle h, uint8_t attributes);
// A protected record is left as it is, silently. name: counted, empty for none.
void database_set_record_info(Handle h, int32_t id, const uint8_t* name);
// The handle becomes the data of a new record (error 7 for 0, a handle that
// is no live handle, or one a database holds already under any type).
void database_add_record(Handle h, ResType type, int32_t id, const uint8_t* name, DatabaseFile* db);
// The handle belongs to the caller afterwards; the data stays in the file
// as dead space until compaction.
void database_remove_record(Handle h);
// An id that no record of the type has in any of the databases, never the
// same twice in a row for one type.
int32_t database_unique_id(ResType type, const std::vector<DatabaseFile*>& dbs);

}  // namespace tolvar
