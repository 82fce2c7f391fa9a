#include "ui/movie/engine/engine_compression.h"

#include <cstring>
#include <map>
#include <new>

#include "ui/movie/engine/engine_memory.h"
#include "ui/movie/engine/movie_codecs.h"

namespace tolvar::engine {

namespace {

constexpr qt::OSType ANIMATION = qt::four_chars("rle ");
constexpr qt::OSType PIXELS_16 = 16;  // k16BE555PixelFormat
constexpr qt::OSType PIXELS_32 = 32;  // k32ARGBPixelFormat
constexpr int16_t DESCRIPTION_SIZE = 86;

struct Sequence {
    EnginePort* source;
    qt::QdRect rect;
    int32_t key_frame_rate;
    qt::CodecQ spatial, temporal;
    qt::ImageDescriptionHandle description;
    int32_t frames = 0;
    std::vector<uint16_t> previous;  // empty: none kept
    std::vector<uint16_t> current;
    std::vector<uint8_t> coded;
};

std::map<qt::ImageSequence, Sequence>& sequences() {
    static std::map<qt::ImageSequence, Sequence> live;
    return live;
}

int32_t width_of(const qt::QdRect& r) { return r.right - r.left; }
int32_t height_of(const qt::QdRect& r) { return r.bottom - r.top; }

bool inside(const qt::QdRect& r, const qt::QdRect& bounds) {
    return r.left >= bounds.left && r.top >= bounds.top && r.right <= bounds.right && r.bottom <= bounds.bottom &&
           r.left < r.right && r.top < r.bottom;
}

EnginePort* world_of_pixels(qt::PixMapHandle pixels) {
    auto* p = find<EnginePixels>(pixels, Kind::pixels);
    return p && p->port->bits ? p->port : nullptr;
}

qt::OSErr qt_new_gworld(qt::GWorldPtr* world, qt::OSType format, const qt::QdRect* bounds, qt::CTabHandle,
                        qt::GDHandle, int32_t) {
    if (!world) return qt::PARAMETER_ERROR;
    *world = nullptr;
    if (!bounds || width_of(*bounds) <= 0 || height_of(*bounds) <= 0 || width_of(*bounds) > MAX_FRAME_SIDE ||
        height_of(*bounds) > MAX_FRAME_SIDE) {
        return qt::PARAMETER_ERROR;
    }
    if (format != PIXELS_16 && format != PIXELS_32) return qt::PARAMETER_ERROR;  // a format it does not keep
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width_of(*bounds);
    info.bmiHeader.biHeight = -height_of(*bounds);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = static_cast<WORD>(format);
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC dc = bitmap ? CreateCompatibleDC(nullptr) : nullptr;
    EnginePort* port = dc ? new (std::nothrow) EnginePort : nullptr;
    if (!port) {
        if (dc) DeleteDC(dc);
        if (bitmap) DeleteObject(bitmap);
        return qt::MEMORY_FULL;
    }
    port->dc = dc;
    port->bitmap = bitmap;
    port->owns_bitmap = true;
    port->dc_bitmap = SelectObject(dc, bitmap);
    port->bits = bits;
    port->depth = static_cast<int32_t>(format);
    port->stride = (width_of(*bounds) * port->depth / 8 + 3) & ~3;
    port->bounds = *bounds;
    SetWindowOrgEx(dc, bounds->left, bounds->top, nullptr);
    try {
        register_object(port, true);
        register_object(&port->pixels, false);
    } catch (const std::bad_alloc&) {
        unregister_object(port, true);
        SelectObject(dc, port->dc_bitmap);
        DeleteDC(dc);
        DeleteObject(bitmap);
        delete port;
        return qt::MEMORY_FULL;
    }
    *world = reference_of<qt::GWorldPtr>(port);
    return qt::NO_ERR;
}

// The 86 bytes QuickTime's sequence fills, in native order.
void fill_description(Sequence& s) {
    uint8_t* d = reinterpret_cast<uint8_t*>(*s.description);
    std::memset(d, 0, DESCRIPTION_SIZE);
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(d + at, &v, 4); };
    auto put16 = [&](size_t at, uint16_t v) { std::memcpy(d + at, &v, 2); };
    put32(0, DESCRIPTION_SIZE);
    put32(4, ANIMATION);
    put32(20, qt::four_chars("appl"));
    put32(24, s.temporal);
    put32(28, s.spatial);
    put16(32, static_cast<uint16_t>(width_of(s.rect)));
    put16(34, static_cast<uint16_t>(height_of(s.rect)));
    put32(36, 72 << 16);
    put32(40, 72 << 16);
    put16(48, 1);
    static const char name[] = "Animation";
    d[50] = sizeof name - 1;
    std::memcpy(d + 51, name, sizeof name - 1);
    put16(82, 16);
    put16(84, 0xFFFF);  // no colour table
}

qt::OSErr compress_sequence_begin(qt::ImageSequence* sequence, qt::PixMapHandle source, qt::PixMapHandle,
                                  const qt::QdRect* source_rect, const qt::QdRect*, int16_t depth,
                                  qt::CodecType codec_type, qt::CompressorComponent, qt::CodecQ spatial,
                                  qt::CodecQ temporal, int32_t key_frame_rate, qt::CTabHandle, qt::CodecFlags,
                                  qt::ImageDescriptionHandle description) {
    if (!sequence) return qt::PARAMETER_ERROR;
    *sequence = 0;
    EnginePort* world = world_of_pixels(source);
    if (!world) return qt::PARAMETER_ERROR;
    if (codec_type != ANIMATION || depth != 16) return qt::NO_CODEC;
    qt::QdRect rect = source_rect ? *source_rect : world->bounds;
    if (!inside(rect, world->bounds)) return qt::PARAMETER_ERROR;
    if (!handle_record(description)) return qt::NIL_HANDLE;
    if (!resize_handle(description, DESCRIPTION_SIZE)) return qt::MEMORY_FULL;
    qt::ImageSequence id = 1;
    while (sequences().count(id)) ++id;
    try {
        Sequence& s = sequences()[id];
        s = Sequence{world, rect, key_frame_rate, spatial, temporal, description, 0, {}, {}, {}};
    } catch (const std::bad_alloc&) {
        return qt::MEMORY_FULL;
    }
    fill_description(sequences()[id]);
    count_live(1);
    *sequence = id;
    return qt::NO_ERR;
}

qt::OSErr get_max_compression_size(qt::PixMapHandle source, const qt::QdRect* rect, int16_t depth, qt::CodecQ,
                                   qt::CodecType codec_type, qt::CompressorComponent, int32_t* size) {
    if (!size) return qt::PARAMETER_ERROR;
    *size = 0;
    if (!world_of_pixels(source) || !rect || width_of(*rect) <= 0 || height_of(*rect) <= 0) return qt::PARAMETER_ERROR;
    if (codec_type != ANIMATION || depth != 16) return qt::NO_CODEC;
    *size = static_cast<int32_t>(max_animation16_size(width_of(*rect), height_of(*rect)));
    return qt::NO_ERR;
}

qt::OSErr compress_sequence_frame(qt::ImageSequence sequence, qt::PixMapHandle source, const qt::QdRect* source_rect,
                                  qt::CodecFlags flags, qt::Ptr data, int32_t* size, uint8_t* similarity,
                                  qt::ICMCompletionProcRecordPtr) {
    auto it = sequences().find(sequence);
    if (it == sequences().end() || !size) return qt::PARAMETER_ERROR;
    Sequence& s = it->second;
    EnginePort* world = world_of_pixels(source);
    qt::QdRect rect = source_rect ? *source_rect : s.rect;
    if (!world || width_of(rect) != width_of(s.rect) || height_of(rect) != height_of(s.rect)) return qt::PARAMETER_ERROR;
    int64_t capacity = block_size(data);
    if (capacity < 0) return qt::PARAMETER_ERROR;
    try {
        if (!world_pixels16(*world, rect, s.current)) return qt::PARAMETER_ERROR;
        bool key = s.previous.empty() || s.frames == 0 || (s.key_frame_rate > 0 && s.frames % s.key_frame_rate == 0);
        int32_t w = width_of(rect), h = height_of(rect);
        s.coded.resize(max_animation16_size(w, h));
        size_t n = encode_animation16(s.current.data(), key ? nullptr : s.previous.data(), w, h, s.coded.data());
        if (int64_t(n) > capacity) return qt::PARAMETER_ERROR;
        std::memcpy(data, s.coded.data(), n);
        *size = static_cast<int32_t>(n);
        if (similarity) *similarity = 0;
        if (handle_record(s.description)) {
            uint32_t bytes = static_cast<uint32_t>(n);
            std::memcpy(*s.description + 44, &bytes, 4);
        }
        if (flags & qt::CODEC_FLAG_UPDATE_PREVIOUS) s.previous = s.current;
        ++s.frames;
        return qt::NO_ERR;
    } catch (const std::bad_alloc&) {
        return qt::MEMORY_FULL;
    }
}

qt::OSErr cd_sequence_end(qt::ImageSequence sequence) {
    if (!sequences().erase(sequence)) return qt::PARAMETER_ERROR;
    count_live(-1);
    return qt::NO_ERR;
}

qt::PixMapHandle get_gworld_pix_map(qt::GWorldPtr world) {
    EnginePort* port = find<EnginePort>(world, Kind::port);
    return port && port->bitmap ? reference_of<qt::PixMapHandle>(&port->pixels) : nullptr;
}

qt::QtBoolean lock_pixels(qt::PixMapHandle pixels) { return find<EnginePixels>(pixels, Kind::pixels) ? 1 : 0; }

}  // namespace

bool world_pixels16(const EnginePort& world, const qt::QdRect& rect, std::vector<uint16_t>& out) {
    if (!world.bits || !inside(rect, world.bounds)) return false;
    GdiFlush();
    int32_t w = width_of(rect), h = height_of(rect);
    out.resize(size_t(w) * h);
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* row = static_cast<const uint8_t*>(world.bits) + size_t(rect.top - world.bounds.top + y) * world.stride;
        int32_t x0 = rect.left - world.bounds.left;
        uint16_t* o = out.data() + size_t(y) * w;
        if (world.depth == 16) {
            const auto* in = reinterpret_cast<const uint16_t*>(row) + x0;
            for (int32_t x = 0; x < w; ++x) o[x] = in[x] & 0x7FFF;
        } else {
            const uint8_t* in = row + size_t(x0) * 4;
            for (int32_t x = 0; x < w; ++x, in += 4) {
                o[x] = static_cast<uint16_t>((in[2] >> 3) << 10 | (in[1] >> 3) << 5 | (in[0] >> 3));
            }
        }
    }
    return true;
}

void fill_compression_entries(qt::Calls& calls) {
    calls.qt_new_gworld = qt_new_gworld;
    calls.compress_sequence_begin = compress_sequence_begin;
    calls.compress_sequence_frame = compress_sequence_frame;
    calls.cd_sequence_end = cd_sequence_end;
    calls.get_max_compression_size = get_max_compression_size;
    calls.get_gworld_pix_map = get_gworld_pix_map;
    calls.lock_pixels = lock_pixels;
}

void close_sequences() { sequences().clear(); }

}  // namespace tolvar::engine
