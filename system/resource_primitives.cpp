// The resource primitives: the resource manager's routines under their
// Toolbox names in lower case, string lists and help resources. Only
// closeresfile, addresource, rmveresource, updateresfile and writeresource
// raise (after the routine ran, so reserror still holds the code); the
// others leave the outcome in reserror. A primitive that answers a resource
// answers a new resource value, with the handle 0 when nothing was found.
#include "core/errors.h"
#include "core/handles.h"
#include "core/registration.h"
#include "core/list_builder.h"
#include "core/strings.h"
#include "system/file_errors.h"
#include "system/help_resources.h"
#include "system/modules.h"
#include "system/pathnames.h"
#include "system/resource_manager.h"
#include "system/resource_printing.h"

namespace tolvar {

namespace {

// A resource or handle value: its handle. Any other value raises error 2.
Handle resource_argument(Value v) {
    // The tag is tested first, so only a pointer value is asked for its kind.
    if (tag_of(v) != T_POINTER || (pointer_kind(v) != PK_RESOURCE && pointer_kind(v) != PK_HANDLE))
        raise_error(ERR_TYPE, v);
    return cell_data_word(v);
}

// Reference numbers, ids, indexes and attributes: the low 16 bits.
int16_t short_argument(Value v) { return static_cast<int16_t>(v & 0xFFFF); }

// A name as a counted string; nil is no name.
const uint8_t* name_argument(Value v) {
    if (v == nil) return nullptr;
    if (!is_string(v)) raise_error(ERR_TYPE, v);
    return string_to_pascal(v);
}

Value resource_value(Handle h) { return make_pointer_value(reinterpret_cast<void*>(h), PK_RESOURCE); }
// Wraps to signed 16 bits, the counterpart of short_argument: 65535 comes out as -1.
Value short_value(int32_t n) { return make_fixnum(static_cast<int16_t>(n)); }

// The callers run this after success too, so they rely on raise_mac_file_error returning when the
// code is 0. It has to follow the routine directly, before another one replaces the code.
void raise_on_res_error() { raise_mac_file_error(nil, ResError()); }

Value p_openresfile(Value pathname) { return short_value(OpenResFile(pathname_to_os_string(pathname))); }

Value p_closeresfile(Value refnum) {
    // The file is closed even when writing it back failed, so a program that catches the error
    // must not close it again.
    CloseResFile(short_argument(refnum));
    raise_on_res_error();
    return no_value;
}

Value p_reserror() { return short_value(ResError()); }
Value p_curresfile() { return short_value(CurResFile()); }
Value p_homeresfile(Value r) { return short_value(HomeResFile(resource_argument(r))); }

Value p_useresfile(Value refnum) {
    UseResFile(short_argument(refnum));
    return no_value;
}

// Off for nil, no value and an integer whose low byte is 0.
Value p_setresload(Value flag) {
    // Only the low byte of an integer counts, so 256 switches loading off just as 0 does, while
    // 257 switches it on.
    bool off = !is_true_value(flag) || (is_fixnum(flag) && (flag & 0xFF) == 0);
    SetResLoad(off ? 0 : 1);
    return no_value;
}

Value p_countresources(Value type) { return short_value(CountResources(ostype_argument(type))); }
Value p_getindresource(Value type, Value index) {
    return resource_value(GetIndResource(ostype_argument(type), short_argument(index)));
}

Value p_getresource(Value type, Value id_or_name) {
    ResType code = ostype_argument(type);
    // An integer is an id and a string is a name; anything else is a type error. Only the low 16
    // bits of the id are used, so 65664 looks for 128.
    if (is_fixnum(id_or_name)) return resource_value(GetResource(code, short_argument(id_or_name)));
    if (!is_string(id_or_name)) raise_error(ERR_TYPE, id_or_name);
    return resource_value(GetNamedResource(code, string_to_pascal(id_or_name)));
}

Value p_getpicture(Value id) { return resource_value(GetResource(make_res_type("PICT"), short_argument(id))); }

Value p_loadresource(Value r) {
    LoadResource(resource_argument(r));
    return no_value;
}

Value p_releaseresource(Value r) {
    // The value keeps its kind and its handle after the data is disposed, so a program has to stop
    // using it from here on.
    ReleaseResource(resource_argument(r));
    return no_value;
}

Value p_detachresource(Value r) {
    DetachResource(resource_argument(r));
    // The value is changed in place, so every variable holding it now sees a plain handle.
    // resource_argument takes that kind as well, which lets it go straight to addresource.
    set_pointer_kind(r, PK_HANDLE);
    return no_value;
}

Value p_uniqueid(Value type) { return short_value(UniqueID(ostype_argument(type))); }

Value p_getresid(Value r) {
    int16_t id = 0;
    GetResInfo(resource_argument(r), &id, nullptr, nullptr);
    return short_value(id);
}

Value p_getresname(Value r) {
    // Room for the length byte and 255 characters. Starting at zero makes the answer the empty
    // string if GetResInfo stores no name.
    uint8_t name[256] = {0};
    GetResInfo(resource_argument(r), nullptr, nullptr, name);
    return name[0] == 0 ? shared_empty_string : make_string_from_bytes(reinterpret_cast<const char*>(name + 1), name[0]);
}

Value p_getresattrs(Value r) { return make_fixnum(GetResAttrs(resource_argument(r))); }
// A size can pass 16 bits, so it does not go through short_value, which would turn 70000 into
// 4464.
Value p_sizeresource(Value r) { return long_to_value(SizeResource(resource_argument(r))); }

Value p_setresinfo(Value r, Value id, Value name) {
    Handle h = resource_argument(r);
    // The arguments are all converted before SetResInfo runs, so one of the wrong type raises with
    // the resource still unchanged.
    SetResInfo(h, short_argument(id), name_argument(name));
    return no_value;
}

Value p_setresattrs(Value r, Value attributes) {
    SetResAttrs(resource_argument(r), static_cast<uint8_t>(attributes & 0xFF));
    return no_value;
}

Value p_changedresource(Value r) {
    ChangedResource(resource_argument(r));
    return no_value;
}

Value p_addresource(Value h, Value type, Value id, Value name) {
    Handle handle = resource_argument(h);
    ResType code = ostype_argument(type);
    // The arguments have all been checked by the time the routine is entered, so a type error adds
    // nothing to the file.
    AddResource(handle, code, short_argument(id), name_argument(name));
    raise_on_res_error();
    // Reached only when the add succeeded; after a raise the value is still a plain handle owned
    // by the program.
    set_pointer_kind(h, PK_RESOURCE);
    return no_value;
}

Value p_rmveresource(Value r) {
    RmveResource(resource_argument(r));
    raise_on_res_error();
    // The reverse of addresource: the kind changes only once the removal has succeeded, so after a
    // raise the value still counts as a resource.
    set_pointer_kind(r, PK_HANDLE);
    return no_value;
}

Value p_updateresfile(Value refnum) {
    // A failed update keeps the changes, so a program can catch the error and try again.
    UpdateResFile(short_argument(refnum));
    raise_on_res_error();
    return no_value;
}

Value p_writeresource(Value r) {
    WriteResource(resource_argument(r));
    raise_on_res_error();
    return no_value;
}

// The attributes are unsigned 16-bit and skip short_value, so 0x8000 is answered as 32768 and not
// as a negative number.
Value p_getresfileattrs(Value refnum) { return make_fixnum(GetResFileAttrs(short_argument(refnum))); }

Value p_setresfileattrs(Value refnum, Value attributes) {
    SetResFileAttrs(short_argument(refnum), static_cast<uint16_t>(attributes & 0xFFFF));
    return no_value;
}

Value p_count1types() { return short_value(Count1Types()); }

Value p_get1indtype(Value index) {
    // An index out of range gives type 0, which is answered as the empty string instead of an
    // error.
    ResType type = 0;
    Get1IndType(&type, short_argument(index));
    return type == 0 ? shared_empty_string : res_type_to_string(type);
}

Value p_count1resources(Value type) { return short_value(Count1Resources(ostype_argument(type))); }
Value p_get1indresource(Value type, Value index) {
    return resource_value(Get1IndResource(ostype_argument(type), short_argument(index)));
}
Value p_get1resource(Value type, Value id) {
    return resource_value(Get1Resource(ostype_argument(type), short_argument(id)));
}

// The count of a string list: its first two bytes, big-endian and signed;
// 0 for a list shorter than that.
int32_t string_list_count(Handle h) {
    // The size is tested before the two bytes are read, and a handle without data counts as 0. The
    // lock then holds the block in place until the return. Bytes 0x00 0x05 give 5.
    if (GetHandleSize(h) < 2 || handle_is_empty(h)) return 0;
    HandleLock lock(h);
    return static_cast<int16_t>(read_be16(lock.bytes()));
}

// A purged list is loaded again before it is counted.
Value p_get_strings_count(Value r) {
    Handle h = resource_argument(r);
    LoadResource(h);
    return make_fixnum(string_list_count(h));
}

Value p_get_ind_string(Value id, Value index) { return get_ind_string_value(short_argument(id), short_argument(index)); }

Value p_get_nb_string(Value id) {
    Handle h = GetResource(make_res_type("STR#"), short_argument(id));
    // Answers 0 both when there is no such list and when its handle came back without data, so a
    // program cannot tell the two apart by the count.
    return make_fixnum(h == 0 ? 0 : string_list_count(h));
}

// The help walks read the resource loaded again when it was purged.
template <typename F>
auto with_help_data(Value r, F f) {
    Handle h = resource_argument(r);
    LoadResource(h);
    int32_t size = GetHandleSize(h);
    // f still runs when there is no data, with null and size 0, so the help functions it calls
    // must accept that pair.
    if (size <= 0 || handle_is_empty(h)) return f(static_cast<const uint8_t*>(nullptr), 0);
    // The lock lasts until f has returned, so f must finish with the data pointer and not hand it
    // out in its result.
    HandleLock lock(h);
    return f(static_cast<const uint8_t*>(lock.bytes()), size);
}

Value p_help_get_offset(Value r, Value n) {
    int32_t entry = fixnum_payload(n);
    return with_help_data(r, [&](const uint8_t* data, int32_t size) {
        return make_fixnum(help_entry_offset(data, size, entry));
    });
}

Value p_help_get_no(Value r, Value offset) {
    // Takes the whole integer rather than the low 16 bits, so an offset above 32767 is not
    // wrapped.
    int32_t at = fixnum_payload(offset);
    return with_help_data(r, [&](const uint8_t* data, int32_t size) {
        return make_fixnum(help_entry_number(data, size, at));
    });
}

// The names are made while the handle is locked: making a string moves
// heap bodies, never a handle's block.
Value p_help_get_all_name(Value r) {
    return with_help_data(r, [](const uint8_t* data, int32_t size) {
        ListBuilder names;
        // Each entry has its name's length at byte 4 and the name from byte 5: for an entry at 10
        // with a length of 3, the length is at 14 and the name at 15 to 17. A size of 0 or less
        // ends the walk, so at moves forward on every step. The loop has no bounds check of its
        // own and relies on help_entry_size for that.
        for (int32_t at = 0, entry; (entry = help_entry_size(data, size, at)) > 0; at += entry)
            names.add(make_string_from_bytes(reinterpret_cast<const char*>(data + at + 5), data[at + 4]));
        return names.list();
    });
}

// Looks only among the files already open, where reference numbers start at 1 and -1 means none.
// resource-fork-exists? goes further and may open the file to find out.
Value p_openrf(Value pathname) { return truth(find_open_res_file(pathname_to_os_path(pathname)) > 0); }
Value p_resource_fork_exists(Value pathname) {
    std::string path = pathname_to_os_path(pathname);
    return truth(res_file_exists(path.c_str()));
}

}  // namespace

// Binds the language's names to the functions above. The digit in each register_subr call has to
// match the number of arguments its function takes.
void resource_files_module_init() {
    install_resource_printer();
    register_subr1("openresfile", p_openresfile);
    register_subr1("closeresfile", p_closeresfile);
    register_subr0("reserror", p_reserror);
    register_subr0("curresfile", p_curresfile);
    register_subr1("homeresfile", p_homeresfile);
    register_subr1("useresfile", p_useresfile);
    register_subr1("setresload", p_setresload);
    register_subr1("countresources", p_countresources);
    register_subr2("getindresource", p_getindresource);
    register_subr2("getresource", p_getresource);
    register_subr1("getpicture", p_getpicture);
    register_subr1("loadresource", p_loadresource);
    register_subr1("releaseresource", p_releaseresource);
    register_subr1("detachresource", p_detachresource);
    register_subr1("uniqueid", p_uniqueid);
    // Shares the search of uniqueid over every open file, so the id is chosen against all of them
    // and not just the current one.
    register_subr1("unique1id", p_uniqueid);
    register_subr1("getresid", p_getresid);
    register_subr1("getresname", p_getresname);
    register_subr1("getresattrs", p_getresattrs);
    register_subr1("sizeresource", p_sizeresource);
    register_subr3("setresinfo", p_setresinfo);
    register_subr2("setresattrs", p_setresattrs);
    register_subr1("changedresource", p_changedresource);
    register_subr4("addresource", p_addresource);
    register_subr1("rmveresource", p_rmveresource);
    register_subr1("updateresfile", p_updateresfile);
    register_subr1("writeresource", p_writeresource);
    register_subr1("getresfileattrs", p_getresfileattrs);
    register_subr2("setresfileattrs", p_setresfileattrs);
    register_subr0("count1types", p_count1types);
    register_subr1("get1indtype", p_get1indtype);
    register_subr1("count1resources", p_count1resources);
    register_subr2("get1indresource", p_get1indresource);
    register_subr2("get1resource", p_get1resource);
    register_subr1("get-strings-count", p_get_strings_count);
    register_subr2("get-ind-string", p_get_ind_string);
    register_subr1("get-nb-string", p_get_nb_string);
    register_subr2("help-get-offset", p_help_get_offset);
    register_subr2("help-get-no", p_help_get_no);
    register_subr1("help-get-all-name", p_help_get_all_name);
    register_subr1("openrf?", p_openrf);
    register_subr1("resource-fork-exists?", p_resource_fork_exists);
}

}  // namespace tolvar
