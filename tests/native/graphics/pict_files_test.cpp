// PICT files read and drawn: their 512-byte header, the shortest files,
// the errors, the picture's handle given back on every path; pictures
// drawn with the application palette of an 8-bit display, and into the
// offscreen of a 'PICT' resource.
#include <cstring>

#include "core/handles.h"
#include "core/strings.h"
#include "graphics/current_port.h"
#include "graphics/graphic_object.h"
#include "graphics/offscreen_world.h"
#include "graphics/palette.h"
#include "graphics/pict/draw_picture.h"
#include "graphics/pict/pict_files.h"
#include "graphics/seams.h"
#include "system/pathnames.h"
#include "system/resource_manager.h"
#include "tests/support/graphics/dib_surface.h"
#include "tests/support/graphics/offscreen_resources.h"
#include "tests/support/graphics/pict_builder.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/test_support.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

int live_handles() {
    int n = 0;
    for (int h = 1; h < handle_count; ++h) n += handle_is_live(static_cast<Handle>(h));
    return n;
}

class PictFiles : public BootedTest {
protected:
    std::string write(const char* name, const Bytes& bytes) {
        std::string path = dir.file(name);
        write_whole_file(path, bytes);
        return path;
    }
    // Draws the file into the rect of a port on the surface.
    void draw(const std::string& path, RECT destination) {
        GraphicObject object;
        PortOnDc port(&object, surface.dc());
        draw_pict_file(path.c_str(), destination);
    }
    static void expect_culprit_path(const std::string& path) {
        ASSERT_TRUE(is_string(last_error.culprit));
        EXPECT_STREQ(string_chars(last_error.culprit), path.c_str());
    }

    ScratchDir dir;
    DibSurface surface{20, 20};
};

}  // namespace

TEST_F(PictFiles, APictureAfterItsHeaderDrawsAndGivesItsFrame) {
    PictBuilder p(2, QdRect{2, 3, 12, 13});
    std::string path = write("square.pict", pict_file(p.shape(0x31, QdRect{2, 3, 12, 13}).finish()));
    int handles = live_handles();
    draw(path, RECT{5, 5, 15, 15});
    EXPECT_EQ(live_handles(), handles);
    ReferenceImage expected(20, 20);
    expected.fill_rect(5, 5, 15, 15, BLACK);
    EXPECT_EQ(image_difference(surface, expected), "");
    RECT frame = read_pict_file_frame(os_path_to_pathname(path.c_str()));
    EXPECT_EQ(frame.left, 3);
    EXPECT_EQ(frame.top, 2);
    EXPECT_EQ(frame.right, 13);
    EXPECT_EQ(frame.bottom, 12);
}

TEST_F(PictFiles, FilesOf521BytesHoldNoPictureAndOf522BytesTenBytes) {
    Bytes picture = PictBuilder(1, QdRect{0, 0, 4, 4}).bytes();  // 12 bytes
    std::string short_path = write("521.pict", pict_file(Bytes(picture.begin(), picture.begin() + 9)));
    std::string ten_path = write("522.pict", pict_file(Bytes(picture.begin(), picture.begin() + 10)));
    int handles = live_handles();
    expect_error(ERR_FILE_NOT_FOUND, [&] { draw(short_path, RECT{0, 0, 4, 4}); });
    expect_culprit_path(short_path);
    Value pathname = os_path_to_pathname(short_path.c_str());
    expect_error(ERR_FILE_NOT_FOUND, pathname, [&] { read_pict_file_frame(pathname); });
    draw(ten_path, RECT{0, 0, 4, 4});  // ten bytes: a frame and no version, nothing drawn
    EXPECT_EQ(image_difference(surface, ReferenceImage(20, 20)), "");
    EXPECT_EQ(read_pict_file_frame(os_path_to_pathname(ten_path.c_str())).right, 4);
    EXPECT_EQ(live_handles(), handles);
}

TEST_F(PictFiles, AMissingFileRaisesTheFileErrorAndAFailingDrawingGivesItsHandleBack) {
    std::string missing = dir.file("missing.pict");
    expect_error(ERR_FILE_NOT_FOUND, [&] { draw(missing, RECT{0, 0, 4, 4}); });
    expect_culprit_path(missing);
    expect_error(ERR_FILE_NOT_FOUND, [&] { read_pict_file_frame(os_path_to_pathname(missing.c_str())); });
    // A map whose DIB cannot be had: error 9, and the handle is gone.
    PictBuilder p(2, QdRect{0, 0, 10, 10});
    append_huge_bit_image(p);
    std::string huge = write("huge.pict", pict_file(p.finish()));
    int handles = live_handles();
    expect_error(ERR_MEMORY, nil, [&] { draw(huge, RECT{0, 0, 10, 10}); });
    EXPECT_EQ(live_handles(), handles);
}

namespace {

void eight_bit_display(HDC, DisplayFacts& out) {
    out.bits_per_pixel = 8;
    out.palette_size = 256;
    out.system_colour_count = 0;
}

}  // namespace

TEST_F(PictFiles, OnAnEightBitDisplayColoursAreSnappedToThePalette) {
    seam::SeamGuard<void (*)(HDC, DisplayFacts&)> display(seam::read_display, eight_bit_display);
    init_application_palette();
    ASSERT_NE(application_palette, nullptr);
    PictBuilder p(2, QdRect{0, 0, 10, 10});
    p.rgb_fore(0, 0, 100 * 257).shape(0x31, QdRect{0, 0, 10, 5});   // snapped to the static navy
    p.rgb_fore(0xFFFF, 0x8000, 0).shape(0x31, QdRect{0, 5, 10, 10});  // to the cube's (255, 153, 0)
    Handle h = NewHandle(static_cast<uint32_t>(p.size() + 2));
    Bytes bytes = p.finish();
    {
        HandleLock lock(h);
        std::memcpy(lock.bytes(), bytes.data(), bytes.size());
    }
    {
        GraphicObject object;
        PortOnDc port(&object, surface.dc());
        RECT r{0, 0, 10, 10};
        DrawPicture(h, &r);
    }
    DisposeHandle(h);
    delete_application_palette();
    EXPECT_EQ(surface.pixel(2, 2), rgb_pixel(0, 0, 128));
    EXPECT_EQ(surface.pixel(7, 2), rgb_pixel(255, 153, 0));
}

TEST_F(PictFiles, APictureOffscreenHoldsThePictureAndItsMask) {
    PictBuilder p(2, QdRect{10, 20, 30, 60});
    p.rgb_fore(0xFFFF, 0, 0).shape(0x31, QdRect{10, 20, 20, 40});
    open_test_resources(dir, {{"PICT", 200, "", 0, p.finish()}});
    PortRecord kept = current_port;
    OffscreenWorld* o = picture_to_offscreen(200);
    EXPECT_EQ(current_port.dc, kept.dc);
    EXPECT_EQ(o->bounds.right, 40);
    EXPECT_EQ(o->bounds.bottom, 20);
    EXPECT_EQ(GetPixel(o->own_dc, 5, 5), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(o->own_dc, 30, 15), RGB(255, 255, 255));
    ASSERT_NE(o->mask, nullptr);
    EXPECT_NE(GetPixel(o->mask->own_dc, 5, 5), GetPixel(o->mask->own_dc, 30, 15));
    delete_offscreen(o);
    close_all_res_files();
}
