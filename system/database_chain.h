// Inside the record databases: the chain of open databases, the one open
// OS file, loading record data and writing databases back. Other code uses
// databases.h.
//
// Every write to a database's file is all or nothing, also when the program
// dies in the middle of it: the writes are gathered and made as one, under
// the file's rollback journal (FileRewrite), or, for compaction, made into
// a new file beside the old (its path followed by "-compacting") put in
// place of the old when whole; after a failure the file holds its old
// content, the map in memory is unchanged and its changes still marked, so
// that a later write can succeed. Opening a database undoes what a dead
// program left half made.
#pragma once

#include <cstdint>
#include <string>

#include "core/value.h"
#include "system/database_map.h"
#include "system/file_layer.h"

namespace tolvar {

// The database errors (category 1011).
enum DatabaseErrorCode : int32_t {
    DB_BAD_FILE = 1,      // a file that fails the checks made when it is opened
    DB_NO_MEMORY = 2,     // for the map, a record's data, or growing the map
    DB_READ_FAILED = 3,   // the header block or a record's data read short; the file not opened again
    DB_NO_RECORD = 5,     // no open database holds the record; an index past the last record
    DB_FILE_EXISTS = 6,   // creating: the file exists; making an empty database: it does not
    DB_BAD_HANDLE = 7,    // adding: no live handle, or one a database holds already
    DB_PROTECTED = 8,     // removing a protected record
    DB_READ_ONLY = 9,     // changing a database that cannot be written
};

struct DatabaseFile {
    OsFile* file = nullptr;  // none while another database holds the one open OS file
    DatabaseMap map;
    uint8_t mode = 0;        // 0 read-only; 1 read and write, else read; other read and write
    std::string path;        // the full native path of the file it was opened by
    uint32_t opens = 1;      // opened so many times, not yet closed as often
    DatabaseFile* next = nullptr;  // the database opened before it
};

extern DatabaseFile* database_chain;  // the newest open database, or none
extern Value sym_compact_databases;   // Compact-Databases?, once the module defined it

// Whether the address is that of an open database.
bool database_is_open(const DatabaseFile* db);
// Whether it may be written: opened for writing, and its map not read-only.
bool database_writable(const DatabaseFile* db);

// Error 38 with the path of the database being compacted while compaction
// waits on its alert (the alert runs a modal loop, from which language code
// may call in). Every database primitive calls it first.
void database_check_idle();

// The holder of the one open OS file: the database's file, opened again by
// its path when another database held it (error 3 when it cannot be).
OsFile* database_open_os_file(DatabaseFile* db);
OsFile* database_try_open_os_file(DatabaseFile* db);  // none instead of the error
void database_close_os_file();

// Error 6 when the path names an existing file; creates the file, then as
// write_empty_database.
void create_database_file(Value pathname, ResType creator, ResType type);
// Error 6 when the path names no existing file; else the file becomes the
// 294-byte empty database, all or nothing.
void write_empty_database(Value pathname, ResType creator, ResType type);

// Opens a database (mode as in DatabaseFile), or answers the open one that
// the path names under any spelling, counting the open (error 9 when it is
// read-only and the mode asks for writing). A file that fails the checks
// raises error 1, 2 or 3 and leaves nothing open or made.
DatabaseFile* open_database(Value pathname, uint8_t mode);
// Writes it back unless discard, then counts the close; the last frees it.
// A failed write-back raises and leaves it open.
void database_close(DatabaseFile* db, bool discard);
// Writes a changed, writable database back: compacted when its live bytes
// fall below 70% of its data length and Compact-Databases? is not nil (a
// compaction that cannot be made gives way to a plain write-back).
void database_update(DatabaseFile* db);
// Error 9 for a database that cannot be written.
void database_compact(DatabaseFile* db);
// Writes one changed record's data; a record that has to move is followed
// by the map, so that the file stays whole.
void database_write_record(DatabaseFile* db, RecordPlace p);

// The record's data handle, made when it has none; unless no_load, its
// data read when the handle is empty (error 2 or 3 on failure).
Handle database_load_record(DatabaseFile* db, RecordPlace p, bool no_load);

// Compacts the data area into a new file put in place of the old, copying
// the unchanged records' data from the old file a piece at a time and
// writing the changed ones from their handles; then the map. When it cannot
// be made and fall_back is set it answers false and raises nothing (the
// caller writes back as usual); otherwise it raises.
bool compact_database_file(DatabaseFile* db, bool fall_back);

// The new file of a compaction of the database at the full path, and its
// removal (when a compaction did not finish).
std::string compaction_file_path(const std::string& path);
void remove_unfinished_compaction(const std::string& path);

// While compaction waits on its alert: the database and its path.
extern DatabaseFile* alert_database;
extern std::string alert_database_path;
extern bool alert_database_discarded;  // closed by a quit from the alert

}  // namespace tolvar
