// The map of an open resource file: the map's bytes exactly as in the file
// (big-endian), edited in place. While the file is open the reserved word of
// each reference holds the Handle of its loaded data (0 when none); the disk
// image has those words, the link and the reference number at 0.
#pragma once

#include <cstdint>
#include <vector>

#include "core/handles.h"
#include "system/resource_format.h"

namespace tolvar {

class ResourceMap {
public:
    ResourceMap() = default;
    // bytes have passed validate_resource_map.
    explicit ResourceMap(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

    uint32_t length() const { return static_cast<uint32_t>(bytes_.size()); }
    ResourceFileHeader header() const;  // the map's header copy
    void set_header(const ResourceFileHeader& header);
    uint16_t attributes() const;
    void set_attributes(uint16_t attributes);
    uint32_t name_list_offset() const;

    // Type entries, by index in the type list.
    uint32_t type_count() const;
    ResType type_at(uint32_t t) const;
    uint32_t resource_count(uint32_t t) const;
    // The first entry of the type holding at least one resource, or -1.
    int32_t find_type(ResType type) const;

    // References, named by their byte offset in the map.
    uint32_t reference(uint32_t t, uint32_t i) const;
    int16_t id(uint32_t ref) const;
    void set_id(uint32_t ref, int16_t id);
    uint8_t resource_attributes(uint32_t ref) const;
    void set_resource_attributes(uint32_t ref, uint8_t attributes);
    uint32_t data_offset(uint32_t ref) const;
    void set_data_offset(uint32_t ref, uint32_t offset);
    Handle handle(uint32_t ref) const;
    void set_handle(uint32_t ref, Handle h);
    const uint8_t* name(uint32_t ref) const;  // a counted string, or null

    // Appends a reference to the type's list (making the type when absent)
    // with the changed bit and no data. Answers 0; -194 when a limit of the
    // format would be passed; -108 without memory. A failure changes nothing.
    int16_t add(ResType type, int16_t id, const uint8_t* name, Handle h);
    // Takes reference i out of type t's list; the map keeps its size.
    void remove(uint32_t t, uint32_t i);
    // A name no longer than the present one is written over it, a longer
    // one appended to the name list; null or empty removes the name.
    // Answers 0, or -108 when the name list cannot grow (nothing changed).
    int16_t rename(uint32_t ref, const uint8_t* name);
    // Drops the types left without resources, lays the reference lists out
    // again in the order of their offsets and keeps only the names in use.
    void compact();

    std::vector<uint8_t> disk_image() const;

private:
    uint32_t entry(uint32_t t) const { return rsrc::TYPE_LIST + 2 + rsrc::TYPE_ENTRY_SIZE * t; }
    uint32_t list_offset(uint32_t t) const;
    void set_list_offset(uint32_t t, uint32_t offset);
    void set_resource_count(uint32_t t, uint32_t count);
    void set_type_count(uint32_t count);
    void set_name_list_offset(uint32_t offset);
    void sync_length();  // the header copy's map length follows the bytes

    std::vector<uint8_t> bytes_;
};

}  // namespace tolvar
