// Movies: a 640 x 480 Animation ('rle ', 16 bits) movie that
// bench/movie_peer.py made with ffmpeg beside the benchmark, played by the
// movie engine through the call table: each frame decoded and drawn by the
// controller's idle into an offscreen world over a DIB section; then the
// idle of a movie that stands still, which decodes and draws nothing.
// movie_peer.py then times ffmpeg -benchmark decoding the same file.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "bench/bench_support.h"
#include "core/seams.h"
#include "ui/movie/quicktime.h"

using namespace tolvar;

namespace {

uint32_t clock_ms = 0;
uint32_t bench_clock() { return clock_ms; }

std::string beside_benchmark(const char* name) {
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, sizeof path);
    std::string dir(path);
    return dir.substr(0, dir.find_last_of('\\') + 1) + name;
}

int movies() {
    std::string path = beside_benchmark("movie_bench.mov");
    if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        std::printf("movie_bench.mov is missing: bench/movie_peer.py makes it with ffmpeg\n");
        return 1;
    }
    seam::tick_ms = bench_clock;
    start_movie_engine();
    // A world over a 640 x 480 DIB section, current when the movie is made,
    // so that the movie and its controller draw there.
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 640, -496, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    qt::GWorldPtr world = nullptr;
    quicktime.new_gworld_from_hbitmap(&world, nullptr, nullptr, 0, bitmap, dc);
    quicktime.set_gworld(world, nullptr);
    uint8_t name[256];
    name[0] = static_cast<uint8_t>(path.size());
    std::memcpy(name + 1, path.data(), path.size());
    qt::FSSpec spec{};
    quicktime.fs_make_fs_spec(0, 0, name, &spec);
    int16_t file = 0;
    qt::Movie movie = nullptr;
    if (quicktime.open_movie_file(&spec, &file, 1) != 0 ||
        quicktime.new_movie_from_file(&movie, file, nullptr, nullptr, 0, nullptr) != 0) {
        std::printf("movie_bench.mov cannot be read\n");
        return 1;
    }
    quicktime.close_movie_file(file);
    qt::QdRect bounds{0, 0, 496, 640};
    qt::MovieController controller = quicktime.new_movie_controller(movie, &bounds, qt::MC_TOP_LEFT_MOVIE);
    quicktime.set_movie_active(movie, 1);
    int frames = static_cast<int>(int64_t(quicktime.get_movie_duration(movie)) * 30 / quicktime.get_movie_time_scale(movie));

    // Played from the beginning at 30 frames a second of the clock: every
    // idle shows the next frame.
    double best = 0;
    for (int round = 0; round < 3; ++round) {
        qt::TimeRecord start{0, 0, 30, nullptr};
        quicktime.mc_do_action(controller, qt::MC_ACTION_GO_TO_TIME, &start);
        quicktime.mc_do_action(controller, qt::MC_ACTION_PLAY, reinterpret_cast<void*>(0x10000));
        quicktime.mc_idle(controller);
        double began = bench::now_ms();
        for (int f = 1; f < frames; ++f) {
            clock_ms += 1000 / 30 + (f % 3 == 0 ? 1 : 0);
            quicktime.mc_idle(controller);
        }
        GdiFlush();
        double rate = (frames - 1) / ((bench::now_ms() - began) / 1000.0);
        if (rate > best) best = rate;
        quicktime.mc_do_action(controller, qt::MC_ACTION_PLAY, nullptr);
    }
    std::printf("%-44s %8.1f frames/s  %6.2f ms a frame\n", "640 x 480 'rle ' frames decoded and drawn", best, 1000 / best);

    // Standing still: nothing to decode or draw.
    double idle = bench::per_second(200000, [&](int) { quicktime.mc_idle(controller); });
    std::printf("%-44s %8.2f us\n", "idle of a movie standing still", 1e6 / idle);

    quicktime.dispose_movie_controller(controller);
    quicktime.dispose_movie(movie);
    quicktime.dispose_gworld(world);
    shutdown_quicktime();
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return 0;
}

}  // namespace

int main() { return movies(); }
