// The primitives of the file module: loading, file values and their bytes,
// sizes and positions, and the Macintosh file-system primitives that do not
// exist here. The module's other primitives are in file_attribute_primitives
// and file_copy; all are registered here, in the module's order.
#include "system/file_primitives.h"

#include <cerrno>

#include "core/buffer_pointer.h"
#include "core/errors.h"
#include "core/registration.h"
#include "core/streams.h"
#include "system/file_errors.h"
#include "system/load.h"
#include "system/pathnames.h"
#include "system/temp_files.h"
#include "system/modules.h"

namespace tolvar {

OsFile* file_argument(Value v) {
    if (tag_of(v) != T_POINTER || pointer_kind(v) != PK_FILE || cell_data_word(v) == 0) raise_error(ERR_TYPE, v);
    return cell_data_pointer<OsFile>(v);
}

std::string path_argument(Value pathname) { return pathname_to_os_path(pathname); }

namespace {

Value p_load(Value pathname) {
    load_file(pathname);
    return no_value;
}

Value p_load_from_handle(Value handle, Value load_value) {
    if (tag_of(handle) != T_POINTER) raise_error(ERR_TYPE, handle);
    load_text_handle(cell_data_word(handle), load_value);
    return no_value;
}

Value p_flushvol(Value, Value) { return make_fixnum(0); }

Value p_file_open(Value pathname, Value mode) {
    OsFile* file = open_file_by_pathname(pathname, static_cast<int>(mode & 0xFF), false);
    return make_pointer_value(file, PK_FILE);
}

Value p_file_exists(Value pathname) { return truth(pathname != nil && os_file_exists(pathname_to_os_path(pathname))); }
Value p_dir_exists(Value pathname) { return truth(os_dir_exists(pathname_to_os_path(pathname))); }

// The value forgets the file before it is closed, so that a failing close
// leaves no released block in it.
Value p_file_close(Value v) {
    OsFile* file = file_argument(v);
    cell_of(v)->word1 = 0;
    os_file_close_checked(file);
    return no_value;
}

Value p_file_get_pos(Value v) { return long_to_value(os_file_tell_checked(file_argument(v))); }

Value p_file_set_pos(Value v, Value position) {
    OsFile* file = file_argument(v);
    os_file_seek_checked(file, static_cast<uint32_t>(value_to_long(position)));
    return no_value;
}

Value p_file_read_block(Value v, Value buffer, Value count_value) {
    OsFile* file = file_argument(v);
    int32_t count = value_to_long(count_value);
    BufferPointer pointer(buffer);
    uint8_t* bytes = pointer.through(count, count_value);
    return long_to_value(static_cast<int32_t>(os_file_read_block(file, bytes, static_cast<uint32_t>(count))));
}

Value p_file_write_block(Value v, Value buffer, Value count_value) {
    OsFile* file = file_argument(v);
    int32_t count = value_to_long(count_value);
    BufferPointer pointer(buffer);
    uint8_t* bytes = pointer.through(count, count_value);
    os_file_write_checked(file, bytes, static_cast<uint32_t>(count));
    return no_value;
}

Value p_file_eof(Value v) {
    OsFile* file = file_argument(v);
    return truth(os_file_tell_checked(file) >= os_file_size_checked(file));
}

uint32_t file_read_ch(uint32_t state) {
    uint8_t byte;
    OsFile* file = reinterpret_cast<OsFile*>(state);
    if (!file || os_file_read(file, &byte, 1) != 1) return END_OF_INPUT;
    return byte;
}

int32_t file_write_ch(uint8_t c, uint32_t target) {
    OsFile* file = reinterpret_cast<OsFile*>(target);
    errno = 0;
    if (!file || os_file_write(file, &c, 1) != 1) raise_os_file_error(nil, errno != 0 ? errno : EBADF);
    return c;
}

Value p_file_length(Value v) {
    if (tag_of(v) == T_POINTER) return long_to_value(os_file_size_checked(file_argument(v)));
    FileCloser file(open_file_by_pathname(v, 0, false));
    return long_to_value(os_file_size_checked(file.get()));
}

Value p_file_set_length(Value v, Value length) {
    uint32_t at = static_cast<uint32_t>(value_to_long(length));
    if (tag_of(v) == T_POINTER) {
        OsFile* file = file_argument(v);
        errno = 0;
        if (os_file_set_eof(file, at)) return t_object;
        raise_os_file_error(nil, errno);
        return nil;
    }
    FileCloser file(open_file_by_pathname(v, 2, false));
    bool set = os_file_set_eof(file.get(), at);
    return truth(os_file_close(file.release()) && set);
}

Value p_file_read_only(Value v) { return truth(file_argument(v)->writable == 0); }
Value p_flush_stream(Value) { return no_value; }

Value p_get_drive_name(Value) { mac_fs_unsupported(); }
Value p_tolvar_file_create(Value pathname, Value creator, Value type, Value resource_file, Value visible,
                           Value quiet) {
    return create_file_or_temp(pathname, ostype_argument(creator), ostype_argument(type), is_true_value(resource_file),
                               is_true_value(visible), is_true_value(quiet));
}
Value p_mac_fs1(Value) { mac_fs_unsupported(); }
Value p_mac_fs2(Value, Value) { mac_fs_unsupported(); }
Value p_mac_fs3(Value, Value, Value) { mac_fs_unsupported(); }

}  // namespace

void files_module_init() {
    delete_stale_temp_files();
    register_subr1("load", p_load);
    register_subr2("load-from-handle", p_load_from_handle);
    register_subr2("flushvol", p_flushvol);
    register_subr2("file-open", p_file_open);
    register_subr1("file-exists?", p_file_exists);
    register_subr1("dir-exists?", p_dir_exists);
    register_subr1("file-close", p_file_close);
    register_subr1("file-get-pos", p_file_get_pos);
    register_subr2("file-set-pos", p_file_set_pos);
    register_subr3("file-read-block", p_file_read_block);
    register_subr3("file-write-block", p_file_write_block);
    register_subr1("file-eof?", p_file_eof);
    define_input_character_primitive("file-read-ch", file_read_ch, StreamHolder::POINTER);
    define_output_character_primitive("file-write-ch", file_write_ch, StreamHolder::POINTER);
    register_subr1("file-length", p_file_length);
    register_subr2("file-set-length", p_file_set_length);
    register_subr1("file-read-only?", p_file_read_only);
    register_subr1("flush-stream", p_flush_stream);
    register_subr1("file-creation-time", p_file_creation_time);
    register_subr2("file-set-creation-time", p_file_set_creation_time);
    register_subr1("file-modification-time", p_file_modification_time);
    register_subr2("file-set-modification-time", p_file_set_modification_time);
    register_subr1("create-dir", p_create_dir);
    register_subr1("remove-empty-dir", p_remove_empty_dir);
    register_subr2("file-remove", p_file_remove);
    register_subr2("file-rename", p_file_rename);
    register_subr1("file-get-type", p_file_get_type);
    register_subr1("file-get-creator", p_file_get_creator);
    register_subr1("file-get-visible?", p_file_get_visible);
    register_subr1("file-get-locked?", p_file_get_locked);
    register_subr2("file-set-type", p_file_set_type);
    register_subr2("file-set-creator", p_file_set_creator);
    register_subr2("file-set-visible?", p_file_set_visible);
    register_subr2("file-set-locked?", p_file_set_locked);
    register_subr1("get-drive-name", p_get_drive_name);
    register_subr3("copy-file", p_copy_file);
    register_subr1("volume-space", p_volume_space);
    register_subr1("volume-lock?", p_volume_lock);
    register_subr1("erasable?", p_erasable);
    register_subr6("tolvar-file-create", p_tolvar_file_create);
    register_subr2("open-rf", p_mac_fs2);
    register_subr3("fsread", p_mac_fs3);
    register_subr3("fswrite", p_mac_fs3);
    register_subr2("getfpos", p_mac_fs2);
    register_subr3("setfpos", p_mac_fs3);
    register_subr2("seteof", p_mac_fs2);
    register_subr1("fsclose", p_mac_fs1);
    register_subr2("get-finder-info", p_get_finder_info);
    register_subr2("set-finder-info", p_set_finder_info);
    register_subr2("copy-file-info", p_copy_file_info);
    register_subr1("get-file-info", p_get_file_info);
    register_subr2("set-file-info", p_set_file_info);
    register_subr1("dispose-file-info", p_dispose_file_info);
}

}  // namespace tolvar
