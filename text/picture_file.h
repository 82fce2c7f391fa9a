// The temporary picture file: one resource file of type 'TMP ' that every
// text of the program shares, made by the first picture added, holding
// each distinct picture once as a purgeable 'PICT' resource, and closed
// and deleted at quit.
//
// While it is not open no resource call is made on its behalf: making
// another file current for nothing would let a later call read or remove
// that file's resources. Each operation makes it current and puts the
// previous current file back on every exit.
#pragma once

#include <cstdint>

#include "core/handles.h"

namespace tolvar {

// -1 while no file is open.
extern int16_t picture_file_ref;

// Opens the file when it is not open: made as a temporary resource file,
// then opened; a file made but not opened is deleted again and the file
// error raised.
void open_picture_file();
// Stores a copy of the picture as a new purgeable 'PICT' and answers its
// id; the frame's width and height come back in the out parameters. Error
// 2 when no id is free, the file unchanged.
int16_t store_picture(Handle picture, int16_t& width, int16_t& height);
// The stored bytes of the id are the handle's.
bool stored_picture_equals(int16_t id, Handle picture);
// Removes the resource of the id (the file is written at its next update).
void remove_stored_picture(int16_t id);
// The resource of the id, loaded; 0 when the file is closed or it is gone.
Handle stored_picture(int16_t id);

// The current file for the life of a scope is the picture file, when it
// is open (else nothing changes); the previous one is put back.
class PictureFileCurrent {
public:
    PictureFileCurrent();
    ~PictureFileCurrent();
    PictureFileCurrent(const PictureFileCurrent&) = delete;
    PictureFileCurrent& operator=(const PictureFileCurrent&) = delete;
    bool open() const { return open_; }

private:
    int16_t saved_;
    bool open_;
};

// At quit: the file closed, forgotten and deleted.
void close_picture_file();

}  // namespace tolvar
