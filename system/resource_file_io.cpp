// Reading and writing the data of open resource files.
#include <cstring>
#include <new>

#include "core/handles.h"
#include "system/file_rewrite.h"
#include "system/mac_errors.h"
#include "system/resource_chain.h"

namespace tolvar {

using namespace rsrc;

int16_t load_resource_data(ResourceFile& file, uint32_t ref, Handle h) {
    uint32_t offset = file.map.data_offset(ref);
    if (offset == NO_DATA) return noErr;
    uint8_t length_bytes[4];
    if (!os_file_read_at(file.file, DATA_AREA + offset, length_bytes, 4)) return ioErr;
    uint32_t length = read_be32(length_bytes);
    // The record must lie in the data area, also when the file has changed
    // under the map since it was opened.
    if (uint64_t(offset) + 4 + length > file.map.header().data_length) return ioErr;
    if (SetHandleSize(h, length) != 0) return memFullErr;
    if (length > 0) {
        HandleLock lock(h);
        if (os_file_read_block(file.file, lock.bytes(), length) != length) {
            SetHandleSize(h, 0);
            return ioErr;
        }
    }
    if (file.map.resource_attributes(ref) & RES_PURGEABLE) HPurge(h);
    return noErr;
}

int32_t stored_resource_length(ResourceFile& file, uint32_t ref, int16_t& error) {
    uint32_t offset = file.map.data_offset(ref);
    if (offset == NO_DATA) return -1;
    uint8_t length_bytes[4];
    if (!os_file_read_at(file.file, DATA_AREA + offset, length_bytes, 4)) {
        error = ioErr;
        return -1;
    }
    return static_cast<int32_t>(read_be32(length_bytes));
}

namespace {

// Places one changed resource's record in map (a copy of the file's map):
// over its present record when that is long enough, else where the map
// begins, the map moving behind it. The record joins the rewrite; the
// resource's changed bit is cleared in map. A resource whose data is no
// longer held (released, or its handle disposed) keeps its record.
int16_t place_record(ResourceFile& file, ResourceMap& map, uint32_t ref, FileRewrite& rewrite) {
    Handle h = map.handle(ref);
    map.set_resource_attributes(ref, map.resource_attributes(ref) & ~RES_CHANGED);
    if (!handle_is_live(h)) return noErr;
    uint32_t size = static_cast<uint32_t>(GetHandleSize(h));
    int16_t ignored = noErr;
    int32_t present = stored_resource_length(file, ref, ignored);  // map and file.map agree on ref until placed
    if (present < 0 || static_cast<uint32_t>(present) < size) {
        ResourceFileHeader header = map.header();
        uint32_t offset = header.map_offset - DATA_AREA;
        if (offset > MAX_DATA_OFFSET) return dskFulErr;
        if (uint64_t(header.map_offset) + 4 + size + header.map_length > MAX_FILE_SIZE) return dskFulErr;
        map.set_data_offset(ref, offset);
        header.map_offset += size + 4;
        header.data_length += size + 4;
        map.set_header(header);
        map.set_attributes(map.attributes() | MAP_CHANGED | MAP_COMPACT);
    }
    std::vector<uint8_t> record(4 + size);
    write_be32(record.data(), size);
    if (size > 0) {
        HandleLock lock(h);
        std::memcpy(record.data() + 4, lock.bytes(), size);
    }
    rewrite.write(DATA_AREA + map.data_offset(ref), std::move(record));
    return noErr;
}

// The header at offset 0 and the map where the header says, ending the file.
void add_map_writes(const ResourceMap& map, FileRewrite& rewrite) {
    ResourceFileHeader header = map.header();
    std::vector<uint8_t> header_bytes(HEADER_SIZE);
    write_resource_header(header_bytes.data(), header);
    rewrite.write(0, std::move(header_bytes));
    rewrite.write(header.map_offset, map.disk_image());
    rewrite.set_size(header.map_offset + header.map_length);
}

}  // namespace

int16_t write_back_res_file(ResourceFile& file) {
    uint16_t attributes = file.map.attributes();
    if ((attributes & MAP_READ_ONLY) || !(attributes & MAP_CHANGED)) return noErr;
    try {
        ResourceMap next = file.map;
        FileRewrite rewrite(file.file, file.path);
        for (uint32_t t = 0; t < next.type_count(); ++t) {
            for (uint32_t i = 0; i < next.resource_count(t); ++i) {
                uint32_t ref = next.reference(t, i);
                if (!(next.resource_attributes(ref) & RES_CHANGED)) continue;
                if (int16_t error = place_record(file, next, ref, rewrite)) return error;
            }
        }
        if (next.attributes() & MAP_COMPACT) next.compact();
        next.set_attributes(next.attributes() & ~(MAP_CHANGED | MAP_COMPACT));
        add_map_writes(next, rewrite);
        if (!rewrite.commit()) return dskFulErr;
        file.map = std::move(next);
        return noErr;
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
}

int16_t write_resource_now(ResourceFile& file, uint32_t ref) {
    try {
        ResourceMap next = file.map;
        FileRewrite rewrite(file.file, file.path);
        uint32_t map_offset = next.header().map_offset;
        if (int16_t error = place_record(file, next, ref, rewrite)) return error;
        // A record that went where the map was is followed by the map at
        // once, so that the file stays readable until the next write-back.
        if (next.header().map_offset != map_offset) add_map_writes(next, rewrite);
        if (!rewrite.commit()) return dskFulErr;
        file.map = std::move(next);
        return noErr;
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
}

}  // namespace tolvar
