// The chain of open resource files and the Toolbox routines over it.
#include "system/resource_manager.h"

#include <windows.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "core/errors.h"
#include "system/mac_errors.h"
#include "system/pathnames.h"
#include "system/reference_numbers.h"
#include "system/resource_chain.h"

namespace tolvar {

using namespace rsrc;

std::vector<std::unique_ptr<ResourceFile>> res_chain;

namespace {

int16_t res_error = noErr;
int16_t current_refnum = 0;
uint8_t load_flag = 1;

// The distinct types of all open files with their summed counts, rebuilt
// when the chain has changed.
struct TypeCount {
    ResType type;
    int32_t count;
};
std::vector<TypeCount> type_table;
bool chain_changed = true;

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

int chain_position(int16_t refnum) {
    for (size_t i = 0; i < res_chain.size(); ++i) {
        if (res_chain[i]->refnum == refnum) return static_cast<int>(i);
    }
    return -1;
}

ResourceFile* file_of(int16_t refnum) {
    int i = refnum == 0 ? -1 : chain_position(refnum);
    return i < 0 ? nullptr : res_chain[static_cast<size_t>(i)].get();
}

ResourceFile* current_file() { return file_of(current_refnum); }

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
int current_position() { return current_refnum == 0 ? -1 : chain_position(current_refnum); }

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

// A found resource's handle: made and loaded when it has none, loaded again
// when purged (unless loading is off). 0 when the load failed.
Handle load_found(const Found& found) {
    ResourceMap& map = found.file->map;
    Handle h = map.handle(found.ref);
    if (h == 0 || !handle_is_live(h)) {
        h = new_empty_handle();
        if (h == 0) {
            res_error = memFullErr;
            return 0;
        }
        map.set_handle(found.ref, h);
    } else if (load_flag == 0 || !handle_is_empty(h)) {
        return h;
    }
    int16_t error = load_resource_data(*found.file, found.ref, h);
    if (error != noErr) {
        res_error = error;
        return 0;
    }
    return h;
}

Handle answer(const Found& found) {
    if (!found) {
        res_error = resNotFound;
        return 0;
    }
    return load_found(found);
}

void rebuild_type_table() {
    if (!chain_changed) return;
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
    chain_changed = false;
}

bool id_in_use(ResType type, int16_t id) {
    for (const auto& f : res_chain) {
        const ResourceMap& map = f->map;
        for (uint32_t t = 0; t < map.type_count(); ++t) {
            if (map.type_at(t) != type) continue;
            for (uint32_t i = 0; i < map.resource_count(t); ++i) {
                if (map.id(map.reference(t, i)) == id) return true;
            }
        }
    }
    return false;
}

// The full path with long names, so that every spelling of one path reads
// the same; the path as given when the platform cannot say.
std::string canonical_path(const char* path) {
    char full[MAX_PATH * 2];
    DWORD n = GetFullPathNameA(path, sizeof full, full, nullptr);
    if (n == 0 || n >= sizeof full) return path;
    char long_path[MAX_PATH * 2];
    DWORD m = GetLongPathNameA(full, long_path, sizeof long_path);
    if (m == 0 || m >= sizeof long_path) return full;
    return long_path;
}

ResourceFile* find_by_path(const std::string& canonical) {
    for (const auto& f : res_chain) {
        if (os_paths_equal(f->path.c_str(), canonical.c_str())) return f.get();
    }
    return nullptr;
}

void identify(ResourceFile& f) {
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileInformationByHandle(static_cast<HANDLE>(f.file->handle), &info)) {
        f.volume = info.dwVolumeSerialNumber;
        f.file_index = (uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    } else {
        f.volume = 0;
        f.file_index = 0;
    }
}

ResourceFile* find_by_identity(const ResourceFile& g) {
    if (g.file_index == 0) return nullptr;
    for (const auto& f : res_chain) {
        if (f->volume == g.volume && f->file_index == g.file_index) return f.get();
    }
    return nullptr;
}

// Reads and checks the header and the whole map; then every record the map
// names must lie in the data area, none overlapping another.
int16_t read_map(ResourceFile& f) {
    uint8_t first[DATA_AREA];
    if (!os_file_read_at(f.file, 0, first, DATA_AREA)) return ioErr;
    int32_t size = os_file_size(f.file);
    if (size < 0) return ioErr;
    if (int16_t error = check_resource_header(first, static_cast<uint32_t>(size))) return error;
    ResourceFileHeader header = read_resource_header(first);
    std::vector<uint8_t> bytes;
    try {
        bytes.resize(header.map_length);
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    if (os_file_seek(f.file, header.map_offset) != static_cast<int32_t>(header.map_offset)) return ioErr;
    if (os_file_read_block(f.file, bytes.data(), header.map_length) != header.map_length) return bdNamErr;
    if (int16_t error = validate_resource_map(bytes.data(), header)) return error;
    f.map = ResourceMap(std::move(bytes));

    std::vector<DataRecord> records;
    for (uint32_t t = 0; t < f.map.type_count(); ++t) {
        for (uint32_t i = 0; i < f.map.resource_count(t); ++i) {
            uint32_t ref = f.map.reference(t, i);
            int16_t error = noErr;
            int32_t length = stored_resource_length(f, ref, error);
            if (error) return error;
            if (f.map.data_offset(ref) != NO_DATA)
                records.push_back({f.map.data_offset(ref), static_cast<uint32_t>(length)});
        }
    }
    return check_data_records(records.data(), static_cast<uint32_t>(records.size()), header.data_length);
}

void dispose_resource_handles(ResourceMap& map) {
    for (uint32_t t = 0; t < map.type_count(); ++t) {
        for (uint32_t i = 0; i < map.resource_count(t); ++i) {
            uint32_t ref = map.reference(t, i);
            DisposeHandle(map.handle(ref));
            map.set_handle(ref, 0);
        }
    }
}

}  // namespace

int16_t ResError() { return res_error; }

int16_t OpenResFile(const uint8_t* counted_path) {
    res_error = noErr;
    char path[256];
    std::memcpy(path, counted_path + 1, counted_path[0]);
    path[counted_path[0]] = 0;
    std::string canonical = canonical_path(path);
    if (ResourceFile* open = find_by_path(canonical)) return open->refnum;

    auto f = std::unique_ptr<ResourceFile>(new (std::nothrow) ResourceFile{});
    if (!f) {
        res_error = memFullErr;
        return -1;
    }
    f->path = canonical;
    f->file = os_file_open(path, true, false);
    if (!f->file) f->file = os_file_open(path, false, false);
    if (!f->file) {
        res_error = bdNamErr;
        return -1;
    }
    identify(*f);
    if (ResourceFile* open = find_by_identity(*f)) {
        os_file_close(f->file);
        return open->refnum;
    }
    int16_t error = read_map(*f);
    if (error == noErr && (f->refnum = refnum_allocate(f->file)) < 0) error = bdNamErr;
    if (error != noErr) {
        os_file_close(f->file);
        res_error = error;
        return -1;
    }
    ResourceMap& map = f->map;
    map.set_attributes(map.attributes() & ~(MAP_CHANGED | MAP_COMPACT));
    for (uint32_t t = 0; t < map.type_count(); ++t) {
        for (uint32_t i = 0; i < map.resource_count(t); ++i) map.set_handle(map.reference(t, i), 0);
    }
    res_chain.push_back(std::move(f));
    ResourceFile& opened = *res_chain.back();
    current_refnum = opened.refnum;
    chain_changed = true;
    // Preloading: a failure leaves its code and the file open.
    for (uint32_t t = 0; t < opened.map.type_count(); ++t) {
        for (uint32_t i = 0; i < opened.map.resource_count(t); ++i) {
            uint32_t ref = opened.map.reference(t, i);
            if (opened.map.resource_attributes(ref) & RES_PRELOAD) load_found({&opened, t, i, ref});
        }
    }
    return opened.refnum;
}

void CreateResFile(const char* path, ResType creator, ResType type) {
    res_error = noErr;
    if (os_file_exists(path) || os_dir_exists(path)) {
        res_error = dupFNErr;
        return;
    }
    OsFile* file = os_file_create_new(path);
    if (!file) {
        res_error = errno == EEXIST ? dupFNErr : (errno == EACCES || errno == EROFS || errno == EPERM) ? wPrErr : bdNamErr;
        return;
    }
    uint8_t bytes[EMPTY_FILE_SIZE];
    build_empty_resource_file(bytes, path, type, creator);
    bool written = os_file_write(file, bytes, EMPTY_FILE_SIZE) == EMPTY_FILE_SIZE;
    os_file_close(file);
    if (!written) {
        DeleteFileA(path);  // a half-made file would block the next try
        res_error = ioErr;
    }
}

void CloseResFile(int16_t refnum) {
    res_error = noErr;
    int position = refnum == 0 ? -1 : chain_position(refnum);
    if (position < 0) {
        res_error = resFNotFound;
        return;
    }
    std::unique_ptr<ResourceFile> f = std::move(res_chain[static_cast<size_t>(position)]);
    res_error = write_back_res_file(*f);
    res_chain.erase(res_chain.begin() + position);
    if (current_refnum == refnum) current_refnum = position > 0 ? res_chain[static_cast<size_t>(position - 1)]->refnum : 0;
    dispose_resource_handles(f->map);
    os_file_close(f->file);
    refnum_free(refnum);
    chain_changed = true;
}

void UpdateResFile(int16_t refnum) {
    res_error = noErr;
    if (refnum == 0) return;
    ResourceFile* f = file_of(refnum);
    res_error = f ? write_back_res_file(*f) : int16_t{resFNotFound};
}

void UseResFile(int16_t refnum) {
    res_error = noErr;
    if (refnum == 0) {
        current_refnum = 0;
        return;
    }
    if (!file_of(refnum)) {
        res_error = resFNotFound;
        return;
    }
    current_refnum = refnum;
}

int16_t CurResFile() { return current_refnum; }

int16_t HomeResFile(Handle resource) {
    Found found = find_resource_by_handle(resource);
    return found ? found.file->refnum : -1;
}

uint16_t GetResFileAttrs(int16_t refnum) {
    res_error = noErr;
    if (refnum == 0) return 0;
    ResourceFile* f = file_of(refnum);
    if (!f) {
        res_error = resFNotFound;
        return 0;
    }
    return f->map.attributes();
}

void SetResFileAttrs(int16_t refnum, uint16_t attributes) {
    res_error = noErr;
    if (refnum == 0) return;
    ResourceFile* f = file_of(refnum);
    if (!f) {
        res_error = resFNotFound;
        return;
    }
    f->map.set_attributes(attributes);
}

void SetResLoad(uint8_t load) { load_flag = load; }

void close_all_res_files() {
    while (!res_chain.empty()) CloseResFile(res_chain.back()->refnum);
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

// Past 32,767 the ids to try start again at 128.
int16_t UniqueID(ResType type) {
    if (!unique_type_set || type != unique_type) {
        unique_type_set = true;
        unique_type = type;
        unique_next = 128;
    }
    for (int tries = 0; tries < 65536; ++tries) {
        if (unique_next > 32767) unique_next = 128;
        if (!id_in_use(type, static_cast<int16_t>(unique_next))) break;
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
    chain_changed = true;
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
    chain_changed = true;
}

void WriteResource(Handle resource) {
    Found found = find_resource_by_handle(resource);
    if (!found) return;
    const ResourceMap& map = found.file->map;
    if ((map.attributes() & MAP_READ_ONLY) || !(map.resource_attributes(found.ref) & RES_CHANGED)) return;
    res_error = write_resource_now(*found.file, found.ref);
}

int16_t find_open_res_file(const char* path) {
    ResourceFile* f = find_by_path(canonical_path(path));
    return f ? f->refnum : -1;
}

ResFileProbe probe_res_file(const char* path) {
    int16_t open = find_open_res_file(path);
    if (open > 0) return {open, false};
    size_t before = res_chain.size();
    int16_t refnum = OpenResFile(c_string_to_pascal(path));
    return {refnum, refnum > 0 && res_chain.size() > before};
}

void end_probe(const ResFileProbe& probe) {
    if (probe.opened) CloseResFile(probe.refnum);
}

bool res_file_exists(const char* path) {
    ResFileProbe probe = probe_res_file(path);
    end_probe(probe);
    return probe.refnum > 0;
}

}  // namespace tolvar
