// The engine's sprite media: a frame composed from sprites (black behind,
// the highest layer first and the background's below all, each image at
// its translation less its registration point, clipped, its skipped pixels
// showing what lies behind, the invisible and imageless not drawn), and
// the sprites a sample says over its key frame's, read from container
// bytes made through the call table; damaged samples read as nothing.
#include <cstring>
#include <map>
#include <vector>

#include "tests/support/test_support.h"
#include "tests/support/ui/movie_fixture.h"
#include "ui/movie/engine/sprite_media.h"
#include "ui/movie/quicktime.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

using engine::SpriteImage;
using engine::SpriteState;
constexpr uint32_t CLEAR = engine::TRANSPARENT_PIXEL, RED = 0xFF0000, BLUE = 0x0000FF, GREEN = 0x00FF00;

SpriteImage image(int width, int height, uint32_t colour, int rx = 0, int ry = 0) {
    SpriteImage i;
    i.width = width, i.height = height;
    i.pixels.assign(size_t(width) * height, colour);
    i.registration_x = rx, i.registration_y = ry;
    return i;
}

SpriteState at(int x, int y, int16_t layer, int16_t image_id, bool visible = true) {
    SpriteState s;
    s.x = x, s.y = y, s.layer = layer, s.image = image_id, s.visible = visible;
    return s;
}

TEST(SpriteFrames, LayersRegistrationSkippedPixelsAndClipping) {
    engine::SpriteScene scene;
    scene.images[1] = image(4, 4, RED);
    scene.images[2] = image(4, 4, BLUE, 1, 2);
    scene.images[2].pixels[5] = CLEAR;  // (1, 1) of the blue image shows through
    scene.images[3] = image(20, 20, GREEN);
    std::map<int32_t, SpriteState> sprites;
    sprites[1] = at(2, 2, 5, 1);                   // red, behind blue
    sprites[2] = at(4, 5, 1, 2);                   // blue at (3, 3): in front
    sprites[3] = at(-15, -15, engine::BACKGROUND_LAYER, 3);  // the background, clipped to (0..4, 0..4)
    sprites[4] = at(0, 0, 0, 1, false);            // hidden
    sprites[5] = at(7, 7, 0, 9);                   // no such image
    engine::Frame f;
    f.width = 10, f.height = 10;
    f.pixels.assign(100, 0x123456);
    engine::compose_sprites(scene, sprites, f);
    auto px = [&](int x, int y) { return f.pixels[size_t(y) * 10 + x]; };
    EXPECT_EQ(px(0, 0), GREEN);
    EXPECT_EQ(px(1, 4), GREEN) << "the background, clipped to the frame";
    EXPECT_EQ(px(5, 0), 0u) << "black where nothing is";
    EXPECT_EQ(px(9, 9), 0u);
    EXPECT_EQ(px(2, 2), RED);
    EXPECT_EQ(px(3, 3), BLUE) << "at its translation less its registration point, in front";
    EXPECT_EQ(px(4, 4), RED) << "the blue image's skipped pixel shows the red";
    EXPECT_EQ(px(5, 4), BLUE);
    EXPECT_EQ(px(6, 6), BLUE);
    EXPECT_EQ(px(7, 7), 0u) << "no image, nothing drawn";
    // One layer: the higher id in front.
    sprites.clear();
    sprites[1] = at(0, 0, 3, 1);
    sprites[2] = at(1, 0, 3, 2);
    engine::compose_sprites(scene, sprites, f);
    EXPECT_EQ(px(1, 0), BLUE) << "blue, at (0, -2), shows its two lowest rows, in front";
    EXPECT_EQ(px(2, 1), BLUE);
    EXPECT_EQ(px(2, 2), RED);
}

class SpriteSamples : public EngineTest {
protected:
    static std::vector<uint8_t> bytes_of(qt::QTAtomContainer c) {
        auto* p = reinterpret_cast<const uint8_t*>(*c);
        return std::vector<uint8_t>(p, p + quicktime.get_handle_size(c));
    }
    // A sprite atom with the properties given, big-endian.
    static void sprite(qt::QTAtomContainer sample, qt::QTAtomID id, const std::vector<std::pair<qt::QTAtomType, std::vector<uint8_t>>>& properties) {
        qt::QTAtom atom = 0;
        ASSERT_EQ(quicktime.qt_insert_child(sample, 0, qt::four_chars("sprt"), id, 0, 0, nullptr, &atom), 0);
        for (auto& [type, data] : properties) {
            ASSERT_EQ(quicktime.qt_insert_child(sample, atom, type, 1, 0, int32_t(data.size()),
                                                const_cast<uint8_t*>(data.data()), nullptr), 0);
        }
    }
};

std::vector<uint8_t> matrix(int x, int y) {
    std::vector<uint8_t> m(36, 0);
    m[1] = 1, m[17] = 1, m[32] = 0x40;
    m[24] = uint8_t(x >> 8), m[25] = uint8_t(x);
    m[28] = uint8_t(y >> 8), m[29] = uint8_t(y);
    return m;
}

TEST_F(SpriteSamples, AnOverrideChangesOnlyWhatItNames) {
    qt::QTAtomContainer key = nullptr, over = nullptr;
    quicktime.qt_new_atom_container(&key);
    quicktime.qt_new_atom_container(&over);
    sprite(key, 1, {{1, matrix(10, 20)}, {4, {0, 1}}, {5, {0xFF, 0xFE}}, {100, {0, 2}}});
    sprite(key, 2, {{4, {0, 0}}});
    sprite(over, 1, {{1, matrix(-3, 7)}});
    sprite(over, 3, {{4, {0, 1}}});
    std::map<int32_t, SpriteState> sprites;
    std::vector<uint8_t> k = bytes_of(key), o = bytes_of(over);
    ASSERT_TRUE(engine::read_sprite_sample(k.data(), k.size(), sprites, nullptr));
    ASSERT_EQ(sprites.size(), 2u);
    EXPECT_EQ(sprites[1].x, 10);
    EXPECT_EQ(sprites[1].y, 20);
    EXPECT_TRUE(sprites[1].visible);
    EXPECT_EQ(sprites[1].layer, -2);
    EXPECT_EQ(sprites[1].image, 2);
    EXPECT_FALSE(sprites[2].visible);
    EXPECT_EQ(sprites[2].image, 1) << "the first image unless said";
    ASSERT_TRUE(engine::read_sprite_sample(o.data(), o.size(), sprites, nullptr));
    EXPECT_EQ(sprites[1].x, -3);
    EXPECT_EQ(sprites[1].y, 7);
    EXPECT_EQ(sprites[1].layer, -2) << "kept from the key frame";
    EXPECT_TRUE(sprites[3].visible);
    // Damage: the bytes cut, or a root of another type.
    std::map<int32_t, SpriteState> none;
    EXPECT_FALSE(engine::read_sprite_sample(k.data(), k.size() - 1, none, nullptr));
    k[16] = 'x';
    EXPECT_FALSE(engine::read_sprite_sample(k.data(), k.size(), none, nullptr));
    EXPECT_TRUE(none.empty());
    quicktime.qt_dispose_atom_container(key);
    quicktime.qt_dispose_atom_container(over);
}

}  // namespace
