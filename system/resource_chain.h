// Inside the resource manager: the open files and the reading and writing
// of their data. Other code uses resource_manager.h.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "system/file_layer.h"
#include "system/resource_map.h"

namespace tolvar {

struct ResourceFile {
    int16_t refnum;
    std::string path;  // the full path, long names, as the file was found
    FileIdentity identity;  // unknown when the platform gives none
    OsFile* file;
    ResourceMap map;
};

// Oldest first: the chain head, the newest file, is the last.
extern std::vector<std::unique_ptr<ResourceFile>> res_chain;
extern int16_t res_error;       // what ResError answers
extern int16_t current_refnum;  // 0 when no file is current
extern bool res_chain_changed;  // set by every open, close, add and remove

int res_chain_position(int16_t refnum);  // -1 when not open
ResourceFile* res_file_of(int16_t refnum);

// A reference's handle: made and loaded when it has none, loaded again when
// purged (unless loading is off). 0, with res_error, when the load failed.
Handle load_resource(ResourceFile& file, uint32_t ref);

// Reads a resource's record into h (a data offset of 0xFFFFFF leaves h as
// it is). Answers 0, -36 or -108.
int16_t load_resource_data(ResourceFile& file, uint32_t ref, Handle h);
// The stored length of a resource's record; -1 when it has none, and with
// the code -36 when it cannot be read.
int32_t stored_resource_length(ResourceFile& file, uint32_t ref, int16_t& error);
// The write-back of a changed map, all or nothing: 0, -34 or -108; the map
// in memory changes only when the file did.
int16_t write_back_res_file(ResourceFile& file);
// Writes one changed resource's data now, keeping the file whole. 0, -34 or
// -108.
int16_t write_resource_now(ResourceFile& file, uint32_t ref);

}  // namespace tolvar
