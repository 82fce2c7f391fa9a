// Sprite tracks ('sprt' media): each sample an atom container. A key frame
// (a sync sample) holds the images, under 'dflt' / 'imct' / 'imag' (an
// 'imda' of an image description and its compressed pixels, an 'imrg' of
// the registration point, a 'name'), and a 'sprt' atom of properties per
// sprite (1 the matrix, 4 visible, 5 the layer, 100 the image's id); each
// sample after it overrides the properties of the key frame it names,
// the samples between them not counted (the format QuickTime assumes when
// a track states none).
//
// A frame is the track's size, black (no background colour is read), with
// the visible sprites drawn from the highest layer to the lowest (32,767
// is the background's), sprites of one layer in the order of their ids, each
// image at the matrix's translation less its registration point, the
// pixels its image skips (an Animation image's skipped pixels) left as
// they were. Images are decoded once per key frame. Samples are outside
// input: a sample that does not read whole as a container, and an image
// whose description or pixels do not, draw nothing.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "ui/movie/engine/engine_objects.h"

namespace tolvar::engine {

constexpr qt::OSType SPRITE_MEDIA = qt::four_chars("sprt");
constexpr int16_t BACKGROUND_LAYER = 32767;
// A pixel of an image that its data skipped.
constexpr uint32_t TRANSPARENT_PIXEL = 0xFF000000;

struct SpriteImage {
    int32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB, or TRANSPARENT_PIXEL
    int32_t registration_x = 0, registration_y = 0;  // whole pixels
};

struct SpriteState {
    int32_t x = 0, y = 0;  // the matrix's translation, whole pixels
    bool visible = false;
    int16_t layer = 0;
    int16_t image = 1;
};

// What a key frame says.
struct SpriteScene {
    int64_t key_sample = -1;
    std::map<int32_t, SpriteImage> images;   // by id
    std::map<int32_t, SpriteState> sprites;  // by id
    std::map<int32_t, SpriteState> current;  // of the frame drawn last
};

// The sprites of a container's bytes, their properties over those the map
// holds (a key frame: over none); its images, when images is given. False
// for bytes that are no container.
bool read_sprite_sample(const uint8_t* bytes, size_t size, std::map<int32_t, SpriteState>& sprites,
                        std::map<int32_t, SpriteImage>* images);
// The sprites drawn into the frame (already its size).
void compose_sprites(const SpriteScene& scene, const std::map<int32_t, SpriteState>& sprites, Frame& frame);

// The track's frame at the sample; null when it cannot be had.
const Frame* sprite_frame(EngineMovie& movie, EngineTrack& track, int64_t sample);

}  // namespace tolvar::engine
