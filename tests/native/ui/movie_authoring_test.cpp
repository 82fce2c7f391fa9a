// The obj-movie methods that make movies, through the language over real
// windows and the engine: what they ask of QuickTime with which arguments,
// their codes and errors; the references they hand out and refuse; the
// bytes of sprite properties and samples; sprite images from pictures
// (the world, the atoms, the key colour, the dither bit, and every failing
// call of the pipeline leaving nothing behind).
#include <windows.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "core/handles.h"
#include "core/symbols.h"
#include "tests/support/forms.h"
#include "tests/support/graphics/pict_builder.h"
#include "tests/support/output_capture.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/ui/movie_fixture.h"
#include "tests/support/ui/quicktime_recorder.h"
#include "ui/movie/engine/atom_containers.h"
#include "ui/movie/engine/movie_codecs.h"
#include "ui/movie/engine/movie_engine.h"
#include "ui/movie/quicktime.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

constexpr uint32_t RED = 0xFF0000, WHITE = 0xFFFFFF, BLUE = 0x0000FF, GREY = 0x848484;

bool contains(const std::vector<std::string>& calls, const std::string& prefix) {
    for (const std::string& c : calls) {
        if (c.rfind(prefix, 0) == 0) return true;
    }
    return false;
}

class Authoring : public MovieTest {
protected:
    void SetUp() override {
        MovieTest::SetUp();
        m = open_maker();
    }
    static std::string answer(const std::string& form) { return printed(eval_text(form.c_str())); }
    static Bytes container(const char* name) { return container_bytes(name); }
    MovieObject* m = nullptr;
};

// A picture of the frame, its pixels given row by row, drawn with the
// dither bit set.
Bytes picture(QdRect frame, int width, int height, const std::vector<uint32_t>& pixels) {
    return direct_pixels_picture(frame, width, height, pixels, 0x40);
}

// 4 x 2: red, white, blue, grey on the first row, white on the second.
std::vector<uint32_t> small_pixels() { return {RED, WHITE, BLUE, GREY, WHITE, WHITE, WHITE, WHITE}; }

// The atom of the path under the root (types and ids), or -1.
int atom_at(const engine::AtomTree& tree, std::initializer_list<std::pair<const char*, int>> path) {
    int n = 0;
    for (auto [type, id] : path) {
        n = tree.child_by_id(n, qt::four_chars(*reinterpret_cast<const char(*)[5]>(type)), id);
        if (n < 0) return -1;
    }
    return n;
}

Bytes leaf(const engine::AtomTree& tree, int node) {
    uint32_t size;
    const uint8_t* d = tree.data(node, size);
    return d ? Bytes(d, d + size) : Bytes{};
}

// ---- movie files, tracks and media ------------------------------------------------

TEST_F(Authoring, CreateMovieFileReplacesTheMovieAndLeavesNoController) {
    ScratchDir scratch;
    std::string path = scratch.file("new.mov");
    QuickTimeRecorder recorder;
    std::string controller = recorder.label(m->controller), movie = recorder.label(m->movie),
                port = recorder.label(m->movie_port);
    EXPECT_EQ(answer("(send m create-movie-file " + quoted_path(path) + " \"TVODxyz\" 0)"), "1");
    std::vector<std::string> calls = recorder.take();
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls[calls.size() - 4], "close_component " + controller);
    EXPECT_EQ(calls[calls.size() - 3], "dispose_movie " + movie);
    EXPECT_EQ(calls[calls.size() - 2], "mac_set_port " + port);
    // The creator's first four characters, big-endian; the system script.
    EXPECT_EQ(calls.back(), "create_movie_file " + path + " " + std::to_string(qt::four_chars("TVOD")) + " -2 0 & &");
    EXPECT_NE(m->movie, nullptr);
    EXPECT_EQ(m->controller, nullptr);
    EXPECT_EQ(answer("(send m done?)"), "t");
    EXPECT_EQ(GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES, true);
    // A track: its size as 16.16 (a ratio over 1), the volume's 16 bits.
    eval_text("(define tr (send m new-movie-track 320 240 65792))");
    calls = recorder.take();
    EXPECT_EQ(calls[0], "fix_ratio 320 1");
    EXPECT_EQ(calls[1], "fix_ratio 240 1");
    EXPECT_EQ(calls[2], "new_movie_track " + recorder.label(m->movie) + " 20971520 15728640 256");
    EXPECT_EQ(calls[3], "get_movies_error");
    EXPECT_EQ(answer("(type-of tr)"), "pointer");
    eval_text("(define md (send m new-track-media tr \"vide\" 600))");
    calls = recorder.take();
    EXPECT_EQ(calls[0], "new_track_media " + recorder.label(cell_data_pointer<void>(symbol_global_value(sym("tr")))) +
                            " " + std::to_string(qt::four_chars("vide")) + " 600 0 0");
    EXPECT_EQ(answer("(send m get-nb-track)"), "1");
    EXPECT_EQ(answer("(send m get-track-type 1)"), "\"vide\"");
    // close-movie-file reports nothing, even for a file that is not open.
    EXPECT_EQ(error_of("(send m close-movie-file 1)"), "");
    EXPECT_EQ(error_of("(send m close-movie-file 77)"), "");
}

TEST_F(Authoring, QuickTimesCodesAreError62) {
    ScratchDir scratch;
    // No folder to write in; no such file open; writing a file opened
    // for reading.
    EXPECT_EQ(error_of("(send m create-movie-file \"C:\\\\no\\\\such\\\\folder\\\\a.mov\" \"TVOD\" 0)"), "62 -37");
    EXPECT_EQ(m->movie, nullptr);
    EXPECT_EQ(error_of("(send m create-movie-file " + quoted_path(scratch.file("a.mov")) + " \"TVOD\" 0)"), "");
    EXPECT_EQ(error_of("(send m add-movie-resource 9 128 \"name\")"), "62 -50");
    EXPECT_EQ(error_of("(send m flatten-movie 0 \"C:\\\\no\\\\such\\\\folder\\\\b.mov\" \"TVOD\" 0 128 \"b\")"), "62 -37");
    EXPECT_EQ(error_of("(send m new-track-media (send m new-movie-track 10 10 0) \"vide\" 0)"), "62 -50");
    // Arguments that are no integers or strings are error 2.
    EXPECT_EQ(error_of("(send m create-movie-file " + quoted_path(scratch.file("c.mov")) + " 'tvod 0)"), "2 tvod");
    EXPECT_EQ(error_of("(send m set-movie-selection 1.5 0)"), "2 1.5");
    EXPECT_EQ(error_of("(send m add-movie-resource 1 128 'name)"), "2 name");
}

TEST_F(Authoring, MediaInsertedAtNormalSpeedAndTheSelection) {
    ScratchDir scratch;
    eval_text(("(send m create-movie-file " + quoted_path(scratch.file("s.mov")) + " \"TVOD\" 0)").c_str());
    eval_text("(define tr (send m new-movie-track 32 32 0))");
    eval_text("(define md (send m new-track-media tr \"sprt\" 600))");
    eval_text("(define sample (send m qt-new-atom-container))");
    eval_text("(send m begin-media-edits md)");
    eval_text("(send m add-sprite-sample-to-media md sample 600 t)");
    eval_text("(send m add-sprite-sample-to-media md sample 300 nil)");
    eval_text("(send m end-media-edits md)");
    QuickTimeRecorder recorder;
    // 900 units of media at 65536: 1.5 s of the movie, not scaled.
    eval_text("(send m insert-media-into-track tr 0 0 900 65536)");
    EXPECT_EQ(recorder.take()[0], "insert_media_into_track " + recorder.label(cell_data_pointer<void>(
                                      symbol_global_value(sym("tr")))) + " 0 0 900 65536");
    EXPECT_EQ(answer("(send m get-duration)"), "1500");
    // Twice as fast: half the time, inserted after the first.
    eval_text("(send m insert-media-into-track tr -1 0 900 131072)");
    EXPECT_EQ(answer("(send m get-duration)"), "2250");
    eval_text("(send m set-movie-selection 300 600)");
    EXPECT_EQ(recorder.take().back(), "get_movies_error");
    // Another movie added at the selection: its track, stretched to it.
    MovieObject* other = open_movie("o", "s", ":pathname \"x\"");
    EXPECT_EQ(load("o", "rle16.mov"), "");
    eval_text("(send m add-movie-selection (window-named 'o test-kept-windows))");
    EXPECT_EQ(answer("(send m get-nb-track)"), "2");
    EXPECT_EQ(answer("(send m get-track-type 2)"), "\"vide\"");
    EXPECT_EQ(answer("(send m get-duration)"), "2250");
    EXPECT_NE(other->movie, nullptr);
}

// ---- the references handed out ------------------------------------------------

TEST_F(Authoring, OnlyLiveReferencesOfTheirKindAreTaken) {
    eval_text("(define tr (send m new-movie-track 10 10 0))");
    eval_text("(define md (send m new-track-media tr \"sprt\" 600))");
    eval_text("(define c (send m qt-new-atom-container))");
    eval_text("(define foreign (hlock (new-handle 8)))");
    int32_t live = movie_engine_live_objects();
    QuickTimeRecorder recorder;
    // A number, a pointer the toolbox never made, a media for a track, a
    // container for a media: refused before QuickTime hears of them.
    EXPECT_EQ(error_of("(send m new-track-media 5 \"vide\" 600)"), "2 5");
    EXPECT_EQ(error_of("(send m new-track-media foreign \"vide\" 600)").substr(0, 2), "2 ");
    EXPECT_EQ(error_of("(send m insert-media-into-track md 0 0 1 65536)").substr(0, 2), "2 ");
    EXPECT_EQ(error_of("(send m begin-media-edits c)").substr(0, 2), "2 ");
    EXPECT_EQ(error_of("(send m set-sprite-layer md 1)").substr(0, 2), "2 ");
    EXPECT_EQ(error_of("(send m add-sprite-sample-to-media tr c 1 t)").substr(0, 2), "2 ");
    EXPECT_EQ(recorder.take_names(), "");
    // A track of a movie loaded again is stale, and its media with it.
    EXPECT_EQ(load("m", ""), "");
    EXPECT_EQ(error_of("(send m new-track-media tr \"vide\" 600)").substr(0, 2), "2 ");
    EXPECT_EQ(error_of("(send m end-media-edits md)").substr(0, 2), "2 ");
    // A disposed container too.
    EXPECT_EQ(error_of("(send m qt-dispose-atom-container c)"), "");
    EXPECT_EQ(error_of("(send m set-sprite-visible c t)").substr(0, 2), "2 ");
    EXPECT_EQ(error_of("(send m qt-dispose-atom-container c)").substr(0, 2), "2 ");
    EXPECT_EQ(movie_engine_live_objects(), live - 1) << "the container, and only it";
}

// ---- sprite properties and samples ------------------------------------------------

TEST_F(Authoring, SpritePropertiesAreBigEndianAtomsOfTheRoot) {
    eval_text("(define s (send m qt-new-atom-container))");
    EXPECT_EQ(answer("(send m set-sprite-layer s 3)"), "0");
    EXPECT_EQ(answer("(send m set-sprite-layer s -2)"), "0");
    EXPECT_EQ(answer("(send m set-sprite-location s '(20 . 10))"), "0");
    EXPECT_EQ(answer("(send m set-sprite-visible s nil)"), "0");
    EXPECT_EQ(answer("(send m set-sprite-image-index s 65538)"), "0");
    Bytes b = container("s");
    engine::AtomTree tree;
    ASSERT_TRUE(tree.read(b.data(), b.size()));
    EXPECT_EQ(tree.nodes().size(), 5u) << "one atom a property: the layer replaced";
    EXPECT_EQ(leaf(tree, tree.child_by_id(0, 5, 1)), (Bytes{0xFF, 0xFE}));
    EXPECT_EQ(leaf(tree, tree.child_by_id(0, 4, 1)), (Bytes{0, 0}));
    EXPECT_EQ(leaf(tree, tree.child_by_id(0, 100, 1)), (Bytes{0, 2})) << "the low 16 bits";
    Bytes matrix = leaf(tree, tree.child_by_id(0, 1, 1));
    ASSERT_EQ(matrix.size(), 36u);
    EXPECT_EQ(Bytes(matrix.begin() + 24, matrix.begin() + 32), (Bytes{0, 10, 0, 0, 0, 20, 0, 0}))
        << "10.0 across, 20.0 down";
    EXPECT_EQ(Bytes(matrix.begin(), matrix.begin() + 4), (Bytes{0, 1, 0, 0}));
    EXPECT_EQ(Bytes(matrix.begin() + 32, matrix.end()), (Bytes{0x40, 0, 0, 0}));
    // A setter that fails answers the code and leaves the container empty.
    {
        QuickTimeRecorder recorder;
        recorder.fail("qt_set_atom_data", 1, qt::MEMORY_FULL);
        EXPECT_EQ(answer("(send m set-sprite-layer s 4)"), "-108");
    }
    EXPECT_EQ(container("s").size(), 32u);
}

TEST_F(Authoring, SpritesInASampleAndSamplesInAMedia) {
    eval_text("(define sp (send m qt-new-atom-container))");
    eval_text("(send m set-sprite-layer sp 7)");
    eval_text("(send m set-sprite-visible sp t)");
    eval_text("(define sample (send m qt-new-atom-container))");
    eval_text("(send m add-sprite-to-sample sample sp 4)");
    // The same id again: error 36 with -50, the first sprite kept.
    EXPECT_EQ(error_of("(send m add-sprite-to-sample sample sp 4)"), "36 -50");
    Bytes b = container("sample");
    engine::AtomTree tree;
    ASSERT_TRUE(tree.read(b.data(), b.size()));
    int sprite = atom_at(tree, {{"sprt", 4}});
    ASSERT_GE(sprite, 0);
    EXPECT_EQ(tree.nodes()[sprite].child_count, 2);
    EXPECT_EQ(leaf(tree, tree.child_by_id(sprite, 5, 1)), (Bytes{0, 7}));
    EXPECT_EQ(tree.nodes()[0].child_count, 1);
    {
        QuickTimeRecorder recorder;
        recorder.fail("qt_insert_child", 1, -2000);
        EXPECT_EQ(error_of("(send m add-sprite-to-sample sample sp 5)"), "36 -2000");
    }
    // A media: the sample's whole container as its data, one sample, a
    // zeroed 28-byte description disposed after; nil: not a sync sample.
    eval_text("(define tr (send m new-movie-track 10 10 0))");
    eval_text("(define md (send m new-track-media tr \"sprt\" 600))");
    int32_t live = movie_engine_live_objects();
    QuickTimeRecorder recorder;
    eval_text("(send m add-sprite-sample-to-media md sample 60 nil)");
    std::vector<std::string> calls = recorder.take();
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0], "new_handle_clear 28");
    EXPECT_EQ(calls[1], "mem_error");
    EXPECT_EQ(calls[2].substr(0, 16), "get_handle_size ");
    std::string data = calls[2].substr(16);
    EXPECT_EQ(calls[3].substr(0, 17), "add_media_sample ");
    EXPECT_NE(calls[3].find(" " + data + " 0 " + std::to_string(b.size()) + " 60 "), std::string::npos) << calls[3];
    EXPECT_EQ(calls[3].substr(calls[3].size() - 6), " 1 1 0") << "one sample, not sync, no time out";
    EXPECT_EQ(calls[4].substr(0, 15), "dispose_handle ");
    EXPECT_EQ(movie_engine_live_objects(), live);
    // A failed add disposes the description first.
    recorder.fail("add_media_sample", 1, -108);
    EXPECT_EQ(error_of("(send m add-sprite-sample-to-media md sample 60 t)"), "36 -108");
    EXPECT_EQ(movie_engine_live_objects(), live);
    recorder.fail("new_handle_clear", 1, -108);
    EXPECT_EQ(error_of("(send m add-sprite-sample-to-media md sample 60 t)"), "36 -108");
    EXPECT_EQ(movie_engine_live_objects(), live);
}

// ---- sprite images ----------------------------------------------------------------

// The image atom's description and frame: width, height, and the pixels
// of its compressed frame decoded over pixels marked transparent.
struct StoredImage {
    int width = 0, height = 0, depth = 0;
    std::string codec;
    std::vector<uint32_t> pixels;
};

StoredImage stored_image(const Bytes& imda) {
    StoredImage s;
    if (imda.size() < 86) return s;
    s.codec.assign(reinterpret_cast<const char*>(imda.data()) + 4, 4);
    s.width = imda[32] << 8 | imda[33];
    s.height = imda[34] << 8 | imda[35];
    s.depth = imda[82] << 8 | imda[83];
    uint32_t described = uint32_t(imda[0]) << 24 | uint32_t(imda[1]) << 16 | uint32_t(imda[2]) << 8 | imda[3];
    engine::Frame f;
    f.width = s.width, f.height = s.height;
    f.pixels.assign(size_t(s.width) * s.height, 0xFF000000);
    engine::decode_animation16(imda.data() + described, imda.size() - described, f);
    s.pixels = f.pixels;
    return s;
}

TEST_F(Authoring, APictureBecomesAnImageOfItsFramesSize) {
    // Frame (10, 20, 110, 220): a world of 200 x 100, the picture at its
    // origin.
    std::vector<uint32_t> pixels(200 * 100, WHITE);
    for (int y = 0; y < 100; ++y) pixels[size_t(y) * 200 + y] = RED;
    pixels[99 * 200 + 199] = BLUE;
    define_picture("pic", picture(QdRect{10, 20, 110, 220}, 200, 100, pixels));
    eval_text("(define c (send m qt-new-atom-container))");
    QuickTimeRecorder recorder;
    eval_text("(send m add-image-to-container c pic nil 1 '(5 . 3) \"one\")");
    std::vector<std::string> calls = recorder.take();
    EXPECT_TRUE(contains(calls, "qt_new_gworld & 16 (0 0 100 200) 0 0 4096"));
    EXPECT_TRUE(contains(calls, "compress_sequence_begin & "));
    Bytes b = container("c");
    engine::AtomTree tree;
    ASSERT_TRUE(tree.read(b.data(), b.size()));
    int image = atom_at(tree, {{"dflt", 1}, {"imct", 1}, {"imag", 1}});
    ASSERT_GE(image, 0);
    StoredImage stored = stored_image(leaf(tree, tree.child_by_id(image, qt::four_chars("imda"), 1)));
    EXPECT_EQ(stored.codec, "rle ");
    EXPECT_EQ(stored.width, 200);
    EXPECT_EQ(stored.height, 100);
    EXPECT_EQ(stored.depth, 16);
    Bytes imda = leaf(tree, tree.child_by_id(image, qt::four_chars("imda"), 1));
    EXPECT_EQ(Bytes(imda.begin(), imda.begin() + 4), (Bytes{0, 0, 0, 86})) << "the description first, big-endian";
    EXPECT_EQ(Bytes(imda.begin() + 84, imda.begin() + 86), (Bytes{0xFF, 0xFF}));
    int wrong = 0;
    for (size_t i = 0; i < pixels.size(); ++i) wrong += stored.pixels[i] != pixels[i];
    EXPECT_EQ(wrong, 0) << "every pixel, none skipped, at the origin";
    // The registration point (5 . 3): x 3.0, y 5.0; the name's characters.
    EXPECT_EQ(leaf(tree, tree.child_by_id(image, qt::four_chars("imrg"), 1)), (Bytes{0, 3, 0, 0, 0, 5, 0, 0}));
    Bytes name = leaf(tree, tree.child_by_id(image, qt::four_chars("name"), 1));
    EXPECT_EQ(std::string(name.begin(), name.end()), "one");
}

TEST_F(Authoring, TwoImagesShareTheSharedDataAndAnEmptyNameHasNoData) {
    define_picture("pic", picture(QdRect{0, 0, 2, 4}, 4, 2, small_pixels()));
    eval_text("(define c (send m qt-new-atom-container))");
    eval_text("(send m add-image-to-container c pic nil 1 '(0 . 0) \"\")");
    eval_text("(send m add-image-to-container c pic nil 2 '(0 . 0) \"two\")");
    Bytes b = container("c");
    engine::AtomTree tree;
    ASSERT_TRUE(tree.read(b.data(), b.size()));
    EXPECT_EQ(tree.nodes()[0].child_count, 1) << "one dflt";
    int images = atom_at(tree, {{"dflt", 1}, {"imct", 1}});
    ASSERT_GE(images, 0);
    EXPECT_EQ(tree.nodes()[atom_at(tree, {{"dflt", 1}})].child_count, 1) << "one imct";
    EXPECT_EQ(tree.nodes()[images].child_count, 2);
    int first = atom_at(tree, {{"dflt", 1}, {"imct", 1}, {"imag", 1}});
    int name = tree.child_by_id(first, qt::four_chars("name"), 1);
    ASSERT_GE(name, 0);
    EXPECT_EQ(tree.nodes()[name].size, 20u) << "a name atom without data";
    // A picture of fewer than 10 bytes is refused.
    define_picture("tiny", Bytes(9, 0));
    EXPECT_EQ(error_of("(send m add-image-to-container c tiny nil 3 '(0 . 0) \"x\")").substr(0, 2), "2 ");
    EXPECT_EQ(error_of("(send m add-image-to-container c 12 nil 3 '(0 . 0) \"x\")"), "2 12");
}

// A picture of 4 x 2 whose pixels cover only its first row: the second is
// the world's background.
Bytes half_covering_picture() {
    PictBuilder p(2, QdRect{0, 0, 2, 4});
    BitImageRecord image;
    image.row_bytes = 16;
    image.bounds = image.source = image.destination = QdRect{0, 0, 1, 4};
    image.pack_type = 1, image.pixel_size = 32, image.cmp_count = 3;
    image.rows.push_back(Bytes{0, 0xFF, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0xFF, 0, 0x84, 0x84, 0x84});
    append_bit_image(p, 0x9A, image);
    return p.finish();
}

TEST_F(Authoring, AKeyColourCodesTheImageAgainstTheErasedWorld) {
    define_picture("pic", half_covering_picture());
    eval_text("(define c (send m qt-new-atom-container))");
    QuickTimeRecorder recorder;
    // White: what is white is skipped, background and picture alike.
    eval_text("(send m add-image-to-container c pic '(65535 65535 65535) 1 '(0 . 0) \"w\")");
    std::vector<std::string> calls = recorder.take();
    std::vector<std::string> frames, colours;
    for (const std::string& call : calls) {
        if (call.rfind("compress_sequence_frame ", 0) == 0) frames.push_back(call);
        if (call.rfind("rgb_back_color ", 0) == 0 || call.rfind("get_back_color", 0) == 0) colours.push_back(call);
    }
    ASSERT_EQ(frames.size(), 2u);
    for (const std::string& f : frames) EXPECT_NE(f.find(" 0 4 "), std::string::npos) << "no rect, update previous: " << f;
    ASSERT_EQ(colours.size(), 3u);
    EXPECT_EQ(colours[0], "get_back_color &");
    EXPECT_EQ(colours[1], "rgb_back_color {65535 65535 65535}");
    // Red: the background opaque red, the picture's white skipped.
    eval_text("(send m add-image-to-container c pic '(65535 0 0) 2 '(0 . 0) \"r\")");
    Bytes b = container("c");
    engine::AtomTree tree;
    ASSERT_TRUE(tree.read(b.data(), b.size()));
    auto image = [&](int id) {
        int n = atom_at(tree, {{"dflt", 1}, {"imct", 1}, {"imag", id}});
        return stored_image(leaf(tree, tree.child_by_id(n, qt::four_chars("imda"), 1)));
    };
    const uint32_t SKIPPED = 0xFF000000;
    EXPECT_EQ(image(1).pixels, (std::vector<uint32_t>{RED, SKIPPED, BLUE, GREY, SKIPPED, SKIPPED, SKIPPED, SKIPPED}));
    EXPECT_EQ(image(2).pixels, (std::vector<uint32_t>{RED, SKIPPED, BLUE, GREY, RED, RED, RED, RED}));
    // Without a key colour nothing is skipped: the background is white.
    eval_text("(send m add-image-to-container c pic nil 3 '(0 . 0) \"n\")");
    b = container("c");
    ASSERT_TRUE(tree.read(b.data(), b.size()));
    EXPECT_EQ(image(3).pixels, (std::vector<uint32_t>{RED, WHITE, BLUE, GREY, WHITE, WHITE, WHITE, WHITE}));
}

TEST_F(Authoring, TheBitsProcedureDrawsWithoutDithering) {
    define_picture("pic", picture(QdRect{0, 0, 2, 4}, 4, 2, small_pixels()));
    eval_text("(define c (send m qt-new-atom-container))");
    QuickTimeRecorder recorder;
    eval_text("(send m add-image-to-container c pic nil 1 '(0 . 0) \"n\")");
    std::vector<std::string> calls = recorder.take();
    std::vector<std::string> expected_order = {"get_port ", "get_port_graf_procs ", "set_std_c_procs ",
                                               "set_port_graf_procs ", "draw_picture ", "std_bits ",
                                               "set_port_graf_procs "};
    size_t at = 0;
    for (const std::string& c : calls) {
        if (at < expected_order.size() && c.rfind(expected_order[at], 0) == 0) ++at;
    }
    EXPECT_EQ(at, expected_order.size());
    for (const std::string& c : calls) {
        if (c.rfind("std_bits ", 0) == 0) {
            EXPECT_EQ(c.substr(c.size() - 4), " 0 0") << "mode 0x40 cleared: " << c;
        }
    }
}

TEST_F(Authoring, EveryFailingCallOfTheImagePipelineLeavesNothingBehind) {
    define_picture("pic", picture(QdRect{0, 0, 2, 4}, 4, 2, small_pixels()));
    eval_text("(define c (send m qt-new-atom-container))");
    const char* form = "(send m add-image-to-container c pic '(65535 0 0) 1 '(0 . 0) \"n\")";
    std::vector<std::string> names;
    {
        QuickTimeRecorder recorder;
        eval_text(form);
        std::string all = recorder.take_names();
        for (size_t from = 0, to; from < all.size(); from = to + 1) {
            to = all.find(' ', from);
            if (to == std::string::npos) to = all.size();
            names.push_back(all.substr(from, to - from));
        }
    }
    ASSERT_GT(names.size(), 30u);
    // The calls that end or dispose what was made are not failed: a
    // disposal not made is a leak of the test's own making.
    const std::set<std::string> cleanup = {"dispose_handle", "dispose_ptr", "dispose_gworld", "cd_sequence_end"};
    int failed = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        if (cleanup.count(names[i])) continue;
        int k = 0;
        for (size_t j = 0; j <= i; ++j) k += names[j] == names[i];
        eval_text("(send m qt-dispose-atom-container c)");
        eval_text("(define c (send m qt-new-atom-container))");
        int32_t live = movie_engine_live_objects();
        qt::GrafPtr port_before = nullptr;
        quicktime.get_port(&port_before);
        QuickTimeRecorder recorder;
        recorder.fail(names[i], k, qt::MEMORY_FULL);
        std::string error = error_of(form);
        EXPECT_TRUE(error.empty() || error == "62 -108" || error.substr(0, 3) == "62 ") << names[i] << " " << k << ": " << error;
        failed += !error.empty();
        EXPECT_EQ(movie_engine_live_objects(), live) << names[i] << " " << k;
        qt::GrafPtr port = nullptr;
        quicktime.get_port(&port);
        // The saved world made current again (unless the test kept it
        // from being read).
        if (names[i] != "get_gworld") {
            EXPECT_EQ(port, port_before) << names[i] << " " << k;
        }
    }
    EXPECT_GT(failed, 20);
}

}  // namespace
