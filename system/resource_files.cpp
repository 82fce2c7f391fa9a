// Opening, creating, closing and writing back resource files; the chain
// and the current file.
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>

#include "system/file_journal.h"
#include "system/mac_errors.h"
#include "system/pathnames.h"
#include "system/reference_numbers.h"
#include "system/resource_chain.h"
#include "system/resource_manager.h"

namespace tolvar {

using namespace rsrc;

std::vector<std::unique_ptr<ResourceFile>> res_chain;
int16_t res_error = noErr;
int16_t current_refnum = 0;
bool res_chain_changed = true;

int res_chain_position(int16_t refnum) {
    for (size_t i = 0; i < res_chain.size(); ++i) {
        if (res_chain[i]->refnum == refnum) return static_cast<int>(i);
    }
    return -1;
}

ResourceFile* res_file_of(int16_t refnum) {
    int i = refnum == 0 ? -1 : res_chain_position(refnum);
    return i < 0 ? nullptr : res_chain[static_cast<size_t>(i)].get();
}

namespace {

ResourceFile* find_by_path(const std::string& canonical) {
    for (const auto& f : res_chain) {
        if (os_paths_equal(f->path.c_str(), canonical.c_str())) return f.get();
    }
    return nullptr;
}

ResourceFile* find_by_identity(const ResourceFile& g) {
    if (!g.identity.known()) return nullptr;
    for (const auto& f : res_chain) {
        if (f->identity == g.identity) return f.get();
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
    } catch (const std::exception&) {  // no memory, or more than a vector holds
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

int16_t OpenResFile(const uint8_t* counted_path) {
    res_error = noErr;
    char path[256];
    std::memcpy(path, counted_path + 1, counted_path[0]);
    path[counted_path[0]] = 0;
    std::string canonical;
    std::unique_ptr<ResourceFile> f;
    try {
        canonical = os_canonical_path(path);
        if (ResourceFile* open = find_by_path(canonical)) return open->refnum;
        res_chain.reserve(res_chain.size() + 1);  // so that joining the chain cannot fail
        f = std::make_unique<ResourceFile>();
    } catch (const std::bad_alloc&) {
        res_error = memFullErr;
        return -1;
    }
    f->path = std::move(canonical);
    // A write-back the program did not live through is undone before the
    // file is read (a file that cannot be written then cannot be opened).
    if (recover_file_journal(f->path) != 0) {
        res_error = bdNamErr;
        return -1;
    }
    f->file = os_file_open(path, true, false);
    if (!f->file) f->file = os_file_open(path, false, false);
    if (!f->file) {
        res_error = bdNamErr;
        return -1;
    }
    f->identity = os_file_identity(f->file);
    if (ResourceFile* open = find_by_identity(*f)) {
        os_file_close(f->file);
        return open->refnum;
    }
    int16_t error;
    try {
        error = read_map(*f);
    } catch (const std::bad_alloc&) {
        error = memFullErr;
    }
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
    res_chain_changed = true;
    // Preloading: a failure leaves its code and the file open.
    for (uint32_t t = 0; t < opened.map.type_count(); ++t) {
        for (uint32_t i = 0; i < opened.map.resource_count(t); ++i) {
            uint32_t ref = opened.map.reference(t, i);
            if (opened.map.resource_attributes(ref) & RES_PRELOAD) load_resource(opened, ref);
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
        res_error = create_failure_code(errno);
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
    int position = refnum == 0 ? -1 : res_chain_position(refnum);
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
    res_chain_changed = true;
}

void UpdateResFile(int16_t refnum) {
    res_error = noErr;
    if (refnum == 0) return;
    ResourceFile* f = res_file_of(refnum);
    res_error = f ? write_back_res_file(*f) : int16_t{resFNotFound};
}

void UseResFile(int16_t refnum) {
    res_error = noErr;
    if (refnum == 0) {
        current_refnum = 0;
        return;
    }
    if (!res_file_of(refnum)) {
        res_error = resFNotFound;
        return;
    }
    current_refnum = refnum;
}

uint16_t GetResFileAttrs(int16_t refnum) {
    res_error = noErr;
    if (refnum == 0) return 0;
    ResourceFile* f = res_file_of(refnum);
    if (!f) {
        res_error = resFNotFound;
        return 0;
    }
    return f->map.attributes();
}

void SetResFileAttrs(int16_t refnum, uint16_t attributes) {
    res_error = noErr;
    if (refnum == 0) return;
    ResourceFile* f = res_file_of(refnum);
    if (!f) {
        res_error = resFNotFound;
        return;
    }
    f->map.set_attributes(attributes);
}

void close_all_res_files() {
    while (!res_chain.empty()) CloseResFile(res_chain.back()->refnum);
}

int16_t find_open_res_file(const char* path) {
    ResourceFile* f = find_by_path(os_canonical_path(path));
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
