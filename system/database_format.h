// The record database file layout, big-endian throughout: a 256-byte header
// block (the 16-byte header, creator, file type, the format version at 128
// and fifteen slot pairs), the data area of bare record bytes from 256, and
// the map, which ends the file. Four-character codes are stored in reading
// order and held in memory order, never swapped.
#pragma once

#include <cstdint>
#include <vector>

#include "system/database_map.h"

namespace tolvar {

namespace dbf {

constexpr uint32_t DATA_AREA = 256;  // file offset of the data area
constexpr uint32_t HEADER_SIZE = 16;
constexpr uint32_t FILE_CREATOR = 16;
constexpr uint32_t FILE_TYPE = 20;
constexpr uint32_t VERSION_BYTE = 128;
constexpr uint8_t VERSION = 2;
constexpr uint32_t SLOT_PAIRS = 136;
constexpr uint32_t EMPTY_FILE_SIZE = 294;

// The map, from its start.
constexpr uint32_t MAP_NEXT_LINK = 16;
constexpr uint32_t MAP_DATABASE_LINK = 20;
constexpr uint32_t MAP_ATTRIBUTES = 24;
constexpr uint32_t MAP_TYPE_LIST_OFFSET = 26;
constexpr uint32_t MAP_NAME_LIST_OFFSET = 30;
constexpr uint32_t TYPE_LIST = 34;        // the type list always starts here
constexpr uint32_t EMPTY_MAP_LENGTH = 38;  // up to an empty type list
constexpr uint32_t TYPE_ENTRY_SIZE = 12;   // type, count - 1, reference-list offset
constexpr uint32_t REFERENCE_SIZE = 26;

}  // namespace dbf

// The recognition test of the 16 header words against the file's size, in
// 64 bits: data offset 256, areas that do not overlap and end the file.
bool database_header_fits(const DatabaseHeader& header, uint64_t file_size);

// The 294 bytes of an empty database with the creator and the file type.
std::vector<uint8_t> empty_database_bytes(ResType creator, ResType type);

// Reads a map (header.map_length bytes, after its copy of the header was
// found equal to the header) into out, with every record's data handle 0.
// Every count, offset and size is checked first: the type list, the
// reference lists inside the map and apart from one another, names inside
// the name list, data inside the data area; false when one fails. Lists that
// are not in the order of their type entries are laid out again in that
// order (the map is the same; only where its lists lie changes).
bool read_database_map(const uint8_t* map, const DatabaseHeader& header, const uint8_t block[128], MapImage& out);

// The map's bytes as they go into the file: big-endian, both links 0; the
// bytes between the reference lists 0.
std::vector<uint8_t> database_map_bytes(const MapImage& map);

}  // namespace tolvar
