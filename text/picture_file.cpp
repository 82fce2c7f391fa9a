#include "text/picture_file.h"

#include <cstring>
#include <string>

#include "core/errors.h"
#include "graphics/pict/draw_picture.h"
#include "system/file_errors.h"
#include "system/file_layer.h"
#include "system/mac_errors.h"
#include "system/pathnames.h"
#include "system/resource_manager.h"
#include "system/temp_files.h"

namespace tolvar {

int16_t picture_file_ref = -1;

namespace {

constexpr ResType PICT_TYPE = make_res_type("PICT");
constexpr ResType TEMP_TYPE = make_res_type("TMP ");
constexpr uint8_t PURGEABLE = 0x20;

char picture_file_path[1025] = "";

}  // namespace

PictureFileCurrent::PictureFileCurrent() : saved_(CurResFile()), open_(picture_file_ref >= 0) {
    if (open_) UseResFile(picture_file_ref);
}

PictureFileCurrent::~PictureFileCurrent() {
    if (open_) UseResFile(saved_);
}

void open_picture_file() {
    if (picture_file_ref >= 0) return;
    // Another program starting deletes the temporary files nobody holds
    // open: the new file is held from its creation until the resource
    // manager has it open, and it is deleted, when it cannot be opened,
    // while it is still held (its name might name another program's file
    // after).
    OsFile* hold = nullptr;
    std::string path = create_held_temp_res_file(0, TEMP_TYPE, hold);
    if (path.empty()) raise_mac_file_error(nil, ResError() != noErr ? ResError() : int16_t(ioErr));
    std::strncpy(picture_file_path, path.c_str(), sizeof picture_file_path - 1);
    picture_file_path[sizeof picture_file_path - 1] = 0;
    int16_t saved = CurResFile();
    int16_t ref = OpenResFile(c_string_to_pascal(picture_file_path));
    int16_t error = ResError();
    UseResFile(saved);
    if (ref == -1) os_file_delete(picture_file_path);
    os_file_close(hold);
    if (ref != -1) {
        picture_file_ref = ref;
        return;
    }
    picture_file_path[0] = 0;
    raise_mac_file_error(os_path_to_pathname(path.c_str()), error != noErr ? error : int16_t(ioErr));
}

int16_t store_picture(Handle picture, int16_t& width, int16_t& height) {
    PictureFileCurrent current;
    if (!current.open()) raise_mac_file_error(nil, resFNotFound);
    int16_t id = UniqueID(PICT_TYPE);
    // Past the last free id UniqueID answers one in use.
    if (resource_id_in_use(PICT_TYPE, id)) raise_error(ERR_TYPE, make_fixnum(id));
    Handle copy = HandToHand(picture);
    if (!copy) raise_error(ERR_MEMORY, nil);
    RECT frame = get_picture_frame(copy);
    height = static_cast<int16_t>(frame.bottom - frame.top + 4);
    width = static_cast<int16_t>(frame.right - frame.left + 4);
    static const uint8_t no_name[1] = {0};
    AddResource(copy, PICT_TYPE, id, no_name);
    if (int16_t error = ResError()) {
        DisposeHandle(copy);
        raise_mac_file_error(nil, error);
    }
    WriteResource(copy);
    SetResAttrs(copy, static_cast<uint8_t>(GetResAttrs(copy) | PURGEABLE));
    UpdateResFile(picture_file_ref);
    // Only what the file holds may be purged from memory.
    if (ResError() == noErr) HPurge(copy);
    return id;
}

Handle stored_picture(int16_t id) {
    PictureFileCurrent current;
    if (!current.open()) return 0;
    return Get1Resource(PICT_TYPE, id);
}

bool stored_picture_equals(int16_t id, Handle picture) {
    Handle stored = stored_picture(id);
    return stored && handles_equal(stored, picture);
}

void remove_stored_picture(int16_t id) {
    PictureFileCurrent current;
    if (!current.open()) return;
    SetResLoad(0);
    Handle h = Get1Resource(PICT_TYPE, id);
    SetResLoad(1);
    if (!h) return;
    RmveResource(h);
    DisposeHandle(h);
}

void close_picture_file() {
    if (picture_file_ref < 0) return;
    // Held from before its close to its deletion, so that the name deleted
    // is still this file's.
    OsFile* hold = picture_file_path[0] ? os_file_hold(picture_file_path) : nullptr;
    CloseResFile(picture_file_ref);
    picture_file_ref = -1;
    if (picture_file_path[0]) os_file_delete(picture_file_path);
    if (hold) os_file_close(hold);
    picture_file_path[0] = 0;
}

}  // namespace tolvar
