// Finding, loading, describing and changing resources in the chain of
// open files.
#include <bitset>
#include <cstring>
#include <new>

#include "core/errors.h"
#include "system/mac_errors.h"
#include "system/resource_chain.h"
#include "system/resource_manager.h"

namespace tolvar {

using namespace rsrc;

namespace {

uint8_t load_flag = 1;

// The distinct types of all open files with their summed counts, rebuilt
// when the chain has changed.
struct TypeCount {
    ResType type;
    int32_t count;
};
std::vector<TypeCount> type_table;

bool unique_type_set = false;
ResType unique_type = 0;
int32_t unique_next = 128;

// A reference found by a search.
struct Found {
    ResourceFile* file = nullptr;
    uint32_t type = 0;   // index in the type list
    uint32_t index = 0;  // index in the type's reference list
    uint32_t ref = 0;    // byte offset in the map
    explicit operator bool() const { return file != nullptr; }
};

ResourceFile* current_file() { return res_file_of(current_refnum); }

// Visits the references of type in one file, in the first type entry of
// that type that holds any; pred ends the walk by answering true.
template <typename Pred>
Found walk_type(ResourceFile& f, ResType type, Pred pred) {
    int32_t t = f.map.find_type(type);
    if (t < 0) return {};
    uint32_t n = f.map.resource_count(static_cast<uint32_t>(t));
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t ref = f.map.reference(static_cast<uint32_t>(t), i);
        if (pred(f, ref)) return {&f, static_cast<uint32_t>(t), i, ref};
    }
    return {};
}

// The same over the files from position `from` down to the oldest.
template <typename Pred>
Found walk_chain_type(int from, ResType type, Pred pred) {
    for (int i = from; i >= 0; --i) {
        if (Found found = walk_type(*res_chain[static_cast<size_t>(i)], type, pred)) return found;
    }
    return {};
}

int head_position() { return static_cast<int>(res_chain.size()) - 1; }
int current_position() { return current_refnum == 0 ? -1 : res_chain_position(current_refnum); }

Found find_by_handle(Handle h) {
    if (h == 0) return {};
    for (int i = head_position(); i >= 0; --i) {
        ResourceFile& f = *res_chain[static_cast<size_t>(i)];
        for (uint32_t t = 0; t < f.map.type_count(); ++t) {
            for (uint32_t r = 0; r < f.map.resource_count(t); ++r) {
                uint32_t ref = f.map.reference(t, r);
                if (f.map.handle(ref) == h) return {&f, t, r, ref};
            }
        }
    }
    return {};
}

Found find_resource_by_handle(Handle h) {
    Found found = find_by_handle(h);
    res_error = found ? noErr : resNotFound;
    return found;
}

bool names_match(const uint8_t* stored, const uint8_t* name) {
    return stored && name && std::memcmp(stored, name, 1u + name[0]) == 0;
}

// The handle manager raises when its table cannot grow; here that is a
// result code.
Handle new_empty_handle() {
    try {
        return NewHandle(0);
    } catch (const thrower&) {
        return 0;
    }
}

Handle load_found(const Found& found) { return load_resource(*found.file, found.ref); }

Handle answer(const Found& found) {
    if (!found) {
        res_error = resNotFound;
        return 0;
    }
    return load_found(found);
}

void rebuild_type_table() {
    if (!res_chain_changed) return;
    type_table.clear();
    try {
        for (int i = head_position(); i >= 0; --i) {
            const ResourceMap& map = res_chain[static_cast<size_t>(i)]->map;
            for (uint32_t t = 0; t < map.type_count(); ++t) {
                int32_t count = static_cast<int32_t>(map.resource_count(t));
                if (count == 0) continue;
                bool merged = false;
                for (TypeCount& e : type_table) {
                    if (e.type == map.type_at(t)) {
                        e.count += count;
                        merged = true;
                        break;
                    }
                }
                if (!merged) type_table.push_back({map.type_at(t), count});
            }
        }
    } catch (const std::bad_alloc&) {
        type_table.clear();
        res_error = memFullErr;
        return;
    }
    res_chain_changed = false;
}

}  // namespace

Handle load_resource(ResourceFile& file, uint32_t ref) {
    ResourceMap& map = file.map;
    Handle h = map.handle(ref);
    if (h == 0 || !handle_is_live(h)) {
        h = new_empty_handle();
        if (h == 0) {
            res_error = memFullErr;
            return 0;
        }
        map.set_handle(ref, h);
    } else if (load_flag == 0 || !handle_is_empty(h)) {
        return h;
    }
    int16_t error = load_resource_data(file, ref, h);
    if (error != noErr) {
        res_error = error;
        return 0;
    }
    return h;
}

int16_t ResError() { return res_error; }

void SetResLoad(uint8_t load) { load_flag = load; }

int16_t CurResFile() { return current_refnum; }

int16_t HomeResFile(Handle resource) {
    Found found = find_resource_by_handle(resource);
    return found ? found.file->refnum : -1;
}

Handle GetResource(ResType type, int16_t id) {
    res_error = noErr;
    return answer(walk_chain_type(current_position(), type,
                                  [id](ResourceFile& f, uint32_t ref) { return f.map.id(ref) == id; }));
}

Handle GetNamedResource(ResType type, const uint8_t* name) {
    res_error = noErr;
    return answer(walk_chain_type(current_position(), type, [name](ResourceFile& f, uint32_t ref) {
        return names_match(f.map.name(ref), name);
    }));
}

Handle GetIndResource(ResType type, int16_t index) {
    res_error = noErr;
    if (index < 1) return 0;
    int32_t left = index;
    return answer(walk_chain_type(head_position(), type, [&left](ResourceFile&, uint32_t) { return --left == 0; }));
}

int16_t CountResources(ResType type) {
    rebuild_type_table();
    for (const TypeCount& e : type_table) {
        if (e.type == type) return static_cast<int16_t>(e.count);
    }
    return 0;
}

void GetIndType(ResType* type, int16_t index) {
    rebuild_type_table();
    *type = index >= 1 && static_cast<size_t>(index) <= type_table.size() ? type_table[static_cast<size_t>(index - 1)].type : 0;
}

// With no current file the current-file routines find nothing.
Handle Get1Resource(ResType type, int16_t id) {
    res_error = noErr;
    ResourceFile* f = current_file();
    if (!f) return answer({});
    return answer(walk_type(*f, type, [id](ResourceFile& g, uint32_t ref) { return g.map.id(ref) == id; }));
}

Handle Get1NamedResource(ResType type, const uint8_t* name) {
    res_error = noErr;
    ResourceFile* f = current_file();
    if (!f) return answer({});
    return answer(walk_type(*f, type, [name](ResourceFile& g, uint32_t ref) { return names_match(g.map.name(ref), name); }));
}

Handle Get1IndResource(ResType type, int16_t index) {
    res_error = noErr;
    if (index < 1) return 0;
    ResourceFile* f = current_file();
    if (!f) return answer({});
    int32_t left = index;
    return answer(walk_type(*f, type, [&left](ResourceFile&, uint32_t) { return --left == 0; }));
}

int16_t Count1Resources(ResType type) {
    ResourceFile* f = current_file();
    if (!f) return 0;
    int32_t t = f->map.find_type(type);
    return t < 0 ? 0 : static_cast<int16_t>(f->map.resource_count(static_cast<uint32_t>(t)));
}

int16_t Count1Types() {
    ResourceFile* f = current_file();
    return f ? static_cast<int16_t>(f->map.type_count()) : 0;
}

void Get1IndType(ResType* type, int16_t index) {
    ResourceFile* f = current_file();
    bool inside = f && index >= 1 && static_cast<uint32_t>(index) <= f->map.type_count();
    *type = inside ? f->map.type_at(static_cast<uint32_t>(index - 1)) : 0;
}

// Calls f with the id of every resource of the type in the open files.
template <typename F>
static void for_each_id(ResType type, F f) {
    for (const auto& file : res_chain) {
        const ResourceMap& map = file->map;
        for (uint32_t t = 0; t < map.type_count(); ++t) {
            if (map.type_at(t) != type) continue;
            for (uint32_t i = 0; i < map.resource_count(t); ++i) f(map.id(map.reference(t, i)));
        }
    }
}

bool resource_id_in_use(ResType type, int16_t id) {
    bool used = false;
    for_each_id(type, [&](int16_t each) { used = used || each == id; });
    return used;
}

// Past 32,767 the ids to try start again at 128.
int16_t UniqueID(ResType type) {
    if (!unique_type_set || type != unique_type) {
        unique_type_set = true;
        unique_type = type;
        unique_next = 128;
    }
    // The ids in use, gathered once rather than searched for each candidate.
    std::bitset<32768> used;
    for_each_id(type, [&](int16_t id) {
        if (id >= 0) used.set(static_cast<size_t>(id));
    });
    for (int tries = 0; tries < 65536; ++tries) {
        if (unique_next > 32767) unique_next = 128;
        if (!used.test(static_cast<size_t>(unique_next))) break;
        ++unique_next;
    }
    return static_cast<int16_t>(unique_next++);
}

void LoadResource(Handle resource) {
    if (Found found = find_resource_by_handle(resource)) load_found(found);
}

void ReleaseResource(Handle resource) {
    if (Found found = find_resource_by_handle(resource)) {
        DisposeHandle(resource);
        found.file->map.set_handle(found.ref, 0);
    }
}

void DetachResource(Handle resource) {
    if (Found found = find_resource_by_handle(resource)) found.file->map.set_handle(found.ref, 0);
}

void GetResInfo(Handle resource, int16_t* id, ResType* type, uint8_t* name) {
    Found found = find_resource_by_handle(resource);
    if (!found) return;
    const ResourceMap& map = found.file->map;
    if (id) *id = map.id(found.ref);
    if (type) *type = map.type_at(found.type);
    if (name) {
        const uint8_t* stored = map.name(found.ref);
        if (stored) std::memcpy(name, stored, 1u + stored[0]);
        else name[0] = 0;
    }
}

uint8_t GetResAttrs(Handle resource) {
    Found found = find_resource_by_handle(resource);
    return found ? found.file->map.resource_attributes(found.ref) : 0;
}

int32_t SizeResource(Handle resource) {
    Found found = find_resource_by_handle(resource);
    if (!found) return -1;
    if (!handle_is_empty(resource)) return GetHandleSize(resource);
    int16_t error = noErr;
    int32_t length = stored_resource_length(*found.file, found.ref, error);
    res_error = error;
    return length;
}

void SetResInfo(Handle resource, int16_t id, const uint8_t* name) {
    Found found = find_resource_by_handle(resource);
    if (!found) return;
    ResourceMap& map = found.file->map;
    if (map.resource_attributes(found.ref) & RES_PROTECTED) return;
    if (int16_t error = map.rename(found.ref, name)) {
        res_error = error;
        return;
    }
    map.set_id(found.ref, id);
    map.set_attributes(map.attributes() | MAP_CHANGED);
}

void SetResAttrs(Handle resource, uint8_t attributes) {
    if (Found found = find_resource_by_handle(resource)) {
        ResourceMap& map = found.file->map;
        map.set_resource_attributes(found.ref, attributes);
        map.set_attributes(map.attributes() | MAP_CHANGED);
    }
}

void ChangedResource(Handle resource) {
    if (Found found = find_resource_by_handle(resource)) {
        ResourceMap& map = found.file->map;
        map.set_resource_attributes(found.ref, map.resource_attributes(found.ref) | RES_CHANGED);
        map.set_attributes(map.attributes() | MAP_CHANGED);
    }
}

// A handle already in any map (of any type) is refused: two references to
// one handle would dispose it twice.
void AddResource(Handle data, ResType type, int16_t id, const uint8_t* name) {
    res_error = noErr;
    ResourceFile* f = current_file();
    if (!f || data == 0 || !handle_is_live(data) || find_by_handle(data)) {
        res_error = addResFailed;
        return;
    }
    if (int16_t error = f->map.add(type, id, name, data)) {
        res_error = error;
        return;
    }
    f->map.set_attributes(f->map.attributes() | MAP_CHANGED);
    res_chain_changed = true;
}

void RmveResource(Handle resource) {
    Found found = find_resource_by_handle(resource);
    if (!found) return;
    ResourceMap& map = found.file->map;
    if (found.file != current_file() || (map.resource_attributes(found.ref) & RES_PROTECTED)) {
        res_error = rmvResFailed;
        return;
    }
    map.remove(found.type, found.index);
    map.set_attributes(map.attributes() | MAP_CHANGED | MAP_COMPACT);
    res_chain_changed = true;
}

void WriteResource(Handle resource) {
    Found found = find_resource_by_handle(resource);
    if (!found) return;
    const ResourceMap& map = found.file->map;
    if ((map.attributes() & MAP_READ_ONLY) || !(map.resource_attributes(found.ref) & RES_CHANGED)) return;
    res_error = write_resource_now(*found.file, found.ref);
}

}  // namespace tolvar
