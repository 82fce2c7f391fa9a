// The record database primitives, the global Compact-Databases? and the
// printer of record values.
//
// A database value holds the address of an open database (error 5 once it
// is closed); a record value the handle of a record's data, by which the
// record is found again (error 5 once released, removed, detached or
// closed: handle numbers are never given out twice). Three primitives turn
// their argument into another kind of pointer in its own box, so that every
// reference to it sees the change.
//
// The value records (numbers, strings, vectors, arrays) are named by type
// and id and written back at once.
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/errors.h"
#include "core/printer.h"
#include "core/registration.h"
#include "core/streams.h"
#include "core/symbols.h"
#include "core/vectors.h"
#include "core/strings.h"
#include "system/database_chain.h"
#include "system/database_records.h"
#include "system/databases.h"
#include "system/modules.h"
#include "system/pathnames.h"

namespace tolvar {

namespace {

constexpr int32_t MAX_VALUE_RECORD = 32767;

// ---------------------------------------------------------------------------
// Arguments.

DatabaseFile* database_argument(Value v) {
    if (tag_of(v) != T_POINTER) raise_error(ERR_TYPE, v);
    DatabaseFile* db = cell_data_pointer<DatabaseFile>(v);
    if (!database_is_open(db)) raise_database_error(DB_NO_RECORD, nil);
    return db;
}

Handle record_argument(Value v) {
    if (tag_of(v) != T_POINTER) raise_error(ERR_TYPE, v);
    return cell_data_word(v);
}

ResType type_argument(Value v) { return ostype_argument(v); }

// A name, counted; the empty string (or nil) is no name. A counted string
// holds 255 characters.
const uint8_t* name_argument(Value v) {
    static const uint8_t no_name[1] = {0};
    if (v == nil) return no_name;
    if (!is_string(v) || string_length(v) > 255) raise_error(ERR_TYPE, v);
    return string_to_pascal(v);
}

bool flag_argument(Value v) { return is_true_value(v); }

// An integer's low 8 bits; nil is 0.
uint8_t mode_argument(Value v) {
    if (v == nil) return 0;
    if (!is_fixnum(v)) raise_error(ERR_TYPE, v);
    return static_cast<uint8_t>(v & 0xFF);
}

Value database_value(DatabaseFile* db) { return make_pointer_value(db, PK_DATABASE); }
Value record_value(Handle h) { return h ? make_pointer_value(reinterpret_cast<void*>(h), PK_RECORD) : nil; }

// ---------------------------------------------------------------------------
// Files and databases.

Value p_create_database(Value pathname, Value creator, Value type) {
    database_check_idle();
    create_database_file(pathname, type_argument(creator), type_argument(type));
    return no_value;
}

Value p_create_database_in(Value pathname, Value creator, Value type) {
    database_check_idle();
    write_empty_database(pathname, type_argument(creator), type_argument(type));
    return no_value;
}

Value p_database_p(Value pathname) {
    database_check_idle();
    std::string path = pathname_to_os_path(pathname);
    return truth(is_database_file(path.c_str()));
}

Value p_open_database(Value pathname, Value mode) {
    database_check_idle();
    return database_value(open_database(pathname, mode_argument(mode)));
}

Value p_close_database(Value database, Value discard) {
    database_check_idle();
    database_close(database_argument(database), flag_argument(discard));
    cell_of(database)->word1 = 0;
    return no_value;
}

Value p_compact_database(Value database) {
    database_check_idle();
    database_compact(database_argument(database));
    return no_value;
}

Value p_database_read_only_p(Value database) {
    database_check_idle();
    return truth(!database_writable(database_argument(database)));
}

Value p_update_database(Value database) {
    database_check_idle();
    database_update(database_argument(database));
    return no_value;
}

Value p_home_database(Value record) {
    database_check_idle();
    return database_value(database_home(record_argument(record)));
}

// ---------------------------------------------------------------------------
// Counting and finding.

Value p_count_records(Value type, Value database) {
    database_check_idle();
    return long_to_value(database_count_records(type_argument(type), database_argument(database)));
}

Value p_count_record_types(Value database) {
    database_check_idle();
    return long_to_value(database_count_types(database_argument(database)));
}

Value p_get_indexed_type(Value index, Value database) {
    database_check_idle();
    ResType type = database_indexed_type(value_to_long(index), database_argument(database));
    return type ? ostype_to_value(type) : shared_empty_string;
}

Value p_get_indexed_record(Value type, Value index, Value database, Value no_load) {
    database_check_idle();
    ResType code = type_argument(type);
    int32_t i = value_to_long(index);
    return record_value(database_find_by_index(code, i, database_argument(database), flag_argument(no_load)));
}

Value p_get_record(Value type, Value id_or_name, Value database, Value no_load) {
    database_check_idle();
    ResType code = type_argument(type);
    DatabaseFile* db = database_argument(database);
    if (is_string(id_or_name))
        return record_value(database_find_by_name(code, name_argument(id_or_name), db, flag_argument(no_load)));
    return record_value(database_find_by_id(code, value_to_long(id_or_name), db, flag_argument(no_load)));
}

Value p_load_record(Value record) {
    database_check_idle();
    load_record_handle(record_argument(record));
    return no_value;
}

// ---------------------------------------------------------------------------
// Writing, releasing and ids.

Value p_write_record(Value record) {
    database_check_idle();
    database_write_one(record_argument(record));
    return no_value;
}

Value p_release_record(Value record) {
    database_check_idle();
    database_release_record(record_argument(record), true);
    return no_value;
}

Value p_detach_record(Value record) {
    database_check_idle();
    database_release_record(record_argument(record), false);
    set_pointer_kind(record, PK_HANDLE);
    return no_value;
}

Value p_unique_record_id(Value type, Value* databases) {
    database_check_idle();
    ResType code = type_argument(type);
    std::vector<DatabaseFile*> dbs;
    for (const Value* d = databases; *d != end_marker; ++d) {
        if (*d != nil) dbs.push_back(database_argument(*d));
    }
    return long_to_value(database_unique_id(code, dbs));
}

// ---------------------------------------------------------------------------
// Record information.

Value p_get_record_id(Value record) {
    database_check_idle();
    return long_to_value(database_record_info(record_argument(record)).id);
}

Value p_get_record_name(Value record) {
    database_check_idle();
    RecordInfo info = database_record_info(record_argument(record));
    if (info.name[0] == 0) return shared_empty_string;
    return make_string_from_bytes(reinterpret_cast<const char*>(info.name + 1), info.name[0]);
}

Value p_get_record_size(Value record) {
    database_check_idle();
    return long_to_value(database_record_size(record_argument(record)));
}

Value p_get_record_time(Value record) {
    database_check_idle();
    return ulong_to_value(database_record_time(record_argument(record)));
}

Value p_get_record_attributes(Value record) {
    database_check_idle();
    return make_fixnum(database_record_attributes(record_argument(record)));
}

Value p_set_record_info(Value record, Value id, Value name) {
    database_check_idle();
    Handle h = record_argument(record);
    int32_t n = value_to_long(id);
    database_set_record_info(h, n, name_argument(name));
    return no_value;
}

Value p_set_record_attributes(Value record, Value attributes) {
    database_check_idle();
    database_set_attributes(record_argument(record), static_cast<uint8_t>(attributes & 0xFF));
    return no_value;
}

Value p_changed_record(Value record) {
    database_check_idle();
    database_mark_changed(record_argument(record));
    return no_value;
}

Value p_add_record(Value handle, Value type, Value id, Value name, Value database) {
    database_check_idle();
    Handle h = record_argument(handle);
    ResType code = type_argument(type);
    int32_t n = value_to_long(id);
    const uint8_t* counted = name_argument(name);
    database_add_record(h, code, n, counted, database_argument(database));
    set_pointer_kind(handle, PK_RECORD);
    return no_value;
}

Value p_remove_record(Value record) {
    database_check_idle();
    database_remove_record(record_argument(record));
    set_pointer_kind(record, PK_HANDLE);
    return no_value;
}

// ---------------------------------------------------------------------------
// Value records.

// Reads the record of that type and id (error 2 with the id when there is
// none): read(bytes, size) makes the value from its data, locked meanwhile
// (bytes is null for a record of size 0). Afterwards the data may be
// purged, unless it is still to be written.
template <typename Read>
Value read_value_record(Value type, Value id, Value database, Read read) {
    database_check_idle();
    ResType code = type_argument(type);
    int32_t n = value_to_long(id);
    Handle h = database_find_by_id(code, n, database_argument(database), false);
    if (h == 0) raise_error(ERR_TYPE, id);
    uint32_t size = static_cast<uint32_t>(GetHandleSize(h));
    Value v;
    if (size == 0) {
        v = read(nullptr, 0u);
    } else {
        HandleLock lock(h);
        v = read(lock.bytes(), size);
    }
    FoundRecord found;
    if (database_lookup_handle(h, &found) && !(found.db->map.reference(found.place).attributes & dbf::REC_CHANGED))
        HPurge(h);
    return v;
}

// A word read back from a record: an immediate value, or a symbol of this
// run's symbol table; any other word named a cell or a symbol of the run
// that wrote it, and reads as nil.
Value stored_word(const uint8_t* at) {
    Value v;
    std::memcpy(&v, at, 4);
    switch (tag_of(v)) {
    case T_INTEGER:
    case T_ADDRESS: return v;
    case T_SYMBOL: {
        uint32_t offset = payload_of(v);
        if (offset % sizeof(SymbolRecord) == 0 && offset / sizeof(SymbolRecord) < symbol_table_size &&
            symbol_record(v)->name != 0)
            return v;
        return nil;
    }
    default: return v == nil || v == no_value || v == end_marker || v == no_current_object ? v : nil;
    }
}

// A number record: 2 or 4 bytes, big-endian.
Value p_get_record_number(Value type, Value id, Value database) {
    return read_value_record(type, id, database, [&](const uint8_t* b, uint32_t size) {
        if (size != 2 && size != 4) raise_error(ERR_TYPE, id);
        return long_to_value(size == 2 ? static_cast<int16_t>(read_be16(b)) : static_cast<int32_t>(read_be32(b)));
    });
}

// A string record: the characters up to the first zero byte, or all.
Value p_get_record_string(Value type, Value id, Value database) {
    return read_value_record(type, id, database, [](const uint8_t* b, uint32_t size) {
        const void* zero = size ? std::memchr(b, 0, size) : nullptr;
        uint32_t length = zero ? static_cast<uint32_t>(static_cast<const uint8_t*>(zero) - b) : size;
        return length ? make_string_from_bytes(reinterpret_cast<const char*>(b), length) : shared_empty_string;
    });
}

// A vector record: a count n (16 bits, native order) in 0..16,383, then n
// words, 4n + 2 bytes in all.
Value p_get_record_vector(Value type, Value id, Value database) {
    return read_value_record(type, id, database, [&](const uint8_t* b, uint32_t size) {
        int16_t n = 0;
        if (size >= 2) std::memcpy(&n, b, 2);
        if (size < 2 || n < 0 || n > MAX_VECTOR_ELEMENTS || size != 4u * n + 2) raise_error(ERR_TYPE, id);
        Value v = make_vector(n, nil);
        for (int32_t i = 0; i < n; ++i) set_vector_element(v, i, stored_word(b + 2 + 4 * i));
        return v;
    });
}

// An array record: a count n (the product of the dimensions, none of them 0)
// in 0..16,383, a rank r, r dimensions (16 bits each, native order), then n
// words: 4n + 2r + 4 bytes.
Value p_get_record_array(Value type, Value id, Value database) {
    return read_value_record(type, id, database, [&](const uint8_t* b, uint32_t size) {
        uint16_t n = 0;
        int16_t rank = -1;
        if (size >= 4) {
            std::memcpy(&n, b, 2);
            std::memcpy(&rank, b + 2, 2);
        }
        if (rank < 0 || n > MAX_VECTOR_ELEMENTS || int64_t(size) != 4 * int64_t(n) + 2 * int64_t(rank) + 4)
            raise_error(ERR_TYPE, id);
        int64_t product = 1;
        for (int32_t k = 0; k < rank; ++k) {
            uint16_t d;
            std::memcpy(&d, b + 4 + 2 * k, 2);
            if (d == 0) raise_error(ERR_TYPE, id);
            product = std::min<int64_t>(product * d, MAX_VECTOR_ELEMENTS + 1);
        }
        if (product != n) raise_error(ERR_TYPE, id);
        ensure_heap_space(size);
        uint8_t* body = heap_top;
        std::memcpy(body, b, size);
        uint8_t* words = body + 4 + 2 * rank;
        for (uint32_t i = 0; i < n; ++i) {
            Value w = stored_word(words + 4 * i);
            std::memcpy(words + 4 * i, &w, 4);
        }
        return alloc_indirect(size, T_ARRAY, H_ARRAY);
    });
}

// Puts the bytes in the record of that type and id (made when absent),
// writes the database back, and releases the record's data.
void put_value_record(const std::vector<uint8_t>& bytes, Value type, Value id, Value database) {
    database_check_idle();
    ResType code = type_argument(type);
    int32_t n = value_to_long(id);
    DatabaseFile* db = database_argument(database);
    if (!database_writable(db)) raise_database_error(DB_READ_ONLY, nil);
    uint32_t size = static_cast<uint32_t>(bytes.size());
    Handle h = database_find_by_id(code, n, db, false);
    if (h != 0) {
        if (SetHandleSize(h, size) != 0) raise_database_error(DB_NO_MEMORY, nil);
        database_mark_changed(h);
    } else {
        h = NewHandle(size);
        if (h == 0) raise_database_error(DB_NO_MEMORY, nil);
        try {
            database_add_record(h, code, n, nullptr, db);
        } catch (...) {
            DisposeHandle(h);
            throw;
        }
    }
    if (size > 0) {
        HandleLock lock(h);
        std::memcpy(lock.bytes(), bytes.data(), size);
    }
    database_update(db);
    database_release_record(h, true);
}

// Error 2 with the size.
void check_value_record_size(int64_t size) {
    if (size > MAX_VALUE_RECORD) raise_error(ERR_TYPE, long_to_value(static_cast<int32_t>(std::min<int64_t>(size, INT32_MAX))));
}

Value p_put_record_number(Value number, Value type, Value id, Value database) {
    int32_t n = value_to_long(number);
    std::vector<uint8_t> bytes(n >= INT16_MIN && n <= INT16_MAX ? 2 : 4);
    if (bytes.size() == 2) write_be16(bytes.data(), static_cast<uint16_t>(n));
    else write_be32(bytes.data(), static_cast<uint32_t>(n));
    put_value_record(bytes, type, id, database);
    return no_value;
}

Value p_put_record_string(Value string, Value type, Value id, Value database) {
    if (!is_string(string)) raise_error(ERR_TYPE, string);
    uint32_t length = string_length(string);
    check_value_record_size(int64_t(length) + 1);
    const uint8_t* chars = cell_data_bytes(string);
    std::vector<uint8_t> bytes(chars, chars + length + 1);
    put_value_record(bytes, type, id, database);
    return no_value;
}

// Vector and array records: the body as it lies in the heap.
Value put_body_record(Value boxed, int64_t size, Value type, Value id, Value database) {
    check_value_record_size(size);
    const uint8_t* body = cell_data_bytes(boxed);
    std::vector<uint8_t> bytes(body, body + size);
    put_value_record(bytes, type, id, database);
    return no_value;
}

Value p_put_record_vector(Value vector, Value type, Value id, Value database) {
    if (!is_vector(vector)) raise_error(ERR_TYPE, vector);
    return put_body_record(vector, 4 * int64_t(vector_length(vector)) + 2, type, id, database);
}

Value p_put_record_array(Value array, Value type, Value id, Value database) {
    if (!is_array(array)) raise_error(ERR_TYPE, array);
    int64_t rank = static_cast<uint16_t>(array_rank(array));
    return put_body_record(array, 4 * int64_t(array_count(array)) + 2 * rank + 4, type, id, database);
}

// ---------------------------------------------------------------------------
// The printer of record values.

void print_record(Value pointer, const char* kind_name) {
    Handle h = cell_data_word(pointer);
    FoundRecord found;
    if (!database_lookup_handle(h, &found)) {
        print_formatted("<%s disposed>", kind_name);
        return;
    }
    const DatabaseMap& map = found.db->map;
    const RecordReference& r = map.reference(found.place);
    char code[5];
    ResType type = map.entry(found.place.type).type;
    std::memcpy(code, &type, 4);
    code[4] = 0;
    print_formatted("<%s %s %ld \"", kind_name, code, static_cast<long>(r.id));
    if (const uint8_t* name = map.name(r)) {
        for (uint32_t i = 1; i <= name[0]; ++i) output_char(name[i]);
    }
    int32_t size = GetHandleSize(h);
    print_formatted("\" %lx of size %d>", static_cast<unsigned long>(h), static_cast<int>(size != 0 ? size : r.size));
}

}  // namespace

void database_module_init() {
    sym_compact_databases = define_global("Compact-Databases?", t_object);
    pointer_printers[PK_RECORD] = print_record;
    register_subr3("create-database-subr", p_create_database);
    register_subr3("create-database-in-subr", p_create_database_in);
    register_subr1("database?", p_database_p);
    register_subr2("tolvar-open-database", p_open_database);
    register_subr2("tolvar-close-database", p_close_database);
    register_subr1("compact-database", p_compact_database);
    register_subr1("database-read-only?", p_database_read_only_p);
    register_subr1("update-database", p_update_database);
    register_subr1("home-database", p_home_database);
    register_subr2("count-records", p_count_records);
    register_subr1("count-record-types", p_count_record_types);
    register_subr2("get-indexed-type", p_get_indexed_type);
    register_subr4("get-indexed-record", p_get_indexed_record);
    register_subr4("get-record", p_get_record);
    register_subr1("load-record", p_load_record);
    register_subr1("write-record", p_write_record);
    register_subr1("release-record", p_release_record);
    register_subr1("detach-record", p_detach_record);
    register_subr_rest1("unique-record-id", p_unique_record_id);
    register_subr1("get-record-id", p_get_record_id);
    register_subr1("get-record-name", p_get_record_name);
    register_subr1("get-record-size", p_get_record_size);
    register_subr1("get-record-time", p_get_record_time);
    register_subr1("get-record-attributes", p_get_record_attributes);
    register_subr3("set-record-info", p_set_record_info);
    register_subr2("set-record-attributes", p_set_record_attributes);
    register_subr1("changed-record", p_changed_record);
    register_subr5("add-record", p_add_record);
    register_subr1("remove-record", p_remove_record);
    register_subr3("get-record-number", p_get_record_number);
    register_subr4("put-record-number", p_put_record_number);
    register_subr3("get-record-string", p_get_record_string);
    register_subr4("put-record-string", p_put_record_string);
    register_subr3("get-record-vector", p_get_record_vector);
    register_subr4("put-record-vector", p_put_record_vector);
    register_subr3("get-record-array", p_get_record_array);
    register_subr4("put-record-array", p_put_record_array);
}

}  // namespace tolvar
