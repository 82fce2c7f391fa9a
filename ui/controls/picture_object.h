// PictureObject: a view that shows one picture, drawn at its natural size
// at the view's top-left (inside its frame, scrolled with the view) or
// scaled into the view rect. The picture is the first of the language
// object's slots content, picture-record (a record of a database, loaded
// first) and picture-resource (a resource, loaded first) that is set, else
// the PICT file at real-pathname. With a cache set, the view paints the
// cache's pixels alone.
//
// Pictures are handles held by pointer values of any kind; the ones the
// picture module makes are answered as pointer values of kind handle,
// which their callers own.
#pragma once

#include "core/handles.h"
#include "core/value.h"
#include "ui/window/window_object.h"

namespace tolvar {

class OffscreenWorld;

class PictureObject : public WindowObject {
public:
    bool is_picture() const override { return true; }
    // The cache with the rest.
    void mark() override;
    // No cache, then the window opened.
    void open() override;
    void paint() override;

    // The offscreen the cache names, or null: none set, or disposed of
    // since (dispose-offscreen zeroes the value).
    OffscreenWorld* cached_offscreen() const;

    // An offscreen pointer value, or nil. The value itself, not its
    // address: it lives while the view holds it, and reads as no cache
    // once disposed of.
    Value cache = nil;
};

// The PictureObject of a language object: error 2 with the object when it
// has none.
PictureObject* picture_view_of(Value language_object);

// The handle a pointer value holds: error 2 with the value for any value
// that is no pointer value.
Handle picture_argument(Value v);

// The symbols of the picture module.
struct PictureSymbols {
    Value auto_size, scale_to_fit, content, picture_record, picture_resource, real_pathname;
};
extern PictureSymbols picsym;

}  // namespace tolvar
