#include "system/resource_format.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/value.h"
#include "system/mac_errors.h"

namespace tolvar {

using namespace rsrc;

ResourceFileHeader read_resource_header(const uint8_t* bytes) {
    return {read_be32(bytes), read_be32(bytes + 4), read_be32(bytes + 8), read_be32(bytes + 12)};
}

void write_resource_header(uint8_t* bytes, const ResourceFileHeader& header) {
    write_be32(bytes, header.data_offset);
    write_be32(bytes + 4, header.map_offset);
    write_be32(bytes + 8, header.data_length);
    write_be32(bytes + 12, header.map_length);
}

int16_t check_resource_header(const uint8_t* first_256, uint32_t file_size) {
    if (first_256[FORMAT_BYTE] != 0) return bdNamErr;
    ResourceFileHeader h = read_resource_header(first_256);
    if (h.data_offset != DATA_AREA || h.map_offset < DATA_AREA) return bdNamErr;
    if (static_cast<int32_t>(h.data_length) < 0 || static_cast<int32_t>(h.map_length) < 0) return bdNamErr;
    if (uint64_t(h.data_offset) + h.data_length > h.map_offset) return bdNamErr;
    if (uint64_t(h.map_offset) + h.map_length != file_size) return bdNamErr;
    return noErr;
}

namespace {

struct Span {
    uint32_t start;
    uint32_t end;
};

bool spans_overlap(std::vector<Span>& spans) {
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.start < b.start; });
    for (size_t i = 1; i < spans.size(); ++i) {
        if (spans[i].start < spans[i - 1].end) return true;
    }
    return false;
}

// The references of one type: names inside the name list, data offsets
// with room for a record length inside the data area.
bool references_sound(const uint8_t* map, uint32_t first, uint32_t count, uint32_t names, uint32_t map_length,
                      uint32_t data_length) {
    for (uint32_t r = 0; r < count; ++r) {
        const uint8_t* ref = map + first + r * REFERENCE_SIZE;
        uint16_t name = read_be16(ref + 2);
        if (name != NO_NAME) {
            uint32_t at = names + name;
            if (at >= map_length || at + 1u + map[at] > map_length) return false;
        }
        uint32_t data = read_be32(ref + 4) & 0xFFFFFF;
        if (data != NO_DATA && uint64_t(data) + 4 > data_length) return false;
    }
    return true;
}

}  // namespace

int16_t validate_resource_map(uint8_t* map, const ResourceFileHeader& header) {
    uint32_t length = header.map_length;
    if (length < MIN_MAP_LENGTH) return mapReadErr;

    uint8_t expected[HEADER_SIZE];
    write_resource_header(expected, header);
    static const uint8_t blank[HEADER_SIZE] = {};
    if (std::memcmp(map, blank, HEADER_SIZE) == 0) std::memcpy(map, expected, HEADER_SIZE);
    else if (std::memcmp(map, expected, HEADER_SIZE) != 0) return ioErr;

    if (read_be16(map + MAP_TYPE_LIST_OFFSET) != TYPE_LIST) return mapReadErr;
    uint32_t names = read_be16(map + MAP_NAME_LIST_OFFSET);
    if (names < MIN_MAP_LENGTH || names > length) return mapReadErr;
    int32_t types = static_cast<int16_t>(read_be16(map + TYPE_LIST)) + 1;
    if (types < 0) return mapReadErr;
    uint32_t lists_start = TYPE_LIST + 2 + TYPE_ENTRY_SIZE * static_cast<uint32_t>(types);
    if (lists_start > names) return mapReadErr;

    std::vector<Span> lists;
    for (int32_t t = 0; t < types; ++t) {
        const uint8_t* entry = map + TYPE_LIST + 2 + TYPE_ENTRY_SIZE * static_cast<uint32_t>(t);
        int32_t count = static_cast<int16_t>(read_be16(entry + 4)) + 1;
        if (count < 0) return mapReadErr;
        uint32_t start = TYPE_LIST + read_be16(entry + 6);
        uint32_t end = start + REFERENCE_SIZE * static_cast<uint32_t>(count);
        if (start < lists_start || end > names) return mapReadErr;
        if (!references_sound(map, start, static_cast<uint32_t>(count), names, length, header.data_length))
            return mapReadErr;
        if (count > 0) lists.push_back({start, end});
    }
    if (spans_overlap(lists)) return mapReadErr;
    return noErr;
}

int16_t check_data_records(DataRecord* records, uint32_t count, uint32_t data_length) {
    std::vector<Span> spans;
    spans.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint64_t end = uint64_t(records[i].offset) + 4 + records[i].length;
        if (end > data_length) return mapReadErr;
        spans.push_back({records[i].offset, static_cast<uint32_t>(end)});
    }
    return spans_overlap(spans) ? mapReadErr : noErr;
}

void build_empty_resource_file(uint8_t* out, const char* path, ResType type, ResType creator) {
    std::memset(out, 0, EMPTY_FILE_SIZE);
    ResourceFileHeader header{DATA_AREA, DATA_AREA, 0, MIN_MAP_LENGTH};
    write_resource_header(out, header);
    const char* slash = std::strrchr(path, '\\');
    const char* name = slash ? slash + 1 : path;
    size_t n = std::min<size_t>(std::strlen(name), FILE_NAME_MAX);
    out[FILE_NAME_LENGTH] = static_cast<uint8_t>(n);
    std::memcpy(out + FILE_NAME, name, n);
    std::memcpy(out + FILE_TYPE, &type, 4);
    std::memcpy(out + FILE_CREATOR, &creator, 4);
    uint8_t* map = out + DATA_AREA;
    write_resource_header(map, header);
    write_be16(map + MAP_TYPE_LIST_OFFSET, TYPE_LIST);
    write_be16(map + MAP_NAME_LIST_OFFSET, MIN_MAP_LENGTH);
    write_be16(map + TYPE_LIST, 0xFFFF);
}

}  // namespace tolvar
