// Offscreens: the mask of a 640 x 480 offscreen at 8, 24 and 32 bits a
// pixel, and transparent copies through a mask, each beside the same GDI
// calls made directly.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "core/boot.h"
#include "core/frames.h"
#include "core/handles.h"
#include "core/memory.h"
#include "core/seams.h"
#include "graphics/offscreen_world.h"
#include "graphics/pict/dib_capture.h"
#include "program/master_modules.h"
#include "program/services.h"
#include "system/resource_manager.h"

using namespace tolvar;
using bench::per_second;

namespace {

constexpr int WIDTH = 640, HEIGHT = 480;
constexpr int16_t GRAYS = 128;

void report(const char* what, double ours, double direct) {
    std::printf("%-40s %10.1f/s   direct GDI %10.1f/s   (%.2f)\n", what, ours, direct, ours / direct);
}

// A resource file in the temporary folder holding a gray 'clut', current
// while the benchmark runs.
std::string open_gray_table() {
    char dir[MAX_PATH];
    GetTempPathA(sizeof dir, dir);
    std::string path = std::string(dir) + "tolvar-painting-bench.rsrc";
    DeleteFileA(path.c_str());
    CreateResFile(path.c_str(), make_res_type("TLVR"), make_res_type("rsrc"));
    OpenResFile(c_string_to_pascal(path.c_str()));
    Handle table = NewHandle(8 + 256 * 8);
    uint8_t* b = HLock(table);
    std::memset(b, 0, 8 + 256 * 8);
    b[6] = 0;
    b[7] = 255;
    for (int i = 0; i < 256; ++i) {
        uint8_t* e = b + 8 + 8 * i;
        e[1] = uint8_t(i);
        for (int c = 2; c < 8; ++c) e[c] = uint8_t(i);
    }
    HUnlock(table);
    AddResource(table, make_res_type("clut"), GRAYS, c_string_to_pascal(""));
    return path;
}

// Dark strokes over a white image, so that every row holds both.
void draw_strokes(OffscreenWorld* o) {
    HBRUSH dark = CreateSolidBrush(RGB(40, 40, 40));
    for (int y = 0; y < HEIGHT; y += 7) {
        RECT r{(y * 13) % WIDTH / 2, y, (y * 13) % WIDTH / 2 + 200, y + 3};
        FillRect(o->own_dc, &r, dark);
    }
    DeleteObject(dark);
}

// What computing the mask asks of GDI, without the pixels' walk: the
// capture and the one-bit image put into the mask.
void direct_mask_calls(OffscreenWorld* o, const std::vector<uint8_t>& mask_rows) {
    HGLOBAL dib = capture_dib(o->bitmap);
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[2];
    } info{init_bitmap_info_header(WIDTH, -(HEIGHT + 1), 1), {{0, 0, 0, 0}, {255, 255, 255, 0}}};
    StretchDIBits(o->mask->own_dc, 0, 0, WIDTH, HEIGHT + 1, 0, 0, WIDTH, HEIGHT + 1, mask_rows.data(),
                  reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, SRCCOPY);
    GlobalFree(dib);
}

void masks() {
    std::vector<uint8_t> mask_rows(size_t((WIDTH + 31) / 32 * 4) * (HEIGHT + 1), 0x5A);
    struct Depth {
        const char* what;
        int16_t depth;
        Value table;
    };
    for (Depth d : {Depth{"mask of 640 x 480 at 8 bits", 8, make_fixnum(GRAYS)},
                    Depth{"mask of 640 x 480 at 24 bits", 24, make_fixnum(GRAYS)},
                    Depth{"mask of 640 x 480 at 32 bits", 32, nil}}) {
        OffscreenWorld* o = offscreen_construct(RECT{0, 0, WIDTH, HEIGHT}, d.depth, nullptr, 1, d.table);
        draw_strokes(o);
        make_offscreen_mask(o);
        double ours = per_second(20, [&](int) { compute_offscreen_mask(o); });
        double direct = per_second(20, [&](int) { direct_mask_calls(o, mask_rows); });
        report(d.what, ours, direct);
        delete_offscreen(o);
    }
}

void transparent_copies() {
    OffscreenWorld* source = offscreen_construct(RECT{0, 0, WIDTH, HEIGHT}, 0, nullptr, 1, nil);
    OffscreenWorld* destination = offscreen_construct(RECT{0, 0, 2 * WIDTH, 2 * HEIGHT}, 0, nullptr, 1, nil);
    draw_strokes(source);
    make_offscreen_mask(source);
    HDC s = source->own_dc, m = source->mask->own_dc, d = destination->own_dc;
    RECT r{0, 0, WIDTH, HEIGHT}, twice{0, 0, 2 * WIDTH, 2 * HEIGHT};
    const int n = 200;
    double ours = per_second(n, [&](int) { CopyBits(s, source->mask, d, r, r, TRANSFER_TRANSPARENT); });
    double direct = per_second(n, [&](int) {
        COLORREF text = SetTextColor(d, 0), back = SetBkColor(d, 0xFFFFFF);
        BitBlt(d, 0, 0, WIDTH, HEIGHT, m, 0, 0, SRCPAINT);
        BitBlt(d, 0, 0, WIDTH, HEIGHT, s, 0, 0, SRCAND);
        SetTextColor(d, text);
        SetBkColor(d, back);
    });
    report("transparent copy 640 x 480", ours, direct);
    ours = per_second(n / 4, [&](int) { CopyBits(s, source->mask, d, r, twice, TRANSFER_TRANSPARENT); });
    direct = per_second(n / 4, [&](int) {
        COLORREF text = SetTextColor(d, 0), back = SetBkColor(d, 0xFFFFFF);
        SetStretchBltMode(d, COLORONCOLOR);
        StretchBlt(d, 0, 0, 2 * WIDTH, 2 * HEIGHT, m, 0, 0, WIDTH, HEIGHT, SRCPAINT);
        StretchBlt(d, 0, 0, 2 * WIDTH, 2 * HEIGHT, s, 0, 0, WIDTH, HEIGHT, SRCAND);
        SetTextColor(d, text);
        SetBkColor(d, back);
    });
    report("  the same stretched to twice the size", ours, direct);
    delete_offscreen(source);
    delete_offscreen(destination);
}

}  // namespace

int main() {
    install_program_services();
    seam::modal_alert = bench::silent_alert;
    MemoryProfile profile{16384, 65536, 16384, 100000, 1000000, 1000000, 1000000, 0, 0};
    setup_memory_zones(profile, 16u << 20);
    std::string resources;
    {
        BottomFrame bottom;
        boot_init(master_modules);
        resources = open_gray_table();
        masks();
        transparent_copies();
        close_all_res_files();
    }
    DeleteFileA(resources.c_str());
    dispose_memory_zones();
    free_all_handles();
    return 0;
}
