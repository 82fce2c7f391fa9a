// The movies the engine makes, read by other software: the Animation frame
// of a sprite image, put in a one-frame movie by this test's own writer,
// decoded by ffmpeg to the picture's pixels (with and without a key
// colour); and a sprite movie built from pictures, added to the file
// create-movie-file made and flattened into another, whose tracks, types,
// scales and durations ffprobe reads as the engine wrote them. The host's
// programs run through Wine's launching of host programs
// (tools/install-deps.sh installs ffmpeg).
#include <windows.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/handles.h"
#include "core/symbols.h"
#include "tests/support/forms.h"
#include "tests/support/graphics/pict_builder.h"
#include "tests/support/host_programs.h"
#include "tests/support/output_capture.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/ui/movie_fixture.h"
#include "ui/movie/engine/atom_containers.h"
#include "ui/movie/quicktime.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

constexpr uint32_t RED = 0xFF0000, WHITE = 0xFFFFFF, BLUE = 0x0000FF, GREY = 0x848484, GREEN = 0x00FF00;

std::string ffmpeg() { return host_program({"/usr/bin/ffmpeg"}); }
std::string ffprobe() { return host_program({"/usr/bin/ffprobe"}); }

// Big-endian atoms for this test's own movie.
class Atoms {
public:
    void begin(const char* type) {
        open_.push_back(out_.size());
        u32(0);
        out_.insert(out_.end(), type, type + 4);
    }
    void end() {
        size_t at = open_.back();
        open_.pop_back();
        uint32_t size = uint32_t(out_.size() - at);
        for (int i = 0; i < 4; ++i) out_[at + i] = uint8_t(size >> (24 - 8 * i));
    }
    void u16(uint16_t v) { out_.push_back(uint8_t(v >> 8)), out_.push_back(uint8_t(v)); }
    void u32(uint32_t v) { u16(uint16_t(v >> 16)), u16(uint16_t(v)); }
    void zeros(size_t n) { out_.insert(out_.end(), n, 0); }
    void bytes(const Bytes& b) { out_.insert(out_.end(), b.begin(), b.end()); }
    void matrix() {
        for (uint32_t v : {0x10000u, 0u, 0u, 0u, 0x10000u, 0u, 0u, 0u, 0x40000000u}) u32(v);
    }
    const Bytes& data() const { return out_; }

private:
    Bytes out_;
    std::vector<size_t> open_;
};

// A movie of one video frame: the description (as an image atom stores
// it, big-endian) and the frame's bytes, one second long.
Bytes one_frame_movie(const Bytes& description, const Bytes& frame, int width, int height) {
    Atoms a;
    a.begin("mdat");
    a.bytes(frame);
    a.end();
    const uint32_t frame_at = 8;
    a.begin("moov");
    a.begin("mvhd");
    a.u32(0), a.u32(0), a.u32(0), a.u32(600), a.u32(600), a.u32(0x10000), a.u16(0x100), a.zeros(10);
    a.matrix();
    a.zeros(24), a.u32(2);
    a.end();
    a.begin("trak");
    a.begin("tkhd");
    a.u32(0xF), a.u32(0), a.u32(0), a.u32(1), a.u32(0), a.u32(600), a.zeros(8), a.u16(0), a.u16(0), a.u16(0), a.u16(0);
    a.matrix();
    a.u32(uint32_t(width) << 16), a.u32(uint32_t(height) << 16);
    a.end();
    a.begin("mdia");
    a.begin("mdhd");
    a.u32(0), a.u32(0), a.u32(0), a.u32(600), a.u32(600), a.u16(0), a.u16(0);
    a.end();
    a.begin("hdlr");
    a.u32(0), a.bytes({'m', 'h', 'l', 'r', 'v', 'i', 'd', 'e'}), a.zeros(12), a.bytes({0});
    a.end();
    a.begin("minf");
    a.begin("vmhd");
    a.u32(1), a.u16(0x40), a.u16(0x8000), a.u16(0x8000), a.u16(0x8000);
    a.end();
    a.begin("dinf");
    a.begin("dref");
    a.u32(0), a.u32(1);
    a.begin("alis");
    a.u32(1);
    a.end();
    a.end();
    a.end();
    a.begin("stbl");
    a.begin("stsd");
    a.u32(0), a.u32(1);
    Bytes d = description;
    d[14] = 0, d[15] = 1;  // the data in this file
    a.bytes(d);
    a.end();
    a.begin("stts");
    a.u32(0), a.u32(1), a.u32(1), a.u32(600);
    a.end();
    a.begin("stsc");
    a.u32(0), a.u32(1), a.u32(1), a.u32(1), a.u32(1);
    a.end();
    a.begin("stsz");
    a.u32(0), a.u32(0), a.u32(1), a.u32(uint32_t(frame.size()));
    a.end();
    a.begin("stco");
    a.u32(0), a.u32(1), a.u32(frame_at);
    a.end();
    a.end();
    a.end();
    a.end();
    a.end();
    a.end();
    return a.data();
}

class Interop : public MovieTest {
protected:
    void SetUp() override {
        MovieTest::SetUp();
        m = open_maker();
    }
    // The 'imda' atom of the container's image.
    static Bytes image_data(const char* name, int id) {
        Bytes b = container_bytes(name);
        engine::AtomTree tree;
        if (!tree.read(b.data(), b.size())) return {};
        int n = tree.child_by_id(0, qt::four_chars("dflt"), 1);
        n = tree.child_by_id(n, qt::four_chars("imct"), 1);
        n = tree.child_by_id(n, qt::four_chars("imag"), id);
        uint32_t size;
        const uint8_t* data = tree.data(tree.child_by_id(n, qt::four_chars("imda"), 1), size);
        return data ? Bytes(data, data + size) : Bytes{};
    }
    // ffprobe's lines key=value for the file.
    std::map<std::string, std::string> probe(const SharedFolder& folder, const std::string& file) {
        run_host(ffprobe() + " -v error -show_entries stream=codec_type,time_base,duration_ts:format=duration "
                             "-of default=noprint_wrappers=1 '" + folder.host(file) + "' > '" + folder.host("probe.txt") +
                 "' 2>&1");
        Bytes text = read_whole_file(folder.windows_path("probe.txt"));
        std::map<std::string, std::string> fields;
        std::istringstream lines(std::string(text.begin(), text.end()));
        for (std::string line; std::getline(lines, line);) {
            size_t eq = line.find('=');
            if (eq == std::string::npos) continue;
            std::string key = line.substr(0, eq);
            while (fields.count(key)) key += "+";  // a second stream's
            fields[key] = line.substr(eq + 1);
        }
        return fields;
    }
    MovieObject* m = nullptr;
};

TEST_F(Interop, TheAnimationFrameOfASpriteImageDecodesInFfmpeg) {
    if (ffmpeg().empty()) GTEST_SKIP() << "ffmpeg is missing: tools/install-deps.sh installs it";
    // 40 x 20: runs, single pixels, white, and a frame that is not at 0, 0.
    const int w = 40, h = 20;
    std::vector<uint32_t> pixels(size_t(w) * h, WHITE);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (x < 12) pixels[size_t(y) * w + x] = RED;
            else if ((x + y) % 3 == 0) pixels[size_t(y) * w + x] = y % 2 ? BLUE : GREY;
            else if (x > 30 && y > 10) pixels[size_t(y) * w + x] = GREEN;
        }
    }
    define_picture("pic", direct_pixels_picture(QdRect{5, 7, 25, 47}, w, h, pixels, 0x40));
    eval_text("(define c (send m qt-new-atom-container))");
    eval_text("(send m add-image-to-container c pic nil 1 '(0 . 0) \"plain\")");
    eval_text("(send m add-image-to-container c pic '(65535 65535 65535) 2 '(0 . 0) \"white key\")");
    SharedFolder folder("tolvar-movie");
    for (int id : {1, 2}) {
        Bytes imda = image_data("c", id);
        ASSERT_GT(imda.size(), 86u) << id;
        Bytes description(imda.begin(), imda.begin() + 86), frame(imda.begin() + 86, imda.end());
        std::string movie = "frame" + std::to_string(id) + ".mov", out = "frame" + std::to_string(id) + ".rgb";
        write_whole_file(folder.windows_path(movie), one_frame_movie(description, frame, w, h));
        run_host(ffmpeg() + " -v error -nostdin -y -i '" + folder.host(movie) + "' -f rawvideo -pix_fmt rgb24 '" +
                 folder.host(out) + "'");
        Bytes rgb = read_whole_file(folder.windows_path(out));
        ASSERT_EQ(rgb.size(), size_t(w) * h * 3) << id;
        int wrong = 0;
        for (size_t i = 0; i < pixels.size(); ++i) {
            uint32_t got = uint32_t(rgb[3 * i]) << 16 | uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
            // With the white key, what is white is skipped: ffmpeg's first
            // frame has black there.
            uint32_t expected = id == 2 && pixels[i] == WHITE ? 0 : pixels[i];
            wrong += (got & 0xF8F8F8) != (expected & 0xF8F8F8);
        }
        EXPECT_EQ(wrong, 0) << "image " << id;
    }
}

TEST_F(Interop, ASpriteMovieWrittenTwiceReadsInFfprobe) {
    if (ffprobe().empty()) GTEST_SKIP() << "ffprobe is missing: tools/install-deps.sh installs it";
    SharedFolder folder("tolvar-movie");
    make_sprite_movie(folder.windows_path("added.mov"));
    eval_text("(send m add-movie-resource refnum 128 \"sprites\")");
    eval_text("(send m close-movie-file refnum)");
    eval_text(("(send m flatten-movie 0 " + quoted_path(folder.windows_path("flat.mov")) + " \"TVOD\" 0 128 \"flat\")").c_str());
    for (const char* file : {"added.mov", "flat.mov"}) {
        std::map<std::string, std::string> fields = probe(folder, file);
        EXPECT_EQ(fields["codec_type"], "data") << file << ": a sprite track is no video to ffmpeg";
        EXPECT_EQ(fields["time_base"], "1/600") << file;
        EXPECT_EQ(fields["duration_ts"], "1200") << file;
        EXPECT_EQ(fields["duration"].substr(0, 4), "2.00") << file;
        EXPECT_EQ(fields.count("codec_type+"), 0u) << file << ": one track";
    }
    // The file the movie was added to holds what the flattened one does,
    // read back by the engine too.
    MovieObject* back = open_movie("b", "s", ":pathname \"x\" :controller? nil :position '(0 . 100)");
    show(back);
    EXPECT_EQ(load("b", folder.windows_path("added.mov")), "");
    EXPECT_EQ(printed(eval_text("(send (window-named 'b test-kept-windows) get-nb-track)")), "1");
    EXPECT_EQ(printed(eval_text("(send (window-named 'b test-kept-windows) get-track-type 1)")), "\"sprt\"");
    EXPECT_EQ(printed(eval_text("(send (window-named 'b test-kept-windows) get-duration)")), "2000");
    EXPECT_EQ(printed(eval_text("(send (window-named 'b test-kept-windows) standard-size)")), "(48 . 64)");
}

TEST_F(Interop, TheSpriteMovieReopenedShowsItsSpritesWhereAndWhenTheSamplesSay) {
    ScratchDir scratch;
    make_sprite_movie(scratch.file("a.mov"));
    eval_text(("(send m flatten-movie 0 " + quoted_path(scratch.file("flat.mov")) + " \"TVOD\" 0 128 \"flat\")").c_str());
    MovieObject* v = open_movie("v", "s", ":pathname \"x\" :controller? nil :position '(0 . 100)");
    show(v);
    ASSERT_EQ(load("v", scratch.file("flat.mov")), "");
    eval_text("(send (window-named 'v test-kept-windows) set-size '(48 . 64))");
    repaint_view(v);
    EXPECT_EQ(sprite_movie_difference(v, false), "") << "the key frame";
    eval_text("(send (window-named 'v test-kept-windows) go-to 1500)");
    repaint_view(v);
    EXPECT_EQ(sprite_movie_difference(v, true), "") << "the second sample";
    // Played from the start, the idle shows the move when its time comes.
    eval_text("(send (window-named 'v test-kept-windows) go-to-beginning)");
    repaint_view(v);
    eval_text("(send (window-named 'v test-kept-windows) play)");
    pump();
    clock.advance(500);
    pump();
    EXPECT_EQ(view_pixel(v, 10, 12), RED);
    clock.advance(600);
    for (int i = 0; i < 50 && view_pixel(v, 32, 22) != RED; ++i) {
        Sleep(10);
        pump();
    }
    EXPECT_EQ(view_pixel(v, 32, 22), RED);
    EXPECT_EQ(view_pixel(v, 10, 12), 0u);
}

}  // namespace
