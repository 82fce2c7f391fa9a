// Record database files for tests, written and read here from the published
// layout alone (nothing is shared with the code under test): a builder of
// whole files, with the offsets a test needs to damage one, and a reader
// that lists what a file holds.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/resource_writer.h"

namespace tolvar::test {

struct TestRecord {
    std::string type;  // four characters
    int32_t id = 0;
    std::string name;  // "" for none
    uint8_t attributes = 0;
    Bytes data;
    uint32_t time = 0;
    bool no_data = false;  // data offset -1, size -1
};

struct DatabaseOptions {
    std::string creator = "TOLV";
    std::string file_type = "TDB ";
    uint16_t map_attributes = 0;
    uint8_t version = 2;
    // The fifteen slot pairs at 136; (0xFFFFFFFF, 0) each when empty.
    std::vector<std::pair<uint32_t, uint32_t>> slots;
    uint32_t gap_before_map = 0;  // unused bytes between the data area and the map
};

// Where the parts of a built file lie (file offsets).
struct DatabaseLayout {
    uint32_t map = 0;
    uint32_t type_list = 0;  // map + 34
    uint32_t name_list = 0;
    std::vector<uint32_t> type_entries;  // one per type, in order
    std::vector<uint32_t> references;    // one per record, in the order given
    std::vector<uint32_t> data;          // one per record: its data's file offset (0 when none)
};

// Types in the order they first appear, their lists in that order one
// behind the other; records of a type in the order given; data and names in
// the order given.
Bytes build_database_file(const std::vector<TestRecord>& records, const DatabaseOptions& options = {},
                          DatabaseLayout* layout = nullptr);

struct ListedRecord {
    std::string type;
    int32_t id;
    std::string name;  // "" when none
    bool named;
    uint8_t attributes;
    int32_t data_offset;
    int32_t size;
    uint32_t time;
    Bytes data;  // empty without data
};

struct DatabaseContents {
    uint32_t map_offset, data_length, map_length;
    uint16_t map_attributes;
    uint32_t name_list_offset;
    std::string creator, file_type;
    Bytes header_block;  // bytes 128 to 255
    std::vector<std::string> types;          // every type entry, in order
    std::vector<uint32_t> list_offsets;      // from the start of the type list
    std::vector<ListedRecord> records;       // in type-list order
    Bytes name_list;
};

// Reads a file, checking everything it reads against the file's size;
// answers an empty string or what is wrong.
std::string read_database_file(const Bytes& file, DatabaseContents& out);
// What a file holds, in one line per record (type, id, name, attributes
// without the changed bit, data), for comparing two files' content.
std::string database_content(const Bytes& file);

}  // namespace tolvar::test
