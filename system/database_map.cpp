#include "system/database_map.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace tolvar {

using namespace dbf;

namespace {

constexpr uint32_t ENTRY_BYTES = 12;
constexpr uint32_t REFERENCE_BYTES = 26;
constexpr uint32_t TYPE_LIST = 34;  // map offset of the type list

uint32_t counted_bytes(const uint8_t* name) { return name && name[0] ? name[0] + 1u : 0; }

// Room for more elements, the capacity at least doubled when it must grow,
// so that n additions cost O(n).
template <typename T>
void make_room(std::vector<T>& v, size_t more) {
    size_t needed = v.size() + more;
    if (needed > v.capacity()) v.reserve(std::max(needed, 2 * v.capacity()));
}

}  // namespace

uint64_t MapImage::live_bytes() const {
    uint64_t live = 0;
    for (const RecordTypeEntry& e : types) {
        for (const RecordReference& r : e.references) {
            if (r.size >= 1) live += static_cast<uint32_t>(r.size);
        }
    }
    return live;
}

void MapImage::pack() {
    std::stable_sort(types.begin(), types.end(), [](const RecordTypeEntry& a, const RecordTypeEntry& b) {
        if (a.references.empty() != b.references.empty()) return b.references.empty();
        return a.list_offset < b.list_offset;
    });
    while (!types.empty() && types.back().references.empty()) types.pop_back();
    uint32_t running = 4 + ENTRY_BYTES * static_cast<uint32_t>(types.size());
    for (RecordTypeEntry& e : types) {
        e.list_offset = running;
        running += REFERENCE_BYTES * static_cast<uint32_t>(e.references.size());
    }
    std::vector<uint8_t> kept;
    bool room = true;
    try {
        size_t needed = 0;
        for (const RecordTypeEntry& e : types) {
            for (const RecordReference& r : e.references) {
                if (r.name_offset != NO_NAME) needed += 1u + names[r.name_offset];
            }
        }
        kept.reserve(needed);
    } catch (const std::bad_alloc&) {
        room = false;
    }
    // Without memory for the new list, the old one stays, offsets and all.
    if (room) {
        for (RecordTypeEntry& e : types) {
            for (RecordReference& r : e.references) {
                if (r.name_offset == NO_NAME) continue;
                const uint8_t* n = names.data() + r.name_offset;
                r.name_offset = static_cast<uint32_t>(kept.size());
                kept.insert(kept.end(), n, n + 1 + n[0]);
            }
        }
        names = std::move(kept);
    }
    name_list_offset = running + TYPE_LIST;
    header.map_length = name_list_offset + static_cast<uint32_t>(names.size());
}

DatabaseMap::DatabaseMap(MapImage image) : image_(std::move(image)) { make_indexes(); }

void DatabaseMap::replace_image(MapImage image, bool laid_out_again) {
    if (!laid_out_again) {
        image_ = std::move(image);
        return;
    }
    DatabaseMap next(std::move(image));
    *this = std::move(next);
}

void DatabaseMap::index_reference(RecordPlace p) {
    const RecordReference& r = reference(p);
    if (r.handle != 0) handles_.emplace(r.handle, p);
    ids_[p.type].emplace(r.id, p.index);
}

void DatabaseMap::make_indexes() {
    handles_.clear();
    entries_.clear();
    ids_.clear();
    ids_.resize(image_.types.size());
    for (uint32_t t = 0; t < type_count(); ++t) {
        entries_[image_.types[t].type].push_back(t);
        uint32_t n = static_cast<uint32_t>(image_.types[t].references.size());
        ids_[t].reserve(n);
        for (uint32_t i = 0; i < n; ++i) index_reference({t, i});
    }
}

int32_t DatabaseMap::first_entry(ResType type) const {
    auto it = entries_.find(type);
    if (it == entries_.end()) return -1;
    for (uint32_t t : it->second) {
        if (!image_.types[t].references.empty()) return static_cast<int32_t>(t);
    }
    return -1;
}

int32_t DatabaseMap::count_records(ResType type) const {
    int32_t t = first_entry(type);
    return t < 0 ? 0 : static_cast<int32_t>(image_.types[static_cast<uint32_t>(t)].references.size());
}

void DatabaseMap::set_id(RecordPlace p, int32_t id) {
    RecordReference& r = edit(p);
    if (r.id == id) return;
    auto& ids = ids_[p.type];
    auto range = ids.equal_range(r.id);
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second == p.index) {
            // The node is moved to its new key rather than made anew, so
            // this cannot fail for want of memory.
            auto node = ids.extract(it);
            node.key() = id;
            ids.insert(std::move(node));
            break;
        }
    }
    r.id = id;
}

void DatabaseMap::set_handle(RecordPlace p, Handle h) {
    RecordReference& r = edit(p);
    if (r.handle == h) return;
    if (h != 0) handles_.emplace(h, p);
    if (r.handle != 0) handles_.erase(r.handle);
    r.handle = h;
}

const uint8_t* DatabaseMap::name(const RecordReference& r) const {
    return r.name_offset == NO_NAME ? nullptr : image_.names.data() + r.name_offset;
}

bool DatabaseMap::find_handle(Handle h, RecordPlace* place) const {
    if (h == 0) return false;
    auto it = handles_.find(h);
    if (it == handles_.end()) return false;
    if (place) *place = it->second;
    return true;
}

int32_t DatabaseMap::find_id(uint32_t t, int32_t id) const {
    auto range = ids_[t].equal_range(id);
    int64_t first = -1;
    for (auto it = range.first; it != range.second; ++it) {
        if (first < 0 || it->second < first) first = it->second;
    }
    return static_cast<int32_t>(first);
}

int32_t DatabaseMap::find_name(uint32_t t, const uint8_t* counted) const {
    const std::vector<RecordReference>& refs = image_.types[t].references;
    for (uint32_t i = 0; i < refs.size(); ++i) {
        const uint8_t* n = name(refs[i]);
        if (n && std::memcmp(n, counted, 1u + counted[0]) == 0) return static_cast<int32_t>(i);
    }
    return -1;
}

bool DatabaseMap::has_room(uint32_t bytes) const {
    return uint64_t(image_.header.map_offset) + image_.header.map_length + bytes <= MAX_FILE_END;
}

RecordPlace DatabaseMap::add(ResType type, int32_t id, const uint8_t* name, uint8_t attributes, uint32_t time,
                             Handle h) {
    std::vector<RecordTypeEntry>& types = image_.types;
    uint32_t name_bytes = counted_bytes(name);
    auto known = entries_.find(type);
    bool new_type = known == entries_.end();
    uint32_t t = new_type ? type_count() : known->second.front();
    uint32_t index = new_type ? 0 : static_cast<uint32_t>(types[t].references.size());

    // What wants memory comes first, each piece undone when a later one
    // fails; nothing after it can fail.
    std::vector<RecordReference> new_list;
    std::unordered_multimap<int32_t, uint32_t> new_ids;
    if (new_type) {
        make_room(types, 1);
        make_room(ids_, 1);
        new_list.reserve(1);
    } else {
        make_room(types[t].references, 1);
    }
    make_room(image_.names, name_bytes);
    auto& ids = new_type ? new_ids : ids_[t];
    auto id_node = ids.emplace(id, index);
    try {
        if (h != 0) handles_.emplace(h, RecordPlace{t, index});
        try {
            if (new_type) entries_[type].push_back(t);
        } catch (...) {
            entries_.erase(type);
            if (h != 0) handles_.erase(h);
            throw;
        }
    } catch (...) {
        ids.erase(id_node);
        throw;
    }

    if (new_type) {
        // The entry goes at the end of the type list: every list moves on.
        for (RecordTypeEntry& e : types) e.list_offset += ENTRY_BYTES;
        image_.name_list_offset += ENTRY_BYTES;
        uint32_t offset = 4 + ENTRY_BYTES;
        if (!types.empty())
            offset = types.back().list_offset + REFERENCE_BYTES * static_cast<uint32_t>(types.back().references.size());
        types.push_back(RecordTypeEntry{type, offset, std::move(new_list)});
        ids_.push_back(std::move(new_ids));
    }
    // The reference goes at the end of the entry's list: the lists behind
    // it move on.
    for (uint32_t j = t + 1; j < type_count(); ++j) types[j].list_offset += REFERENCE_BYTES;
    image_.name_list_offset += REFERENCE_BYTES;
    RecordReference r{};
    r.id = id;
    r.name_offset = NO_NAME;
    r.attributes = attributes;
    r.data_offset = NO_DATA;
    r.size = -1;
    r.time = time;
    r.handle = h;
    if (name_bytes) {
        r.name_offset = static_cast<uint32_t>(image_.names.size());
        image_.names.insert(image_.names.end(), name, name + name_bytes);
    }
    types[t].references.push_back(r);
    image_.header.map_length = image_.name_list_offset + static_cast<uint32_t>(image_.names.size());
    return {t, index};
}

void DatabaseMap::remove(RecordPlace p) {
    std::vector<RecordReference>& refs = image_.types[p.type].references;
    auto& ids = ids_[p.type];
    const RecordReference& gone = refs[p.index];
    auto range = ids.equal_range(gone.id);
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second == p.index) {
            ids.erase(it);
            break;
        }
    }
    if (gone.handle != 0) handles_.erase(gone.handle);
    for (uint32_t i = p.index + 1; i < refs.size(); ++i) {
        auto range = ids.equal_range(refs[i].id);
        for (auto it = range.first; it != range.second; ++it) {
            if (it->second == i) {
                it->second = i - 1;
                break;
            }
        }
        if (refs[i].handle != 0) handles_[refs[i].handle] = {p.type, i - 1};
    }
    refs.erase(refs.begin() + p.index);
}

void DatabaseMap::rename(RecordPlace p, const uint8_t* name) {
    uint32_t bytes = counted_bytes(name);
    RecordReference& r = edit(p);
    if (bytes == 0) {
        r.name_offset = NO_NAME;
        return;
    }
    std::vector<uint8_t>& names = image_.names;
    if (r.name_offset != NO_NAME && names[r.name_offset] >= name[0]) {
        std::memcpy(names.data() + r.name_offset, name, bytes);
        return;
    }
    make_room(names, bytes);
    r.name_offset = static_cast<uint32_t>(names.size());
    names.insert(names.end(), name, name + bytes);
    image_.header.map_length = image_.name_list_offset + static_cast<uint32_t>(names.size());
}

}  // namespace tolvar
