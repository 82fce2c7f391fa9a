// Pictures: a large 8-bit PackBitsRect picture and a 32-bit DirectBitsRect
// one drawn through the port on a DIB section, each beside the DIB they
// were written from drawn by StretchDIBits alone; and the PICT writer on
// 8- and 24-bit DIBs. The pictures are left beside the benchmark as PICT
// files, for bench/pictures_peer.py to time ImageMagick reading them.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "core/handles.h"
#include "core/memory.h"
#include "graphics/current_port.h"
#include "graphics/graphic_object.h"
#include "graphics/pict/draw_picture.h"
#include "graphics/pict/pict_writer.h"

using namespace tolvar;
using bench::per_second;

namespace {

constexpr int WIDTH = 1024, HEIGHT = 768;

// A bottom-up DIB of the bits (8 or 24) in a handle: bands and blocks, with
// noise over a third of it, so that rows pack neither too well nor badly.
Handle make_dib(int bits) {
    BITMAPINFOHEADER h{};
    h.biSize = 40, h.biWidth = WIDTH, h.biHeight = HEIGHT, h.biPlanes = 1, h.biBitCount = WORD(bits);
    uint32_t table = bits == 8 ? 1024 : 0, stride = (WIDTH * bits / 8 + 3) & ~3u;
    Handle dib = NewHandle(40 + table + stride * HEIGHT);
    HandleLock lock(dib);
    uint8_t* p = lock.bytes();
    std::memcpy(p, &h, 40);
    for (uint32_t i = 0; i < table / 4; ++i) {
        p[40 + 4 * i] = uint8_t(i), p[41 + 4 * i] = uint8_t(i * 3), p[42 + 4 * i] = uint8_t(255 - i), p[43 + 4 * i] = 0;
    }
    uint8_t* rows = p + 40 + table;
    uint32_t seed = 12345;
    for (int y = 0; y < HEIGHT; ++y) {
        for (int x = 0; x < WIDTH; ++x) {
            seed = seed * 1103515245 + 12345;
            uint8_t v = uint8_t(((x / 32) ^ (y / 24)) * 9);
            if (x > WIDTH * 2 / 3) v = uint8_t(v + (seed >> 24) % 16);
            if (bits == 8) {
                rows[y * stride + x] = v;
            } else {
                uint8_t* px = rows + y * stride + 3 * x;
                px[0] = v, px[1] = uint8_t(v * 3 + y), px[2] = uint8_t(x / 4);
            }
        }
    }
    return dib;
}

void report(const char* what, double rate, double peer, const char* peer_name) {
    std::printf("%-36s %8.1f/s  %7.2f ms  %7.1f Mpixel/s", what, rate, 1000 / rate, rate * WIDTH * HEIGHT / 1e6);
    if (peer > 0) std::printf("   %s %8.1f/s (%.2f)", peer_name, peer, rate / peer);
    std::printf("\n");
}

std::string beside_benchmark(const char* name) {
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, sizeof path);
    std::string dir(path);
    return dir.substr(0, dir.find_last_of('\\') + 1) + name;
}

void write_pict_file(Handle picture, const char* name) {
    std::vector<uint8_t> file(512, 0);
    {
        HandleLock lock(picture);
        file.insert(file.end(), lock.bytes(), lock.bytes() + GetHandleSize(picture));
    }
    FILE* f = std::fopen(beside_benchmark(name).c_str(), "wb");
    if (!f) return;
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);
}

void pictures() {
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), WIDTH, -HEIGHT, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    GraphicObject object;
    RECT all{0, 0, WIDTH, HEIGHT};
    const struct {
        int bits;
        const char* drawn;
        const char* written;
        const char* file;
    } kinds[] = {
        {8, "draw an 8-bit PackBitsRect picture", "write an 8-bit picture", "picture_bench_8bit.pict"},
        {24, "draw a 32-bit DirectBitsRect picture", "write a direct picture from 24 bits", "picture_bench_direct.pict"},
    };
    const int n = 20;
    for (const auto& k : kinds) {
        Handle dib = make_dib(k.bits);
        Handle picture = dib_handle_to_pict(dib);
        double written = per_second(n, [&](int) { DisposeHandle(dib_handle_to_pict(dib)); });
        double drawn, direct;
        {
            PortOnDc port(&object, dc);
            drawn = per_second(n, [&](int) { DrawPicture(picture, &all); });
            HandleLock lock(dib);
            auto* header = reinterpret_cast<BITMAPINFO*>(lock.bytes());
            const uint8_t* pixels = lock.bytes() + 40 + (k.bits == 8 ? 1024 : 0);
            direct = per_second(n, [&](int) {
                StretchDIBits(dc, 0, 0, WIDTH, HEIGHT, 0, 0, WIDTH, HEIGHT, pixels, header, DIB_RGB_COLORS, SRCCOPY);
            });
        }
        report(k.drawn, drawn, direct, "its DIB by StretchDIBits");
        report(k.written, written, 0, nullptr);
        std::printf("%-36s %8d bytes\n", "  the picture", GetHandleSize(picture));
        write_pict_file(picture, k.file);
        DisposeHandle(picture);
        DisposeHandle(dib);
    }
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

}  // namespace

int main() {
    bench::BootedRuntime runtime(MemoryProfile{16384, 65536, 16384, 100000, 1000000, 1000000, 1000000, 0, 0},
                                 64u << 20);
    runtime.run(pictures);
    return 0;
}
