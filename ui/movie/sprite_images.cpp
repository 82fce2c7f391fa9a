#include "ui/movie/sprite_images.h"

#include <cstring>

#include "core/errors.h"
#include "core/handles.h"
#include "graphics/colours.h"
#include "graphics/geometry.h"
#include "graphics/pict/draw_picture.h"
#include "ui/movie/movie_files.h"
#include "ui/movie/movie_references.h"
#include "ui/movie/qt_byte_order.h"
#include "ui/movie/quicktime.h"

namespace tolvar {

namespace {

constexpr qt::OSType PIXELS_16 = 16;
constexpr int32_t WORLD_FLAGS = 0x1000;
constexpr qt::CodecType ANIMATION = qt::four_chars("rle ");
constexpr qt::CodecQ QUALITY = 0x400;
constexpr int32_t KEY_FRAME_RATE = 2;
constexpr uint32_t SMALLEST_PICTURE = 10;  // the size word and the frame

// What the picture's drawing procedure is given.
struct PictureReference {
    qt::PicHandle picture;
};

// QuickTime's code of the memory call just made, -108 when it made
// nothing and says nothing.
qt::OSErr memory_result(const void* made) {
    qt::OSErr e = quicktime.mem_error();
    return e ? e : made ? qt::OSErr(0) : qt::MEMORY_FULL;
}

// The bits procedure: the standard one, without dithering.
void __cdecl qt_copy_bits(const qt::BitMap* source, const qt::QdRect* source_rect, const qt::QdRect* destination_rect,
                          int16_t mode, qt::RgnHandle mask) {
    quicktime.std_bits(source, source_rect, destination_rect, static_cast<int16_t>(mode & ~qt::DITHER_COPY), mask);
}

// The picture's frame moved to (0, 0).
qt::QdRect picture_bounds(qt::PicHandle picture) {
    qt::Size size = quicktime.get_handle_size(picture);
    RECT frame = picture_frame_of(reinterpret_cast<const uint8_t*>(*picture), size > 0 ? uint32_t(size) : 0);
    qt::QdRect r{static_cast<int16_t>(frame.top), static_cast<int16_t>(frame.left), static_cast<int16_t>(frame.bottom),
                 static_cast<int16_t>(frame.right)};
    quicktime.offset_rect(&r, static_cast<int16_t>(-r.left), static_cast<int16_t>(-r.top));
    return r;
}

qt::OSErr draw_picture_callback(int16_t message, qt::QdRect* rect, qt::GWorldPtr, qt::OSType type, void* reference) {
    auto* r = static_cast<PictureReference*>(reference);
    switch (message) {
    case DRAW_BEGIN:
    case DRAW_END: return 0;
    case DRAW_BOUNDS: *rect = picture_bounds(r->picture); return 0;
    case DRAW_IMAGE:
        *rect = picture_bounds(r->picture);
        if (type == DRAW_IMAGE_TYPE) draw_picture_in_gworld(r->picture, *rect);
        return 0;
    default: return -1;
    }
}

// A frame of the world's pixels into the block.
qt::OSErr compress_frame(qt::ImageSequence sequence, qt::PixMapHandle pixels, qt::CodecFlags flags, qt::Ptr block,
                         int32_t& size) {
    uint8_t similarity = 0;
    return quicktime.compress_sequence_frame(sequence, pixels, nullptr, flags, block, &size, &similarity, nullptr);
}

}  // namespace

qt::OSErr compress_offscreen_image(DrawProc draw, void* reference, const std::optional<qt::RGBColor>& key,
                                   qt::ImageDescriptionHandle* description, qt::Handle* data) {
    qt::CGrafPtr saved_port = nullptr;
    qt::GDHandle saved_device = nullptr;
    quicktime.get_gworld(&saved_port, &saved_device);
    qt::GWorldPtr world = nullptr;
    qt::ImageDescriptionHandle made_description = nullptr;
    qt::Ptr block = nullptr;
    qt::ImageSequence sequence = 0;
    qt::PixMapHandle pixels = nullptr;
    qt::QdRect rect{0, 0, 0, 0};
    int32_t size = 0;

    qt::OSErr e = draw(DRAW_BEGIN, &rect, nullptr, 0, reference);
    if (!e) e = draw(DRAW_BOUNDS, &rect, nullptr, 0, reference);
    if (!e) e = quicktime.qt_new_gworld(&world, PIXELS_16, &rect, nullptr, nullptr, WORLD_FLAGS);
    if (!e) {
        pixels = quicktime.get_gworld_pix_map(world);
        quicktime.lock_pixels(pixels);
        quicktime.set_gworld(world, nullptr);
        quicktime.clip_rect(&rect);
        quicktime.erase_rect(&rect);
        made_description = quicktime.new_handle(86);
        e = memory_result(made_description);
    }
    if (!e) {
        e = quicktime.compress_sequence_begin(&sequence, pixels, nullptr, &rect, nullptr, 16, ANIMATION, nullptr,
                                              QUALITY, QUALITY, KEY_FRAME_RATE, nullptr, 0, made_description);
    }
    int32_t largest = 0;
    if (!e) e = quicktime.get_max_compression_size(pixels, &rect, 16, QUALITY, ANIMATION, nullptr, &largest);
    if (!e) {
        block = quicktime.new_ptr(largest);
        e = memory_result(block);
    }
    if (!e && !key) {
        quicktime.set_gworld(world, nullptr);
        e = draw(DRAW_IMAGE, &rect, world, DRAW_IMAGE_TYPE, reference);
        if (!e) e = compress_frame(sequence, pixels, 0, block, size);
    } else if (!e) {
        e = compress_frame(sequence, pixels, qt::CODEC_FLAG_UPDATE_PREVIOUS, block, size);
        if (!e) {
            quicktime.set_gworld(world, nullptr);
            qt::RGBColor background{0, 0, 0};
            quicktime.get_back_color(&background);
            quicktime.rgb_back_color(&*key);
            quicktime.erase_rect(&rect);
            quicktime.rgb_back_color(&background);
            e = draw(DRAW_IMAGE, &rect, world, DRAW_IMAGE_TYPE, reference);
        }
        if (!e) e = compress_frame(sequence, pixels, qt::CODEC_FLAG_UPDATE_PREVIOUS, block, size);
    }
    if (!e) {
        quicktime.cd_sequence_end(sequence);
        sequence = 0;
        quicktime.dispose_gworld(world);
        world = nullptr;
        qt::Handle compressed = nullptr;
        e = quicktime.ptr_to_hand(block, &compressed, size);
        if (!e && compressed) {
            *data = compressed;
            *description = made_description;
            made_description = nullptr;
        } else if (!e) {
            e = qt::MEMORY_FULL;
        }
    }
    // Whatever the end, the procedure hears it, and nothing made stays.
    draw(DRAW_END, &rect, world, e ? DRAW_FAILED : 0, reference);
    if (sequence) quicktime.cd_sequence_end(sequence);
    quicktime.set_gworld(saved_port, saved_device);
    if (world) quicktime.dispose_gworld(world);
    if (made_description) quicktime.dispose_handle(made_description);
    if (block) quicktime.dispose_ptr(block);
    return e;
}

void draw_picture_in_gworld(qt::PicHandle picture, const qt::QdRect& rect) {
    qt::GrafPtr port = nullptr;
    quicktime.get_port(&port);
    qt::CQDProcs* remembered = quicktime.get_port_graf_procs(port);
    qt::CQDProcs procs{};
    quicktime.set_std_c_procs(&procs);
    procs.bits = qt_copy_bits;
    quicktime.set_port_graf_procs(port, &procs);
    quicktime.draw_picture(picture, &rect);
    quicktime.set_port_graf_procs(port, remembered);
}

qt::OSErr insert_sprite_image_atoms(qt::QTAtomContainer container, qt::ImageDescriptionHandle description,
                                    int32_t data_size, const void* data, qt::QTAtomID id, qt::Fixed registration_x,
                                    qt::Fixed registration_y, const uint8_t* name) {
    using qt::SPRITE_SHARED_DATA_ATOM, qt::SPRITE_IMAGES_ATOM, qt::SPRITE_IMAGE_ATOM, qt::SPRITE_IMAGE_DATA_ATOM,
        qt::SPRITE_REGISTRATION_ATOM, qt::SPRITE_NAME_ATOM;
    qt::Size described = quicktime.get_handle_size(description);
    qt::Handle copy = quicktime.new_handle(described);
    qt::OSErr e = memory_result(copy);
    if (!e) {
        quicktime.block_move(*description, *copy, described);
        qt_swap_struct_to_big(copy);
    }
    qt::Handle image = nullptr;
    if (!e) {
        image = quicktime.new_handle(0);
        e = memory_result(image);
    }
    if (!e) {
        quicktime.hand_and_hand(copy, image);
        e = quicktime.mem_error();
    }
    if (!e) {
        quicktime.ptr_and_hand(data, image, data_size);
        e = quicktime.mem_error();
    }
    qt::QTAtom shared = 0, images = 0, atom = 0;
    if (!e) {
        shared = quicktime.qt_find_child_by_index(container, 0, SPRITE_SHARED_DATA_ATOM, 1, nullptr);
        if (!shared) e = quicktime.qt_insert_child(container, 0, SPRITE_SHARED_DATA_ATOM, 1, 0, 0, nullptr, &shared);
    }
    if (!e) {
        images = quicktime.qt_find_child_by_index(container, shared, SPRITE_IMAGES_ATOM, 1, nullptr);
        if (!images) e = quicktime.qt_insert_child(container, shared, SPRITE_IMAGES_ATOM, 1, 0, 0, nullptr, &images);
    }
    if (!e) e = quicktime.qt_insert_child(container, images, SPRITE_IMAGE_ATOM, id, 0, 0, nullptr, &atom);
    if (!e) {
        quicktime.h_lock(image);
        e = quicktime.qt_insert_child(container, atom, SPRITE_IMAGE_DATA_ATOM, 1, 0, quicktime.get_handle_size(image), *image,
                                      nullptr);
        quicktime.h_unlock(image);
    }
    if (!e) {
        uint32_t point[2] = {swap32(static_cast<uint32_t>(registration_x)), swap32(static_cast<uint32_t>(registration_y))};
        e = quicktime.qt_insert_child(container, atom, SPRITE_REGISTRATION_ATOM, 1, 0, sizeof point, point, nullptr);
    }
    if (!e) {
        uint8_t characters[256];
        std::memcpy(characters, name + 1, name[0]);
        e = quicktime.qt_insert_child(container, atom, SPRITE_NAME_ATOM, 1, 0, name[0], characters, nullptr);
    }
    if (copy) quicktime.dispose_handle(copy);
    if (image) quicktime.dispose_handle(image);
    return e;
}

Value m_add_image_to_container(Value container, Value picture, Value key_colour, Value image_id, Value registration,
                               Value name) {
    qt::QTAtomContainer c = live_container(container);
    if (tag_of(picture) != T_POINTER || (pointer_kind(picture) != PK_HANDLE && pointer_kind(picture) != PK_RESOURCE)) {
        raise_error(ERR_TYPE, picture);
    }
    Handle h = cell_data_word(picture);
    if (!handle_is_live(h) || uint32_t(GetHandleSize(h)) < SMALLEST_PICTURE) raise_error(ERR_TYPE, picture);
    POINT point = point_from_value(registration);
    qt::Fixed x = static_cast<qt::Fixed>(static_cast<uint32_t>(point.x) << 16);
    qt::Fixed y = static_cast<qt::Fixed>(static_cast<uint32_t>(point.y) << 16);
    std::optional<qt::RGBColor> key;
    if (key_colour != nil) {
        RGBColor c = value_to_rgb_color(key_colour);
        key = qt::RGBColor{c.red, c.green, c.blue};
    }
    qt::QTAtomID id = value_to_long(image_id);
    uint8_t counted[256];
    const uint8_t* given = name_argument(name);
    std::memcpy(counted, given, size_t(given[0]) + 1);

    qt::PicHandle copy = nullptr;
    {
        HandleLock lock(h);
        quicktime.ptr_to_hand(lock.bytes(), &copy, GetHandleSize(h));
    }
    PictureReference reference{copy};
    qt::ImageDescriptionHandle description = nullptr;
    qt::Handle data = nullptr;
    qt::OSErr e = copy ? compress_offscreen_image(draw_picture_callback, &reference, key, &description, &data)
                       : qt::MEMORY_FULL;
    if (!e) {
        quicktime.h_lock(data);
        e = insert_sprite_image_atoms(c, description, quicktime.get_handle_size(data), *data, id, x, y, counted);
        quicktime.h_unlock(data);
    }
    if (data) quicktime.dispose_handle(data);
    if (description) quicktime.dispose_handle(description);
    if (copy) quicktime.dispose_handle(copy);
    check_qt_error(e);
    return no_value;
}

}  // namespace tolvar
