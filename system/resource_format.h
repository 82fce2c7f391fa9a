// The resource file layout (a Macintosh resource fork as an ordinary file),
// big-endian throughout: a 16-byte header, a reserved area up to byte 256,
// the data area of records (a 4-byte length, then the bytes), and the map,
// which ends the file.
#pragma once

#include <cstdint>

namespace tolvar {

// A four-character code in memory order: the four bytes as they stand in
// the file, never byte-swapped.
using ResType = uint32_t;

namespace rsrc {

constexpr uint32_t DATA_AREA = 256;        // file offset of the data area
constexpr uint32_t HEADER_SIZE = 16;
constexpr uint32_t FILE_NAME_LENGTH = 48;  // reserved area: name length byte
constexpr uint32_t FILE_NAME = 49;         // then up to 32 bytes of name
constexpr uint32_t FILE_NAME_MAX = 32;
constexpr uint32_t FILE_TYPE = 82;
constexpr uint32_t FILE_CREATOR = 86;
constexpr uint32_t FORMAT_BYTE = 128;      // 0 in a resource file
constexpr uint32_t EMPTY_FILE_SIZE = 286;

// Map layout, from the start of the map.
constexpr uint32_t MAP_LINK = 16;
constexpr uint32_t MAP_REFNUM = 20;
constexpr uint32_t MAP_ATTRIBUTES = 22;
constexpr uint32_t MAP_TYPE_LIST_OFFSET = 24;
constexpr uint32_t MAP_NAME_LIST_OFFSET = 26;
constexpr uint32_t TYPE_LIST = 28;         // the type list always starts here
constexpr uint32_t MIN_MAP_LENGTH = 30;    // header, fields and an empty type list
constexpr uint32_t TYPE_ENTRY_SIZE = 8;    // type, count - 1, reference-list offset
constexpr uint32_t REFERENCE_SIZE = 12;    // id, name offset, attributes, data offset, handle

// Map attributes.
constexpr uint16_t MAP_READ_ONLY = 0x0080;
constexpr uint16_t MAP_COMPACT = 0x0040;
constexpr uint16_t MAP_CHANGED = 0x0020;

// Resource attributes.
constexpr uint8_t RES_CHANGED = 0x02;
constexpr uint8_t RES_PRELOAD = 0x04;
constexpr uint8_t RES_PROTECTED = 0x08;
constexpr uint8_t RES_PURGEABLE = 0x20;

constexpr uint32_t NO_DATA = 0xFFFFFF;  // data offset of a resource never written
constexpr uint16_t NO_NAME = 0xFFFF;

// Limits of the stored fields.
constexpr uint32_t MAX_DATA_OFFSET = 0xFFFFFE;     // a record starts at or below this
constexpr uint32_t MAX_NAME_LIST_OFFSET = 0xFFFF;  // type and reference lists end here
constexpr uint32_t MAX_NAME_LIST_LENGTH = 0xFFFF;
constexpr uint32_t MAX_ENTRIES = 32768;            // types, and references of one type
constexpr uint32_t MAX_FILE_SIZE = 0x7FFFFFFF;     // lengths are signed 32-bit

}  // namespace rsrc

struct ResourceFileHeader {
    uint32_t data_offset;
    uint32_t map_offset;
    uint32_t data_length;
    uint32_t map_length;
};

ResourceFileHeader read_resource_header(const uint8_t* bytes);
void write_resource_header(uint8_t* bytes, const ResourceFileHeader& header);

// The test of the first 256 bytes: answers 0, or -37 for a file that is no
// resource file or whose areas do not fit its size.
int16_t check_resource_header(const uint8_t* first_256, uint32_t file_size);

// Checks that a map read from a file (map_length bytes) is whole: its header
// copy (-36 when it differs from the header; an all-zero copy, as Macintosh
// tools leave it, is filled in from the header), and that every count,
// offset and name lies inside the map, the reference lists inside their
// area without overlapping, every data offset inside the data area
// (-199). Record lengths lie in the data area, not the map: see
// check_data_records.
int16_t validate_resource_map(uint8_t* map, const ResourceFileHeader& header);

// One data record as the map names it: its start (data offset) and its
// stored length. check_data_records sorts them and answers -199 when one
// runs past the data area or two overlap.
struct DataRecord {
    uint32_t offset;
    uint32_t length;
};
int16_t check_data_records(DataRecord* records, uint32_t count, uint32_t data_length);

// The 286 bytes of an empty resource file: the file name (after the last
// backslash of the path, at most 32 bytes), the type and the creator in the
// reserved area.
void build_empty_resource_file(uint8_t* out, const char* path, ResType type, ResType creator);

}  // namespace tolvar
