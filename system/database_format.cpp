#include "system/database_format.h"

#include <algorithm>
#include <cstring>

#include "core/value.h"

namespace tolvar {

using namespace dbf;

bool database_header_fits(const DatabaseHeader& h, uint64_t file_size) {
    int64_t data_offset = static_cast<int32_t>(h.data_offset);
    int64_t map_offset = static_cast<int32_t>(h.map_offset);
    int64_t data_length = static_cast<int32_t>(h.data_length);
    int64_t map_length = static_cast<int32_t>(h.map_length);
    return data_offset == DATA_AREA && map_offset >= DATA_AREA && data_length >= 0 && map_length >= 0 &&
           data_offset + data_length <= map_offset && static_cast<uint64_t>(map_offset + map_length) == file_size;
}

std::vector<uint8_t> empty_database_bytes(ResType creator, ResType type) {
    std::vector<uint8_t> b(EMPTY_FILE_SIZE, 0);
    DatabaseHeader header{DATA_AREA, DATA_AREA, 0, EMPTY_MAP_LENGTH};
    write_resource_header(b.data(), header);
    std::memcpy(b.data() + FILE_CREATOR, &creator, 4);
    std::memcpy(b.data() + FILE_TYPE, &type, 4);
    b[VERSION_BYTE] = VERSION;
    for (uint32_t pair = 0; pair < 15; ++pair) write_be32(b.data() + SLOT_PAIRS + 8 * pair, 0xFFFFFFFF);
    uint8_t* map = b.data() + DATA_AREA;
    write_resource_header(map, header);
    write_be32(map + MAP_TYPE_LIST_OFFSET, TYPE_LIST);
    write_be32(map + MAP_NAME_LIST_OFFSET, EMPTY_MAP_LENGTH);
    write_be32(map + TYPE_LIST, 0xFFFFFFFF);
    return b;
}

namespace {

struct StoredList {
    uint32_t entry;
    uint64_t offset;  // from the start of the type list
    uint64_t count;
};

// Lists in the order of their entries, none running into the next, as the
// writer keeps them.
bool lists_in_entry_order(const std::vector<StoredList>& lists) {
    for (size_t k = 1; k < lists.size(); ++k) {
        if (lists[k - 1].offset + REFERENCE_SIZE * lists[k - 1].count > lists[k].offset) return false;
    }
    return true;
}

bool lists_apart(std::vector<StoredList> lists) {
    std::erase_if(lists, [](const StoredList& l) { return l.count == 0; });
    std::sort(lists.begin(), lists.end(), [](const StoredList& a, const StoredList& b) { return a.offset < b.offset; });
    return lists_in_entry_order(lists);
}

}  // namespace

bool read_database_map(const uint8_t* m, const DatabaseHeader& header, const uint8_t block[128], MapImage& out) {
    const uint64_t map_length = header.map_length;
    if (map_length < EMPTY_MAP_LENGTH) return false;
    if (read_be32(m + MAP_TYPE_LIST_OFFSET) != TYPE_LIST) return false;
    const uint64_t name_list = read_be32(m + MAP_NAME_LIST_OFFSET);
    if (name_list > map_length) return false;
    int32_t types_minus_one = static_cast<int32_t>(read_be32(m + TYPE_LIST));
    if (types_minus_one < -1) return false;
    const uint64_t type_count = static_cast<uint64_t>(int64_t(types_minus_one) + 1);
    const uint64_t entries_end = 4 + TYPE_ENTRY_SIZE * type_count;  // from the start of the type list
    if (TYPE_LIST + entries_end > name_list) return false;

    std::vector<StoredList> lists;
    lists.reserve(type_count);
    for (uint32_t k = 0; k < type_count; ++k) {
        const uint8_t* e = m + TYPE_LIST + 4 + TYPE_ENTRY_SIZE * k;
        int32_t minus_one = static_cast<int32_t>(read_be32(e + 4));
        if (minus_one < -1) return false;
        StoredList list{k, read_be32(e + 8), static_cast<uint64_t>(int64_t(minus_one) + 1)};
        if (list.offset < entries_end || TYPE_LIST + list.offset + REFERENCE_SIZE * list.count > name_list) return false;
        lists.push_back(list);
    }
    bool in_order = lists_in_entry_order(lists);
    if (!in_order && !lists_apart(lists)) return false;

    const uint64_t names_length = map_length - name_list;
    out.header = header;
    std::memcpy(out.header_block, block, 128);
    out.attributes = read_be16(m + MAP_ATTRIBUTES);
    out.name_list_offset = static_cast<uint32_t>(name_list);
    out.names.assign(m + name_list, m + map_length);
    out.types.clear();
    out.types.resize(type_count);
    uint64_t laid_out = entries_end;
    for (uint32_t k = 0; k < type_count; ++k) {
        const StoredList& list = lists[k];
        RecordTypeEntry& entry = out.types[k];
        std::memcpy(&entry.type, m + TYPE_LIST + 4 + TYPE_ENTRY_SIZE * k, 4);
        entry.list_offset = static_cast<uint32_t>(in_order ? list.offset : laid_out);
        laid_out += REFERENCE_SIZE * list.count;
        entry.references.resize(list.count);
        for (uint32_t i = 0; i < list.count; ++i) {
            const uint8_t* r = m + TYPE_LIST + list.offset + REFERENCE_SIZE * i;
            RecordReference& ref = entry.references[i];
            ref.id = static_cast<int32_t>(read_be32(r));
            ref.name_offset = read_be32(r + 4);
            ref.attributes = r[8];
            ref.reserved = r[9];
            ref.data_offset = static_cast<int32_t>(read_be32(r + 10));
            ref.size = static_cast<int32_t>(read_be32(r + 14));
            ref.time = read_be32(r + 18);
            ref.handle = 0;
            if (ref.name_offset != NO_NAME) {
                if (ref.name_offset >= names_length) return false;
                if (ref.name_offset + 1u + uint64_t(out.names[ref.name_offset]) > names_length) return false;
            }
            if (ref.data_offset != NO_DATA) {
                if (ref.data_offset < 0 || ref.size < 0) return false;
                if (uint64_t(ref.data_offset) + uint64_t(ref.size) > header.data_length) return false;
            }
        }
    }
    return true;
}

std::vector<uint8_t> database_map_bytes(const MapImage& map) {
    const uint32_t length = map.header.map_length;
    std::vector<uint8_t> b(length, 0);
    uint8_t* m = b.data();
    const uint32_t types = static_cast<uint32_t>(map.types.size());
    if (length != map.name_list_offset + map.names.size() || TYPE_LIST + 4 + uint64_t(TYPE_ENTRY_SIZE) * types > length)
        return {};
    write_resource_header(m, map.header);
    write_be16(m + MAP_ATTRIBUTES, map.attributes);
    write_be32(m + MAP_TYPE_LIST_OFFSET, TYPE_LIST);
    write_be32(m + MAP_NAME_LIST_OFFSET, map.name_list_offset);
    write_be32(m + TYPE_LIST, types - 1);
    for (uint32_t k = 0; k < types; ++k) {
        const RecordTypeEntry& entry = map.types[k];
        uint8_t* e = m + TYPE_LIST + 4 + TYPE_ENTRY_SIZE * k;
        std::memcpy(e, &entry.type, 4);
        write_be32(e + 4, static_cast<uint32_t>(entry.references.size()) - 1);
        write_be32(e + 8, entry.list_offset);
        const uint64_t end = TYPE_LIST + uint64_t(entry.list_offset) + REFERENCE_SIZE * entry.references.size();
        if (end > map.name_list_offset) return {};
        for (uint32_t i = 0; i < entry.references.size(); ++i) {
            const RecordReference& ref = entry.references[i];
            uint8_t* r = m + TYPE_LIST + entry.list_offset + REFERENCE_SIZE * i;
            write_be32(r, static_cast<uint32_t>(ref.id));
            write_be32(r + 4, ref.name_offset);
            r[8] = ref.attributes;
            r[9] = ref.reserved;
            write_be32(r + 10, static_cast<uint32_t>(ref.data_offset));
            write_be32(r + 14, static_cast<uint32_t>(ref.size));
            write_be32(r + 18, ref.time);
            write_be32(r + 22, ref.handle);
        }
    }
    if (!map.names.empty()) std::memcpy(m + map.name_list_offset, map.names.data(), map.names.size());
    return b;
}

}  // namespace tolvar
