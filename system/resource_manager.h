// The resource manager: the chain of open resource files, newest first,
// and the Toolbox routines that find, load, add, change and write their
// resources. No routine raises: each leaves a Macintosh result code in
// ResError and answers 0, -1 or nothing.
//
// Paths and names are counted strings (a length byte, then the bytes)
// unless said otherwise; ids are signed 16-bit; files are named by their
// reference numbers (1 to 256; 0 names none).
#pragma once

#include <cstdint>

#include "core/handles.h"
#include "system/file_layer.h"
#include "system/resource_format.h"

namespace tolvar {

// A four-character code from its text: make_res_type("STR#").
constexpr ResType make_res_type(const char (&code)[5]) {
    return uint32_t(uint8_t(code[0])) | uint32_t(uint8_t(code[1])) << 8 | uint32_t(uint8_t(code[2])) << 16 |
           uint32_t(uint8_t(code[3])) << 24;
}

int16_t ResError();

// Files. The same file opened again (any spelling of its path) answers its
// reference number and leaves the current file alone.
int16_t OpenResFile(const uint8_t* path);
void CreateResFile(const char* path, ResType creator, ResType type);  // C path; does not open it
// As CreateResFile, but answers the new file still open (deletable, see
// os_file_create_new), or none with ResError saying why: while the caller
// holds it nobody can open it exclusively, yet OpenResFile can open it.
OsFile* create_res_file_held(const char* path, ResType creator, ResType type);
void CloseResFile(int16_t refnum);   // writes it back first; closes even when that fails
void UpdateResFile(int16_t refnum);  // all or nothing: a failure keeps the file and the changes
void UseResFile(int16_t refnum);     // 0: no current file
int16_t CurResFile();
int16_t HomeResFile(Handle resource);  // -1 when the handle is no resource
uint16_t GetResFileAttrs(int16_t refnum);
void SetResFileAttrs(int16_t refnum, uint16_t attributes);
void SetResLoad(uint8_t load);
void close_all_res_files();  // newest first, each written back

// Finding and loading. GetResource and GetNamedResource search the current
// file and the files opened before it; the indexed and counting routines
// every open file; the Get1 and Count1 routines the current file only.
Handle GetResource(ResType type, int16_t id);
Handle GetNamedResource(ResType type, const uint8_t* name);
Handle GetIndResource(ResType type, int16_t index);  // index from 1
int16_t CountResources(ResType type);
void GetIndType(ResType* type, int16_t index);       // 0 when out of range
Handle Get1Resource(ResType type, int16_t id);
Handle Get1NamedResource(ResType type, const uint8_t* name);
Handle Get1IndResource(ResType type, int16_t index);
int16_t Count1Resources(ResType type);
int16_t Count1Types();
void Get1IndType(ResType* type, int16_t index);
// Unique over every open file, counting up from 128 and starting again
// there after 32767; when every id is taken it answers one in use.
int16_t UniqueID(ResType type);
bool resource_id_in_use(ResType type, int16_t id);  // in any open file
void LoadResource(Handle resource);
void ReleaseResource(Handle resource);  // disposes the data
void DetachResource(Handle resource);   // the handle now belongs to the caller

// Information.
void GetResInfo(Handle resource, int16_t* id, ResType* type, uint8_t* name);  // name: 256 bytes; any may be null
uint8_t GetResAttrs(Handle resource);
int32_t SizeResource(Handle resource);  // -1 when unknown
void SetResInfo(Handle resource, int16_t id, const uint8_t* name);
void SetResAttrs(Handle resource, uint8_t attributes);
void ChangedResource(Handle resource);

// Changing files.
void AddResource(Handle data, ResType type, int16_t id, const uint8_t* name);  // to the current file
void RmveResource(Handle resource);  // the handle now belongs to the caller
void WriteResource(Handle resource);

// Strings and patterns.
Handle GetString(int16_t id);                                  // 'STR ' id
void GetIndString(uint8_t* out, int16_t id, int16_t index);    // out: 256 bytes; empty when absent
void GetIndPattern(uint8_t* out, int16_t id, int16_t index);   // out: 8 bytes; unchanged when absent
Value get_ind_string_value(int16_t id, int16_t index);         // a new language string
Value res_type_to_string(ResType type);                        // a new language string

// By C path: the reference number of the open file with that path, or -1;
// whether that file is open or OpenResFile accepts it (it is then opened and
// closed again).
int16_t find_open_res_file(const char* path);
bool res_file_exists(const char* path);

// A look at a file that may not be open yet: its reference number (-1 when
// OpenResFile refuses it) and whether the look opened it. end_probe closes
// what the look opened.
struct ResFileProbe {
    int16_t refnum;
    bool opened;
};
ResFileProbe probe_res_file(const char* path);
void end_probe(const ResFileProbe& probe);

}  // namespace tolvar
