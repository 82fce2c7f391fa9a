// The map of an open record database: what the file's map says (its header
// copy, attributes, type entries with their reference lists at their
// offsets, the name list) and, beside it, the indexes every lookup goes
// through (handle to reference, type to its entries, id to references).
//
// The offsets kept are those the file's map would hold if it were edited in
// place, byte for byte, as the format's writer does: a new type's entry
// moves every list 12 bytes on, a new reference the lists behind its own 26
// bytes, a removed reference leaves a hole at the end of its list, a new
// name goes to the end of the name list. So the bytes written are the
// writer's, while each change costs what it touches, not the map's size.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/handles.h"
#include "system/resource_format.h"

namespace tolvar {

namespace dbf {

// Map attributes.
constexpr uint16_t MAP_READ_ONLY = 0x0080;
constexpr uint16_t MAP_PACK = 0x0040;  // a record was removed
constexpr uint16_t MAP_CHANGED = 0x0020;

// Record attributes.
constexpr uint8_t REC_CHANGED = 0x02;
constexpr uint8_t REC_PRELOAD = 0x04;
constexpr uint8_t REC_PROTECTED = 0x08;
constexpr uint8_t REC_PURGEABLE = 0x20;
constexpr uint8_t REC_NATIVE_TEXT = 0x40;

constexpr uint32_t NO_NAME = 0xFFFFFFFF;
constexpr int32_t NO_DATA = -1;
constexpr uint64_t MAX_FILE_END = 0x7FFFFFFF;  // the file's size is read as signed 32-bit

}  // namespace dbf

// The 16-byte header, at the start of the file and of the map: laid out as
// a resource file's.
using DatabaseHeader = ResourceFileHeader;

struct RecordReference {
    int32_t id;
    uint32_t name_offset;  // from the start of the name list, or NO_NAME
    uint8_t attributes;
    uint8_t reserved;      // kept as read
    int32_t data_offset;   // from the start of the data area, or NO_DATA
    int32_t size;          // -1 in a record added since the last write
    uint32_t time;         // seconds since 1904
    Handle handle;         // the data in memory, 0 when none was made
};

struct RecordTypeEntry {
    ResType type;
    uint32_t list_offset;  // from the start of the type list
    std::vector<RecordReference> references;
};

// The stored part of a map, with nothing that depends on where its
// references lie: a copy of it may be edited and put back.
struct MapImage {
    uint8_t header_block[128];  // bytes 128 to 255 of the file, as read
    DatabaseHeader header;      // the map's copy; its map length follows the name list
    uint16_t attributes;
    uint32_t name_list_offset;  // from the start of the map
    std::vector<RecordTypeEntry> types;
    std::vector<uint8_t> names;  // counted strings, to the end of the map

    // Sorts the entries by the offsets of their lists, drops the types left
    // without records, lays the lists out one behind the other and keeps
    // only the names in use, in the order of the references (all of them,
    // unchanged, when there is no memory for the new list).
    void pack();
    uint64_t live_bytes() const;  // the sizes of 1 or more, summed
};

// A reference: its type entry and its place in the entry's list.
struct RecordPlace {
    uint32_t type;
    uint32_t index;
};

class DatabaseMap {
public:
    DatabaseMap() = default;
    // The indexes are made for the image; bad_alloc when they cannot be.
    explicit DatabaseMap(MapImage image);

    const MapImage& image() const { return image_; }
    // Puts back an edited copy of the image. laid_out_again: entries or
    // references were moved (packing), so the indexes are made again
    // (bad_alloc then leaves the map as it was).
    void replace_image(MapImage image, bool laid_out_again);

    uint16_t attributes() const { return image_.attributes; }
    void set_attributes(uint16_t attributes) { image_.attributes = attributes; }

    uint32_t type_count() const { return static_cast<uint32_t>(image_.types.size()); }
    const RecordTypeEntry& entry(uint32_t t) const { return image_.types[t]; }
    // The first entry of the type that holds a record (where lookups by
    // type look), or -1.
    int32_t first_entry(ResType type) const;
    // The number of records there, 0 when none.
    int32_t count_records(ResType type) const;

    const RecordReference& reference(RecordPlace p) const { return image_.types[p.type].references[p.index]; }
    // Attributes, times, offsets and sizes are changed here; ids and
    // handles through set_id and set_handle, which keep the indexes.
    RecordReference& edit(RecordPlace p) { return image_.types[p.type].references[p.index]; }
    void set_id(RecordPlace p, int32_t id);
    void set_handle(RecordPlace p, Handle h);  // bad_alloc leaves it as it was
    const uint8_t* name(const RecordReference& r) const;  // counted, or null

    bool find_handle(Handle h, RecordPlace* place) const;
    int32_t find_id(uint32_t t, int32_t id) const;  // the first, or -1
    int32_t find_name(uint32_t t, const uint8_t* counted) const;

    // Whether the map may grow by so many bytes and the file still end
    // within 2 GB.
    bool has_room(uint32_t bytes) const;
    // A new reference at the end of the list of the type's first entry (a
    // new entry at the end of the type list when there is none), the name
    // (counted, null or empty for none) at the end of the name list.
    // bad_alloc leaves the map as it was.
    RecordPlace add(ResType type, int32_t id, const uint8_t* name, uint8_t attributes, uint32_t time, Handle h);
    // The references behind move down; the list keeps its place.
    void remove(RecordPlace p);
    // A name no longer than the present one is written over it; a longer
    // one is appended; null or empty removes it. bad_alloc leaves it as it
    // was.
    void rename(RecordPlace p, const uint8_t* name);

private:
    void make_indexes();
    void index_reference(RecordPlace p);  // its handle and its id

    MapImage image_{};
    std::unordered_map<Handle, RecordPlace> handles_;
    std::unordered_map<ResType, std::vector<uint32_t>> entries_;  // in type-list order
    std::vector<std::unordered_multimap<int32_t, uint32_t>> ids_;  // one per entry
};

}  // namespace tolvar
