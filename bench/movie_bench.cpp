// Movies: a 640 x 480 Animation ('rle ', 16 bits) movie that
// bench/movie_peer.py made with ffmpeg beside the benchmark, played by the
// movie engine through the call table: each frame decoded and drawn by the
// controller's idle into an offscreen world over a DIB section; then the
// idle of a movie that stands still, which decodes and draws nothing.
// Then the engine's Animation compression: the same frames drawn into a
// 16-bit world and compressed as one sequence, a key frame every 30 (the
// drawing not timed). And a frame of 50 sprites of 32 x 32 composed by the
// sprite media, beside the same 50 images copied straight into a DIB
// section by GDI. movie_peer.py then times ffmpeg -benchmark decoding the
// same file, and encoding its frames with its own Animation encoder.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "bench/bench_support.h"
#include "core/seams.h"
#include "ui/movie/engine/sprite_media.h"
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

// 50 sprites of 32 x 32 over a 640 x 480 frame, in five layers, a corner
// of each image skipped; composed, and the same images copied by GDI.
void sprites() {
    constexpr int COUNT = 50, SIDE = 32, WIDTH = 640, HEIGHT = 480;
    engine::SpriteScene scene;
    std::map<int32_t, engine::SpriteState> states;
    for (int i = 1; i <= COUNT; ++i) {
        engine::SpriteImage& image = scene.images[i];
        image.width = image.height = SIDE;
        image.pixels.assign(SIDE * SIDE, uint32_t(i * 0x030507) & 0xFFFFFF);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) image.pixels[y * SIDE + x] = engine::TRANSPARENT_PIXEL;
        }
        engine::SpriteState& s = states[i];
        s.x = (i * 97) % (WIDTH - SIDE), s.y = (i * 61) % (HEIGHT - SIDE);
        s.visible = true, s.layer = int16_t(i % 5), s.image = int16_t(i);
    }
    engine::Frame frame;
    frame.width = WIDTH, frame.height = HEIGHT;
    frame.pixels.assign(size_t(WIDTH) * HEIGHT, 0);
    double composed = bench::per_second(2000, [&](int) { engine::compose_sprites(scene, states, frame); });
    std::printf("%-44s %8.1f frames/s  %6.3f ms a frame\n", "a frame of 50 sprites composed", composed, 1000 / composed);

    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), WIDTH, -HEIGHT, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    BITMAPINFO sprite_info{};
    sprite_info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), SIDE, -SIDE, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    double direct = bench::per_second(2000, [&](int) {
        PatBlt(dc, 0, 0, WIDTH, HEIGHT, BLACKNESS);
        for (const auto& [id, s] : states) {
            SetDIBitsToDevice(dc, s.x, s.y, SIDE, SIDE, 0, 0, 0, SIDE, scene.images[id].pixels.data(), &sprite_info,
                              DIB_RGB_COLORS);
        }
        GdiFlush();
    });
    std::printf("%-44s %8.1f frames/s  %6.3f ms a frame\n", "the same 50 DIB copies made by GDI", direct, 1000 / direct);
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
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

    // Compression: the movie again, drawing into a 16-bit world.
    qt::QdRect frame_rect{0, 0, 480, 640};
    qt::GWorldPtr world16 = nullptr;
    quicktime.qt_new_gworld(&world16, 16, &frame_rect, nullptr, nullptr, 0);
    quicktime.set_gworld(world16, nullptr);
    quicktime.open_movie_file(&spec, &file, 1);
    quicktime.new_movie_from_file(&movie, file, nullptr, nullptr, 0, nullptr);
    quicktime.close_movie_file(file);
    controller = quicktime.new_movie_controller(movie, &bounds, qt::MC_TOP_LEFT_MOVIE);
    quicktime.set_movie_active(movie, 1);
    qt::PixMapHandle pixels = quicktime.get_gworld_pix_map(world16);
    double best_compression = 0;
    size_t compressed_bytes = 0;
    for (int round = 0; round < 3; ++round) {
        qt::ImageDescriptionHandle description = quicktime.new_handle(86);
        qt::ImageSequence sequence = 0;
        quicktime.compress_sequence_begin(&sequence, pixels, nullptr, &frame_rect, nullptr, 16, qt::four_chars("rle "),
                                          nullptr, 0x400, 0x400, 30, nullptr, 0, description);
        int32_t largest = 0;
        quicktime.get_max_compression_size(pixels, &frame_rect, 16, 0x400, qt::four_chars("rle "), nullptr, &largest);
        qt::Ptr block = quicktime.new_ptr(largest);
        qt::TimeRecord start{0, 0, 30, nullptr};
        quicktime.mc_do_action(controller, qt::MC_ACTION_GO_TO_TIME, &start);
        quicktime.mc_do_action(controller, qt::MC_ACTION_PLAY, reinterpret_cast<void*>(0x10000));
        double spent = 0;
        size_t bytes = 0;
        for (int f = 0; f < frames; ++f) {
            if (f > 0) clock_ms += 1000 / 30 + (f % 3 == 0 ? 1 : 0);
            quicktime.mc_idle(controller);
            GdiFlush();
            int32_t size = 0;
            uint8_t similarity = 0;
            double began = bench::now_ms();
            quicktime.compress_sequence_frame(sequence, pixels, nullptr, qt::CODEC_FLAG_UPDATE_PREVIOUS, block, &size,
                                              &similarity, nullptr);
            spent += bench::now_ms() - began;
            bytes += size_t(size);
        }
        quicktime.mc_do_action(controller, qt::MC_ACTION_PLAY, nullptr);
        quicktime.cd_sequence_end(sequence);
        quicktime.dispose_ptr(block);
        quicktime.dispose_handle(description);
        double rate = frames / (spent / 1000.0);
        if (rate > best_compression) best_compression = rate, compressed_bytes = bytes;
    }
    std::printf("%-44s %8.1f frames/s  %6.2f ms a frame  (%zu KB)\n", "640 x 480 frames compressed as 'rle '",
                best_compression, 1000 / best_compression, compressed_bytes / 1024);
    quicktime.dispose_movie_controller(controller);
    quicktime.dispose_movie(movie);
    quicktime.dispose_gworld(world16);
    shutdown_quicktime();

    sprites();
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return 0;
}

}  // namespace

int main() { return movies(); }
