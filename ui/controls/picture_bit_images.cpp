#include "ui/controls/picture_bit_images.h"

#include "core/handles.h"
#include "core/memory.h"
#include "core/registration.h"
#include "core/value.h"
#include "graphics/geometry.h"
#include "graphics/pict/dib_picture.h"
#include "graphics/pict/draw_picture.h"
#include "graphics/pict/pict_opcodes.h"
#include "graphics/pict/pict_pixmaps.h"
#include "graphics/pict/pict_reader.h"
#include "ui/controls/picture_object.h"

namespace tolvar {

namespace {

// The bit images with a mask region, which the interpreter does not draw.
constexpr uint16_t PICT_BITS_RGN = 0x91;
constexpr uint16_t PICT_PACK_BITS_RGN = 0x99;
constexpr uint16_t PICT_DIRECT_BITS_RGN = 0x9B;
constexpr uint16_t DITHER = 0x40;

enum class Walk { bitmap_rect, get_mode, set_mode };

bool in(uint16_t op, uint16_t first, uint16_t last) { return op >= first && op <= last; }

// The opcodes each walk steps over; any other stops it.
bool stepped_over(uint16_t op, Walk walk) {
    if (op == PICT_NOP || op == PICT_DEF_HILITE || in(op, PICT_CLIP, PICT_BK_COLOR) || op == PICT_RGB_FG_COL ||
        op == PICT_RGB_BK_COL || op == PICT_OP_COLOR || in(op, PICT_LINE, PICT_SHORT_LINE_FROM) ||
        in(op, PICT_RESERVED_2C, PICT_RESERVED_2F) || in(op, PICT_FRAME_RECT, PICT_FILL_RECT) ||
        in(op, PICT_FRAME_RRECT, PICT_ERASE_RRECT) || in(op, PICT_FRAME_OVAL, PICT_FILL_OVAL) ||
        in(op, PICT_FRAME_SAME_ARC, PICT_FILL_SAME_ARC) || op == PICT_SHORT_COMMENT || op == PICT_LONG_COMMENT) {
        return true;
    }
    return walk == Walk::bitmap_rect &&
           (in(op, PICT_FRAME_SAME_RECT, PICT_FILL_SAME_RECT) || in(op, PICT_FRAME_SAME_RRECT, PICT_ERASE_SAME_RRECT) ||
            in(op, PICT_FRAME_SAME_OVAL, PICT_FILL_SAME_OVAL) || in(op, PICT_FRAME_ARC, PICT_FILL_ARC) ||
            op == PICT_FRAME_POLY || op == PICT_PAINT_POLY);
}

bool is_bit_image(uint16_t op, Walk walk) {
    if (op == PICT_BITS_RECT || op == PICT_PACK_BITS_RECT || op == PICT_DIRECT_BITS_RECT) return true;
    return walk == Walk::bitmap_rect && (op == PICT_BITS_RGN || op == PICT_PACK_BITS_RGN || op == PICT_DIRECT_BITS_RGN);
}

bool has_base_address(uint16_t op) { return op == PICT_DIRECT_BITS_RECT || op == PICT_DIRECT_BITS_RGN; }

// The header opcode's 24 bytes, at the read position: the bitmap-rect walk
// goes on over an extended or a version -1 header only; set-picture-mode
// stops at an extended header whose resolutions are not 72 dots an inch.
bool header_stepped_over(const PictReader& in, Walk walk) {
    const uint8_t* h = in.position;
    bool extended = h[0] == 0xFF && h[1] == 0xFE;
    switch (walk) {
    case Walk::bitmap_rect: return h[0] == 0xFF && (h[1] == 0xFE || h[1] == 0xFF);
    case Walk::get_mode: return true;
    case Walk::set_mode: return !extended || (read_be16(h + 4) == 72 && read_be16(h + 8) == 72);
    }
    return false;
}

enum class Met { bit_image, end, stop };

// A walk over a picture's opcodes.
class OpcodeWalk {
public:
    OpcodeWalk(const uint8_t* bytes, uint32_t size, int version, Walk walk)
        : in(bytes, size), version(version), walk_(walk) {
        in.skip(pict_first_opcode(version));
    }

    // To the next bit image (its opcode read), the end or a stop.
    Met next(uint16_t& opcode) {
        for (;;) {
            uint16_t op = version == 2 ? in.read_word() : in.read_byte();
            if (in.damaged) return Met::stop;
            if (op == PICT_END) return Met::end;
            if (is_bit_image(op, walk_)) {
                opcode = op;
                return Met::bit_image;
            }
            if (op == PICT_HEADER) {
                if (!in.has(24) || !header_stepped_over(in, walk_)) return Met::stop;
            } else if (!stepped_over(op, walk_)) {
                return Met::stop;
            }
            int64_t length = pict_data_length(in, pict_opcode(op), version);
            if (length < 0 || !in.skip(uint64_t(length))) return Met::stop;
        }
    }

    PictReader in;
    const int version;

private:
    Walk walk_;
};

struct BitImage {
    bool pixmap;
    uint32_t mode_offset;  // of the mode word, from the picture's start
    uint16_t mode;
};

bool readable_pixel_size(int size) {
    return size == 1 || size == 2 || size == 4 || size == 8 || size == 16 || size == 32;
}

// A bit image's record after its opcode, stepped over as the pixel-map
// drawer reads it, the position then rounded to even in version 2. False
// when it cannot be read: a PixMap with an odd rowBytes, a BitsRect with
// rowBytes above 7, a packType of 5 or more, a pixel size with no rule,
// packType 2 with rowBytes no multiple of 3, no width or height, or
// anything that runs past the picture.
bool read_bit_image(PictReader& in, uint16_t opcode, int version, BitImage& out) {
    if (has_base_address(opcode) && !in.skip(4)) return false;
    if (!in.has(10)) return false;
    const uint16_t row_bytes_word = in.read_word();
    out.pixmap = (row_bytes_word & 0x8000) != 0;
    const int32_t row_bytes = row_bytes_word & 0x7FFF;
    const int16_t top = in.read_short(), left = in.read_short(), bottom = in.read_short(), right = in.read_short();
    const int64_t width = int64_t(right) - left, height = int64_t(bottom) - top;
    if (width <= 0 || height <= 0) return false;
    if (out.pixmap && (row_bytes & 1)) return false;
    if (opcode == PICT_BITS_RECT && row_bytes > 7) return false;
    int pack_type = 0, pixel_size = 1;
    if (out.pixmap) {
        if (!in.has(36)) return false;
        in.skip(2);  // pmVersion
        pack_type = in.read_word();
        in.skip(14);  // packSize, hRes, vRes, pixelType
        pixel_size = in.read_word();
        in.skip(16);  // cmpCount, cmpSize, planeBytes, pmTable, pmReserved
        if (pack_type >= 5 || !readable_pixel_size(pixel_size) || (pack_type == 2 && row_bytes % 3)) return false;
        if (pixel_size <= 8) {
            const uint8_t* table = in.take(8);
            if (!table || !in.skip((uint64_t(read_be16(table + 6)) + 1) * 8)) return false;
        }
    }
    if (!in.skip(16)) return false;  // srcRect, dstRect
    const uint8_t* mode = in.take(2);
    if (!mode) return false;
    out.mode_offset = static_cast<uint32_t>(mode - in.start);
    out.mode = read_be16(mode);
    if (opcode & 1) {
        int64_t region = pict_data_length(in, PictOpcode{PictData::region, 0}, version);
        if (region < 0 || !in.skip(uint64_t(region))) return false;
    }
    // The rows, as the drawers take them.
    bool packed;
    uint64_t stored = uint64_t(row_bytes);
    if (out.pixmap) {
        if (pack_type == 0 && pixel_size == 16) pack_type = 3;
        if (pack_type == 0 && pixel_size == 32) pack_type = 4;
        packed = pack_type != 1 && row_bytes >= 8;
        if (packed && pack_type == 2 && pixel_size > 8) packed = false, stored = uint64_t(width) * 3;
    } else {
        packed = opcode != PICT_BITS_RECT && opcode != PICT_BITS_RGN && row_bytes >= 8;
    }
    if (!packed) {
        if (!in.skip(stored * uint64_t(height))) return false;
    } else {
        const bool words = pict_row_counts_in_words(in, row_bytes);
        for (int64_t y = 0; y < height; ++y) {
            uint32_t count = words ? in.read_word() : in.read_byte();
            if (in.damaged || !in.skip(count)) return false;
        }
    }
    if (version == 2 && (in.offset() & 1) && in.bytes_left()) ++in.position;
    return true;
}

// The picture's bytes, locked for a scope.
struct PictureBytes {
    explicit PictureBytes(Handle h) : lock(h), size(static_cast<uint32_t>(GetHandleSize(h))) {}
    HandleLock lock;
    uint32_t size;
};

}  // namespace

RECT picture_bitmap_rect(const uint8_t* bytes, uint32_t size) {
    RECT frame = picture_frame_of(bytes, size);
    if (is_dib_picture(bytes, size)) return frame;
    int version = pict_version(bytes, size);
    if (!version) return frame;
    OpcodeWalk walk(bytes, size, version, Walk::bitmap_rect);
    uint16_t opcode;
    if (walk.next(opcode) != Met::bit_image) return frame;
    if (has_base_address(opcode) && !walk.in.skip(4)) return frame;
    if (!walk.in.has(10)) return frame;
    walk.in.skip(2);
    LONG top = walk.in.read_word(), left = walk.in.read_word(), bottom = walk.in.read_word(),
         right = walk.in.read_word();
    return RECT{left, top, right, bottom};
}

PictureMode picture_mode(const uint8_t* bytes, uint32_t size) {
    if (is_dib_picture(bytes, size)) return PictureMode{PictureMode::mode, 0};
    int version = pict_version(bytes, size);
    if (!version) return PictureMode{PictureMode::not_a_picture, 0};
    OpcodeWalk walk(bytes, size, version, Walk::get_mode);
    bool found = false;
    uint16_t mode = 0;
    for (;;) {
        uint16_t opcode;
        switch (walk.next(opcode)) {
        case Met::end: return found ? PictureMode{PictureMode::mode, mode} : PictureMode{PictureMode::none, 0};
        case Met::stop: return PictureMode{PictureMode::none, 0};
        case Met::bit_image: break;
        }
        BitImage image{};
        if (found || !read_bit_image(walk.in, opcode, version, image)) return PictureMode{PictureMode::none, 0};
        found = true;
        mode = image.mode & ~DITHER;
    }
}

void set_picture_mode(uint8_t* bytes, uint32_t size, uint16_t mode) {
    if (is_dib_picture(bytes, size)) return;
    int version = pict_version(bytes, size);
    if (!version) return;
    OpcodeWalk walk(bytes, size, version, Walk::set_mode);
    uint16_t opcode;
    while (walk.next(opcode) == Met::bit_image) {
        BitImage image{};
        bool readable = read_bit_image(walk.in, opcode, version, image);
        // The mode word, read whole inside the picture, is rewritten even
        // when the rows after it run short, as the drawer draws them.
        if (image.mode_offset) {
            uint16_t now = image.pixmap ? (mode & ~DITHER) | (image.mode & DITHER) : mode;
            write_be16(bytes + image.mode_offset, now);
        }
        if (!readable) return;
    }
}

namespace {

Value p_get_picture_bitmap_rect(Value picture, Value selector) {
    RECT r;
    {
        PictureBytes p(picture_argument(picture));
        r = picture_bitmap_rect(p.lock.bytes(), p.size);
    }
    return rect_select(r, selector);
}

Value p_get_picture_mode(Value picture) {
    PictureMode m;
    {
        PictureBytes p(picture_argument(picture));
        m = picture_mode(p.lock.bytes(), p.size);
    }
    switch (m.kind) {
    case PictureMode::mode: return make_fixnum(m.value);
    case PictureMode::none: return nil;
    case PictureMode::not_a_picture: return cons(make_fixnum(1), nil);
    }
    return nil;
}

Value p_set_picture_mode(Value picture, Value mode) {
    uint16_t m = static_cast<uint16_t>(value_to_long(mode));
    PictureBytes p(picture_argument(picture));
    set_picture_mode(p.lock.bytes(), p.size, m);
    return no_value;
}

}  // namespace

void register_picture_bit_image_primitives() {
    register_subr2("get-picture-bitmap-rect", p_get_picture_bitmap_rect);
    register_subr1("get-picture-mode", p_get_picture_mode);
    register_subr2("set-picture-mode", p_set_picture_mode);
}

}  // namespace tolvar
