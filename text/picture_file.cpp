#include "text/picture_file.h"

#include <cstring>

#include "core/errors.h"
#include "core/rooted_value.h"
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
    // Another program starting may take a temporary file nobody holds
    // open for a stale one and delete it before it is opened: a few tries.
    RootedValue path(nil);
    int16_t error = noErr;
    for (int attempt = 0; attempt < 3 && picture_file_ref < 0; ++attempt) {
        path = create_file_or_temp(nil, 0, TEMP_TYPE, true, false, true);
        if (path == nil) continue;
        const char* os_path = pathname_to_os_path(path);
        std::strncpy(picture_file_path, os_path, sizeof picture_file_path - 1);
        picture_file_path[sizeof picture_file_path - 1] = 0;
        int16_t saved = CurResFile();
        int16_t ref = OpenResFile(c_string_to_pascal(picture_file_path));
        error = ResError();
        UseResFile(saved);
        if (ref != -1) {
            picture_file_ref = ref;
            return;
        }
        os_file_delete(picture_file_path);
        picture_file_path[0] = 0;
    }
    raise_mac_file_error(path, error != noErr ? error : int16_t(ioErr));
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
    CloseResFile(picture_file_ref);
    picture_file_ref = -1;
    if (picture_file_path[0]) os_file_delete(picture_file_path);
    picture_file_path[0] = 0;
}

}  // namespace tolvar
