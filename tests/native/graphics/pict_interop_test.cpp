// Pictures made and read by other software: netpbm's ppmtopict writes
// 8-bit PackBitsRect files that must draw as their PPM sources;
// ImageMagick must read the writer's pictures back equal to their DIBs;
// and the Macintosh-made files of the test data must draw without fault,
// as ImageMagick sees them where it reads them. The Linux programs are run
// through Wine's launching of host programs (tools/install-deps.sh
// installs them).
#include <cstring>
#include <string>

#include "core/handles.h"
#include "graphics/current_port.h"
#include "graphics/graphic_object.h"
#include "graphics/pict/pict_files.h"
#include "graphics/pict/pict_writer.h"
#include "tests/support/graphics/dib_surface.h"
#include "tests/support/graphics/pict_builder.h"
#include "tests/support/host_programs.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/test_support.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

std::string image_magick() { return host_program({"/usr/bin/convert-im6.q16", "/usr/bin/magick", "/usr/bin/convert"}); }

struct Image {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB
    uint32_t at(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

Bytes to_ppm(const Image& image) {
    std::string header = "P6\n" + std::to_string(image.width) + " " + std::to_string(image.height) + "\n255\n";
    Bytes out(header.begin(), header.end());
    for (uint32_t p : image.pixels) out.insert(out.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
    return out;
}

Image from_ppm(const Bytes& b) {
    Image image;
    size_t at = 2;
    int fields[3] = {0, 0, 0};
    for (int& f : fields) {
        while (at < b.size() && (b[at] == ' ' || b[at] == '\n' || b[at] == '\r' || b[at] == '\t')) ++at;
        while (at < b.size() && b[at] >= '0' && b[at] <= '9') f = f * 10 + (b[at++] - '0');
    }
    ++at;
    if (b.size() < 2 || b[0] != 'P' || b[1] != '6' || fields[2] != 255) return image;
    image.width = fields[0], image.height = fields[1];
    if (b.size() < at + size_t(image.width) * image.height * 3) return Image{};
    for (int i = 0; i < image.width * image.height; ++i, at += 3) {
        image.pixels.push_back(uint32_t(b[at]) << 16 | uint32_t(b[at + 1]) << 8 | b[at + 2]);
    }
    return image;
}

// What ImageMagick makes of a PICT file, as pixels.
Image read_with_image_magick(const SharedFolder& folder, const std::string& pict_host_path) {
    std::string out = folder.host("magick.ppm");
    run_host(image_magick() + " 'pict:" + pict_host_path + "' 'ppm:" + out + "' 2>/dev/null");
    Image image = from_ppm(read_whole_file(SharedFolder::windows(out)));
    DeleteFileA(SharedFolder::windows(out).c_str());
    return image;
}

std::string difference(const DibSurface& drawn, const Image& expected, int width, int height, int shift = 0) {
    std::vector<uint32_t> got = drawn.pixels();
    std::string out;
    int shown = 0;
    uint32_t mask = (0xFFu >> shift << shift) * 0x010101;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint32_t g = got[size_t(y) * drawn.width() + x] & mask, e = expected.at(x, y) & mask;
            if (g != e && shown++ < 5) {
                char line[80];
                std::snprintf(line, sizeof line, "(%d,%d): drawn %06X, expected %06X\n", x, y, g, e);
                out += line;
            }
        }
    }
    if (shown > 5) out += std::to_string(shown - 5) + " more\n";
    return out;
}

class Interop : public BootedTest {
protected:
    static void draw_file(DibSurface& surface, const std::string& path, RECT destination) {
        GraphicObject object;
        PortOnDc port(&object, surface.dc());
        DcState before = dc_state(surface.dc());
        draw_pict_file(path.c_str(), destination);
        EXPECT_TRUE(state_put_back(before, dc_state(surface.dc()))) << path;
    }
    SharedFolder folder{"tolvar-pict"};
};

// A PICT file's frame as a RECT.
RECT frame_of(const Bytes& file) {
    auto field = [&](size_t at) { return LONG(int16_t(file[at] << 8 | file[at + 1])); };
    return RECT{field(516), field(514), field(520), field(518)};
}

}  // namespace

TEST_F(Interop, PpmtopictPicturesDrawAsTheirSources) {
    std::string ppmtopict = host_program({"/usr/bin/ppmtopict"});
    ASSERT_NE(ppmtopict, "") << "netpbm's ppmtopict is missing: tools/install-deps.sh installs it";
    // ppmtopict refuses images narrower than 8 pixels; narrower rows are
    // the PICT builder's.
    for (int width : {8, 9, 13, 250, 251, 255}) {
        Image source;
        source.width = width, source.height = 4;
        for (int y = 0; y < source.height; ++y) {
            for (int x = 0; x < width; ++x) {
                uint32_t k = (x / 7 + y * 3 + (x % 13 == 0)) % 40;  // runs, and 40 colours
                source.pixels.push_back((k * 6) << 16 | (255 - k * 5) << 8 | (k * 37 % 256));
            }
        }
        write_whole_file(folder.windows_path("in.ppm"), to_ppm(source));
        run_host(ppmtopict + " '" + folder.host("in.ppm") + "' > '" + folder.host("out.pict") + "' 2>/dev/null");
        Bytes file = read_whole_file(folder.windows_path("out.pict"));
        ASSERT_GT(file.size(), 522u) << "width " << width;
        RECT frame = frame_of(file);
        ASSERT_EQ(frame.right - frame.left, width);
        DibSurface surface(width, 4);
        draw_file(surface, folder.windows_path("out.pict"), RECT{0, 0, width, 4});
        EXPECT_EQ(difference(surface, source, width, 4), "") << "width " << width;
    }
}

TEST_F(Interop, ImageMagickReadsTheWritersPicturesBackAsTheirDibs) {
    ASSERT_NE(image_magick(), "") << "ImageMagick is missing: tools/install-deps.sh installs it";
    for (int bits : {8, 24, 32}) {
        for (int width : {1, 2, 7, 52, 64, 67, 201, 240, 251}) {
            const int height = 3;
            BITMAPINFOHEADER h{};
            h.biSize = 40, h.biWidth = width, h.biHeight = height, h.biPlanes = 1, h.biBitCount = WORD(bits);
            Bytes dib(40);
            std::memcpy(dib.data(), &h, 40);
            if (bits == 8) {
                for (uint32_t i = 0; i < 256; ++i) dib.insert(dib.end(), {uint8_t(i), uint8_t(255 - i), uint8_t(i * 3), 0});
            }
            size_t stride = (size_t(width) * bits + 31) / 32 * 4, rows_at = dib.size();
            dib.resize(rows_at + stride * height, 0);
            Image expected;
            expected.width = width, expected.height = height;
            for (int y = 0; y < height; ++y) {
                uint8_t* row = &dib[rows_at + stride * (height - 1 - y)];
                for (int x = 0; x < width; ++x) {
                    uint8_t v = uint8_t(x / 3 + y * 40), r = uint8_t(x * 5), g = uint8_t(y * 70), b = uint8_t(x + y);
                    if (bits == 8) {
                        row[x] = v;
                        expected.pixels.push_back(uint32_t(uint8_t(v * 3)) << 16 | uint32_t(255 - v) << 8 | v);
                    } else {
                        uint8_t* p = row + x * (bits / 8);
                        p[0] = b, p[1] = g, p[2] = r;
                        expected.pixels.push_back(uint32_t(r) << 16 | uint32_t(g) << 8 | b);
                    }
                }
            }
            Handle dib_handle = NewHandle(static_cast<uint32_t>(dib.size()));
            {
                HandleLock lock(dib_handle);
                std::memcpy(lock.bytes(), dib.data(), dib.size());
            }
            Handle picture = dib_handle_to_pict(dib_handle);
            DisposeHandle(dib_handle);
            ASSERT_NE(picture, 0u);
            Bytes bytes;
            {
                HandleLock lock(picture);
                bytes.assign(lock.bytes(), lock.bytes() + GetHandleSize(picture));
            }
            DisposeHandle(picture);
            write_whole_file(folder.windows_path("written.pict"), pict_file(bytes));
            Image read = read_with_image_magick(folder, folder.host("written.pict"));
            ASSERT_EQ(read.width, width) << bits << " bits, width " << width;
            ASSERT_EQ(read.height, height);
            EXPECT_EQ(read.pixels, expected.pixels) << bits << " bits, width " << width;
        }
    }
}

TEST_F(Interop, MacintoshPicturesDrawWithoutFaultAsImageMagickSeesThem) {
    ASSERT_NE(image_magick(), "") << "ImageMagick is missing: tools/install-deps.sh installs it";
    const struct {
        const char* file;
        int width, height;  // drawn at this size: the frame, or the extended header's source rect
        int shift;          // bits of each channel ImageMagick drops (16-bit pixels: 3)
        bool compared;      // ImageMagick reads it
    } files[] = {
        {"mire16.pict", 64, 64, 3, true},      {"16bit.pict", 269, 269, 3, true},
        {"TRU256.PCT", 256, 64, 0, true},      {"FLAG_B24.PCT", 124, 124, 0, true},
        {"BLK.PCT", 200, 144, 0, true},        {"RED.PCT", 200, 144, 0, true},
        {"mire32.pict", 64, 64, 0, false},     {"4.pict", 515, 315, 0, false},
        {"6.pict", 335, 300, 0, false},        {"7.pict", 500, 300, 0, false},
        {"8.pict", 300, 300, 0, false},        {"Picture14.pict", 404, 136, 0, false},
        {"qt_mire.pict", 64, 64, 0, false},    {"oom.pict", 1713, 1263, 0, false},
    };
    for (const auto& f : files) {
        std::string path = shared_test_file(std::string("pict/") + f.file);
        ASSERT_NE(path, "") << f.file;
        DibSurface surface(f.width, f.height);
        draw_file(surface, path, RECT{0, 0, f.width, f.height});
        if (!f.compared) continue;
        std::string host = path.substr(2);
        for (char& c : host) {
            if (c == '\\') c = '/';
        }
        Image seen = read_with_image_magick(folder, host);
        ASSERT_GE(seen.width, f.width) << f.file;
        ASSERT_GE(seen.height, f.height) << f.file;
        EXPECT_EQ(difference(surface, seen, f.width, f.height, f.shift), "") << f.file;
    }
}
