/*
 * Edits a resource map held as one run of bytes: a fixed front part, the type list, the reference
 * lists and, at the end, the names. Small accessors read and write fields in place, while add,
 * remove, rename and compact move bytes and then correct the counts and offsets that depend on
 * them. A reference is known by its byte offset, so offsets taken before an add, a remove or a
 * compact must be looked up again. remove and rename leave dead bytes behind for compact to
 * reclaim, and disk_image gives a copy fit for the file.
 */
#include "system/resource_map.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/value.h"
#include "system/mac_errors.h"

namespace tolvar {

using namespace rsrc;

ResourceFileHeader ResourceMap::header() const { return read_resource_header(bytes_.data()); }
void ResourceMap::set_header(const ResourceFileHeader& header) { write_resource_header(bytes_.data(), header); }
uint16_t ResourceMap::attributes() const { return read_be16(&bytes_[MAP_ATTRIBUTES]); }
void ResourceMap::set_attributes(uint16_t attributes) { write_be16(&bytes_[MAP_ATTRIBUTES], attributes); }
uint32_t ResourceMap::name_list_offset() const { return read_be16(&bytes_[MAP_NAME_LIST_OFFSET]); }
void ResourceMap::set_name_list_offset(uint32_t offset) {
    write_be16(&bytes_[MAP_NAME_LIST_OFFSET], static_cast<uint16_t>(offset));
}

void ResourceMap::sync_length() { write_be32(&bytes_[12], length()); }

// The format stores one less than the count. An empty list is stored as 0xFFFF, which read as
// signed is -1 and gives 0; without the signed cast it would give 65536.
uint32_t ResourceMap::type_count() const {
    return static_cast<uint32_t>(static_cast<int16_t>(read_be16(&bytes_[TYPE_LIST])) + 1);
}
void ResourceMap::set_type_count(uint32_t count) { write_be16(&bytes_[TYPE_LIST], static_cast<uint16_t>(count - 1)); }

ResType ResourceMap::type_at(uint32_t t) const {
    ResType type;
    std::memcpy(&type, &bytes_[entry(t)], 4);
    return type;
}

uint32_t ResourceMap::resource_count(uint32_t t) const {
    return static_cast<uint32_t>(static_cast<int16_t>(read_be16(&bytes_[entry(t) + 4])) + 1);
}
void ResourceMap::set_resource_count(uint32_t t, uint32_t count) {
    write_be16(&bytes_[entry(t) + 4], static_cast<uint16_t>(count - 1));
}

uint32_t ResourceMap::list_offset(uint32_t t) const { return read_be16(&bytes_[entry(t) + 6]); }
void ResourceMap::set_list_offset(uint32_t t, uint32_t offset) {
    write_be16(&bytes_[entry(t) + 6], static_cast<uint16_t>(offset));
}

int32_t ResourceMap::find_type(ResType type) const {
    uint32_t n = type_count();
    for (uint32_t t = 0; t < n; ++t) {
        // An entry emptied by remove stays in the type list, so it is passed over here.
        if (type_at(t) == type && resource_count(t) > 0) return static_cast<int32_t>(t);
    }
    return -1;
}

uint32_t ResourceMap::reference(uint32_t t, uint32_t i) const { return TYPE_LIST + list_offset(t) + REFERENCE_SIZE * i; }

int16_t ResourceMap::id(uint32_t ref) const { return static_cast<int16_t>(read_be16(&bytes_[ref])); }
void ResourceMap::set_id(uint32_t ref, int16_t id) { write_be16(&bytes_[ref], static_cast<uint16_t>(id)); }
uint8_t ResourceMap::resource_attributes(uint32_t ref) const { return bytes_[ref + 4]; }
void ResourceMap::set_resource_attributes(uint32_t ref, uint8_t attributes) { bytes_[ref + 4] = attributes; }
// One 32-bit word holds the attributes in its top byte and the offset in the lower 24 bits:
// 0x20001234 is attributes 0x20 with offset 0x1234. The setter puts the top byte back unchanged.
uint32_t ResourceMap::data_offset(uint32_t ref) const { return read_be32(&bytes_[ref + 4]) & 0xFFFFFF; }
void ResourceMap::set_data_offset(uint32_t ref, uint32_t offset) {
    write_be32(&bytes_[ref + 4], (uint32_t(bytes_[ref + 4]) << 24) | (offset & 0xFFFFFF));
}

Handle ResourceMap::handle(uint32_t ref) const {
    Handle h;
    // Copied in the machine's own byte order, unlike the big-endian fields around it, since the
    // value means something only in memory.
    std::memcpy(&h, &bytes_[ref + 8], 4);
    return h;
}
void ResourceMap::set_handle(uint32_t ref, Handle h) { std::memcpy(&bytes_[ref + 8], &h, 4); }

const uint8_t* ResourceMap::name(uint32_t ref) const {
    uint16_t offset = read_be16(&bytes_[ref + 2]);
    if (offset == NO_NAME) return nullptr;
    // Points into bytes_, so the pointer goes stale as soon as the map grows or is rebuilt.
    return &bytes_[name_list_offset() + offset];
}

int16_t ResourceMap::add(ResType type, int16_t id, const uint8_t* name, Handle h) {
    uint32_t types = type_count();
    int32_t found = -1;
    // Searches without find_type, which skips empty entries: a type emptied by remove is filled
    // again instead of getting a second entry.
    for (uint32_t t = 0; t < types && found < 0; ++t) {
        if (type_at(t) == type) found = static_cast<int32_t>(t);
    }
    bool new_type = found < 0;
    uint32_t name_length = name ? name[0] : 0;
    uint32_t growth = REFERENCE_SIZE + (new_type ? TYPE_ENTRY_SIZE : 0);
    if (new_type ? types + 1 > MAX_ENTRIES : resource_count(static_cast<uint32_t>(found)) + 1 > MAX_ENTRIES)
        return addResFailed;
    if (name_list_offset() + growth > MAX_NAME_LIST_OFFSET) return addResFailed;
    uint32_t names_length = length() - name_list_offset();
    if (name_length > 0 && names_length + 1 + name_length > MAX_NAME_LIST_LENGTH) return addResFailed;
    try {
        // Reserving the full growth first means the inserts below cannot reallocate or throw, so
        // running out of memory leaves the map untouched.
        bytes_.reserve(length() + growth + (name_length > 0 ? name_length + 1 : 0));
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    // From here on nothing allocates.
    uint32_t t;
    if (new_type) {
        // The new entry ends the type list; its reference list starts just
        // behind the list of the entry before it.
        uint32_t offset = 2 + TYPE_ENTRY_SIZE;
        // The old offset is read before the type list grows, hence the extra TYPE_ENTRY_SIZE. With
        // 8-byte entries and 12-byte references, a last entry of 2 resources at offset 10 gives 10
        // + 8 + 24 = 42.
        if (types > 0) offset = list_offset(types - 1) + TYPE_ENTRY_SIZE + REFERENCE_SIZE * resource_count(types - 1);
        uint32_t at = entry(types);
        bytes_.insert(bytes_.begin() + at, TYPE_ENTRY_SIZE, 0);
        for (uint32_t i = 0; i < types; ++i) set_list_offset(i, list_offset(i) + TYPE_ENTRY_SIZE);
        set_name_list_offset(name_list_offset() + TYPE_ENTRY_SIZE);
        std::memcpy(&bytes_[at], &type, 4);
        set_resource_count(types, 0);
        set_list_offset(types, offset);
        set_type_count(types + 1);
        // Counting the new entry in types lets the loop below see it like the others.
        t = types++;
    } else {
        t = static_cast<uint32_t>(found);
    }
    uint32_t count = resource_count(t);
    uint32_t at = reference(t, count);
    bytes_.insert(bytes_.begin() + at, REFERENCE_SIZE, 0);
    // The lists behind the insertion move; of those that start exactly
    // there, an empty one stays unless it comes after this type.
    for (uint32_t i = 0; i < types; ++i) {
        if (i == t) continue;
        uint32_t start = TYPE_LIST + list_offset(i);
        // If this type's 2 references start at 18, the insertion is at 42; a list of another type
        // starting at 42 moves to 54.
        if (start > at || (start == at && (resource_count(i) > 0 || i > t)))
            set_list_offset(i, list_offset(i) + REFERENCE_SIZE);
    }
    set_name_list_offset(name_list_offset() + REFERENCE_SIZE);
    set_resource_count(t, count + 1);
    set_id(at, id);
    write_be16(&bytes_[at + 2], NO_NAME);
    set_data_offset(at, NO_DATA);
    set_resource_attributes(at, RES_CHANGED);
    set_handle(at, h);
    if (name_length > 0) {
        // The names end the map, so the new name's offset is the list's length before the append.
        // Five letters added to a 20-byte list start at 20 and make it 26 bytes long.
        write_be16(&bytes_[at + 2], static_cast<uint16_t>(length() - name_list_offset()));
        bytes_.insert(bytes_.end(), name, name + 1 + name_length);
    }
    sync_length();
    return noErr;
}

// Closes the gap by moving the later references down one slot, so their offsets change; removing
// the last one moves 0 bytes. Needs i below the type's count. The name's bytes stay in the name
// list.
void ResourceMap::remove(uint32_t t, uint32_t i) {
    uint32_t count = resource_count(t);
    uint32_t ref = reference(t, i);
    uint32_t last = reference(t, count - 1);
    std::memmove(&bytes_[ref], &bytes_[ref + REFERENCE_SIZE], last - ref);
    set_handle(last, 0);  // the slot left behind is dead; it holds no handle
    set_resource_count(t, count - 1);
}

int16_t ResourceMap::rename(uint32_t ref, const uint8_t* name) {
    uint32_t n = name ? name[0] : 0;
    if (n == 0) {
        write_be16(&bytes_[ref + 2], NO_NAME);
        return noErr;
    }
    const uint8_t* present = this->name(ref);
    if (present && n <= present[0]) {
        std::memcpy(&bytes_[name_list_offset() + read_be16(&bytes_[ref + 2])], name, n + 1);
        return noErr;
    }
    uint32_t names_length = length() - name_list_offset();
    if (names_length + 1 + n > MAX_NAME_LIST_LENGTH) return memFullErr;
    try {
        bytes_.insert(bytes_.end(), name, name + 1 + n);
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    // Stored only after the append has succeeded, so a failure keeps the old name. names_length
    // was taken before the append and is therefore where the new name starts.
    write_be16(&bytes_[ref + 2], static_cast<uint16_t>(names_length));
    sync_length();
    return noErr;
}

void ResourceMap::compact() {
    uint32_t types = type_count();
    std::vector<uint32_t> order;
    uint32_t references = 0;
    for (uint32_t t = 0; t < types; ++t) {
        // Leaving empty types out here also keeps their meaningless list offsets out of the sort.
        if (resource_count(t) == 0) continue;
        order.push_back(t);
        references += resource_count(t);
    }
    std::stable_sort(order.begin(), order.end(),
                     [this](uint32_t a, uint32_t b) { return list_offset(a) < list_offset(b); });
    uint32_t kept = static_cast<uint32_t>(order.size());
    uint32_t lists = 2 + TYPE_ENTRY_SIZE * kept;
    uint32_t names_at = TYPE_LIST + lists + REFERENCE_SIZE * references;

    std::vector<uint8_t> out(names_at);
    std::memcpy(out.data(), bytes_.data(), TYPE_LIST);
    write_be16(&out[TYPE_LIST], static_cast<uint16_t>(kept - 1));
    uint32_t list = lists;
    for (uint32_t k = 0; k < kept; ++k) {
        uint32_t t = order[k];
        uint32_t to = TYPE_LIST + 2 + TYPE_ENTRY_SIZE * k;
        std::memcpy(&out[to], &bytes_[entry(t)], 6);
        write_be16(&out[to + 6], static_cast<uint16_t>(list));
        // Whole references are copied, handles included, so loaded data stays attached to its
        // resource.
        std::memcpy(&out[TYPE_LIST + list], &bytes_[reference(t, 0)], REFERENCE_SIZE * resource_count(t));
        list += REFERENCE_SIZE * resource_count(t);
    }
    // The names in use, in the order of the references. Names shared by
    // several references are copied for each; when that would overflow the
    // name list, the old list stays as it is.
    std::vector<uint8_t> names;
    bool fits = true;
    for (uint32_t r = TYPE_LIST + lists; r < names_at && fits; r += REFERENCE_SIZE) {
        uint16_t offset = read_be16(&out[r + 2]);
        if (offset == NO_NAME) continue;
        const uint8_t* name = &bytes_[name_list_offset() + offset];
        if (names.size() + 1 + name[0] > MAX_NAME_LIST_LENGTH) fits = false;
        write_be16(&out[r + 2], static_cast<uint16_t>(names.size()));
        names.insert(names.end(), name, name + 1 + name[0]);
    }
    if (!fits) {
        names.assign(bytes_.begin() + name_list_offset(), bytes_.end());
        // The loop above has already rewritten some name offsets for the new list, so the
        // references are copied afresh to match the old one.
        for (uint32_t k = 0, r = TYPE_LIST + lists; k < kept; ++k) {
            uint32_t t = order[k];
            std::memcpy(&out[r], &bytes_[reference(t, 0)], REFERENCE_SIZE * resource_count(t));
            r += REFERENCE_SIZE * resource_count(t);
        }
    }
    out.insert(out.end(), names.begin(), names.end());
    // Everything that allocates comes before this line, so an exception leaves the old map whole.
    // The two calls below write into bytes_ and must follow it.
    bytes_ = std::move(out);
    set_name_list_offset(names_at);
    sync_length();
}

std::vector<uint8_t> ResourceMap::disk_image() const {
    std::vector<uint8_t> image = bytes_;
    std::memset(&image[MAP_LINK], 0, 6);
    uint32_t types = type_count();
    for (uint32_t t = 0; t < types; ++t) {
        // Only live references need clearing, because remove zeroes the handle in the slot it
        // leaves.
        for (uint32_t i = 0; i < resource_count(t); ++i) std::memset(&image[reference(t, i) + 8], 0, 4);
    }
    return image;
}

}  // namespace tolvar
