#include "ui/movie/engine/sprite_media.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "core/value.h"
#include "ui/movie/engine/atom_containers.h"
#include "ui/movie/engine/movie_codecs.h"

namespace tolvar::engine {

namespace {

constexpr uint32_t DESCRIPTION_HEADER = 86;
// A sample is read whole; none is taken larger than this.
constexpr uint32_t MAX_SAMPLE_BYTES = 64u << 20;

// A signed 16-bit field, as stored.
int16_t be16(const uint8_t* p) { return static_cast<int16_t>(read_be16(p)); }
// A 16.16 value as whole pixels, toward minus infinity.
int32_t whole(uint32_t fixed) { return static_cast<int32_t>(fixed) >> 16; }

// An image description and its pixels, decoded over transparent pixels.
bool decode_image(const uint8_t* data, uint32_t size, SpriteImage& image) {
    if (size < DESCRIPTION_HEADER) return false;
    uint32_t described = read_be32(data);
    if (described < DESCRIPTION_HEADER || described > size) return false;
    qt::OSType codec = read_be32(data + 4);
    int32_t width = static_cast<uint16_t>(be16(data + 32)), height = static_cast<uint16_t>(be16(data + 34));
    int32_t depth = be16(data + 82);
    if (!codec_is_drawn(codec, depth) || width <= 0 || height <= 0 || width > MAX_FRAME_SIDE ||
        height > MAX_FRAME_SIDE || int64_t(width) * height > MAX_FRAME_PIXELS) {
        return false;
    }
    Frame f;
    f.width = width, f.height = height;
    f.pixels.assign(size_t(width) * height, TRANSPARENT_PIXEL);
    decode_sample(codec, depth, data + described, size - described, f);
    image.width = width, image.height = height;
    image.pixels = std::move(f.pixels);
    return true;
}

void read_images(const AtomTree& tree, std::map<int32_t, SpriteImage>& images) {
    int shared = tree.child_by_id(0, qt::SPRITE_SHARED_DATA_ATOM, 1);
    int container = tree.child_by_id(shared, qt::SPRITE_IMAGES_ATOM, 1);
    if (container < 0) return;
    for (int n = tree.nodes()[container].first_child; n >= 0; n = tree.nodes()[n].next_sibling) {
        if (tree.nodes()[n].type != qt::SPRITE_IMAGE_ATOM) continue;
        uint32_t size;
        const uint8_t* data = tree.data(tree.child(n, qt::SPRITE_IMAGE_DATA_ATOM, 1), size);
        SpriteImage image;
        if (!data || !decode_image(data, size, image)) continue;
        const uint8_t* point = tree.data(tree.child(n, qt::SPRITE_REGISTRATION_ATOM, 1), size);
        if (point && size >= 8) {
            image.registration_x = whole(read_be32(point));
            image.registration_y = whole(read_be32(point + 4));
        }
        images[tree.nodes()[n].id] = std::move(image);
    }
}

void read_properties(const AtomTree& tree, int sprite, SpriteState& s) {
    for (int n = tree.nodes()[sprite].first_child; n >= 0; n = tree.nodes()[n].next_sibling) {
        uint32_t size;
        const uint8_t* data = tree.data(n, size);
        if (!data) continue;
        switch (tree.nodes()[n].type) {
        case qt::SPRITE_PROPERTY_MATRIX:
            if (size >= 36) s.x = whole(read_be32(data + 24)), s.y = whole(read_be32(data + 28));
            break;
        case qt::SPRITE_PROPERTY_VISIBLE:
            if (size >= 2) s.visible = be16(data) != 0;
            else if (size == 1) s.visible = data[0] != 0;
            break;
        case qt::SPRITE_PROPERTY_LAYER:
            if (size >= 2) s.layer = be16(data);
            break;
        case qt::SPRITE_PROPERTY_IMAGE_INDEX:
            if (size >= 2) s.image = be16(data);
            break;
        default: break;
        }
    }
}

void draw_image(const SpriteImage& image, int32_t left, int32_t top, Frame& frame) {
    int32_t x0 = std::max(0, left), y0 = std::max(0, top);
    int32_t x1 = std::min(frame.width, left + image.width), y1 = std::min(frame.height, top + image.height);
    for (int32_t y = y0; y < y1; ++y) {
        const uint32_t* in = image.pixels.data() + size_t(y - top) * image.width + (x0 - left);
        uint32_t* out = frame.pixels.data() + size_t(y) * frame.width + x0;
        for (int32_t x = x0; x < x1; ++x, ++in, ++out) {
            if (!(*in & TRANSPARENT_PIXEL)) *out = *in;
        }
    }
}

// Reads the sample's bytes into the buffer.
bool read_sample(EngineMovie& movie, const TrackInfo& info, uint64_t sample, std::vector<uint8_t>& bytes) {
    uint64_t offset;
    uint32_t size, description;
    if (!movie.source || !info.samples.locate(sample, offset, size, description) || size > MAX_SAMPLE_BYTES) {
        return false;
    }
    bytes.resize(size);
    return movie.source->read(offset, bytes.data(), size);
}

const Frame* compose_frame(EngineMovie& movie, EngineTrack& track, int64_t sample) {
    const TrackInfo& info = movie.info.tracks[track.index];
    VideoState& v = track.video;
    if (v.decoded == sample) return &v.frame;
    uint64_t key = info.samples.sync_at_or_before(static_cast<uint64_t>(sample));
    if (!v.scene || v.scene->key_sample != static_cast<int64_t>(key)) {
        auto scene = std::make_unique<SpriteScene>();
        scene->key_sample = static_cast<int64_t>(key);
        if (read_sample(movie, info, key, v.sample)) {
            read_sprite_sample(v.sample.data(), v.sample.size(), scene->sprites, &scene->images);
        }
        v.scene = std::move(scene);
    }
    // The key frame's sprites, then the sample's overrides (the map's
    // nodes reused from frame to frame).
    v.scene->current = v.scene->sprites;
    if (uint64_t(sample) != key && read_sample(movie, info, uint64_t(sample), v.sample)) {
        read_sprite_sample(v.sample.data(), v.sample.size(), v.scene->current, nullptr);
    }
    size_t pixels = size_t(info.width) * size_t(info.height);
    if (v.frame.pixels.size() != pixels) {
        v.frame.width = info.width;
        v.frame.height = info.height;
        v.frame.pixels.assign(pixels, 0);
    }
    compose_sprites(*v.scene, v.scene->current, v.frame);
    v.decoded = sample;
    return &v.frame;
}

}  // namespace

bool read_sprite_sample(const uint8_t* bytes, size_t size, std::map<int32_t, SpriteState>& sprites,
                        std::map<int32_t, SpriteImage>* images) {
    AtomTree tree;
    if (!tree.read(bytes, size)) return false;
    if (images) read_images(tree, *images);
    for (int n = tree.nodes()[0].first_child; n >= 0; n = tree.nodes()[n].next_sibling) {
        if (tree.nodes()[n].type != qt::SPRITE_ATOM || tree.nodes()[n].child_count == 0) continue;
        read_properties(tree, n, sprites[tree.nodes()[n].id]);
    }
    return true;
}

const Frame* sprite_frame(EngineMovie& movie, EngineTrack& track, int64_t sample) {
    if (sample < 0) return nullptr;
    try {
        return compose_frame(movie, track, sample);
    } catch (const std::bad_alloc&) {
        track.video = VideoState{};
        return nullptr;
    }
}

void compose_sprites(const SpriteScene& scene, const std::map<int32_t, SpriteState>& sprites, Frame& frame) {
    if (!frame.pixels.empty()) std::memset(frame.pixels.data(), 0, frame.pixels.size() * sizeof(uint32_t));
    // The highest layer first; the map gives each layer's sprites by id.
    std::vector<std::pair<int16_t, const SpriteState*>> drawn;
    drawn.reserve(sprites.size());
    for (const auto& [id, s] : sprites) {
        if (s.visible) drawn.emplace_back(s.layer, &s);
    }
    std::stable_sort(drawn.begin(), drawn.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [layer, s] : drawn) {
        auto image = scene.images.find(s->image);
        if (image == scene.images.end()) continue;
        const SpriteImage& i = image->second;
        draw_image(i, s->x - i.registration_x, s->y - i.registration_y, frame);
    }
}

VideoState::VideoState() = default;
VideoState::~VideoState() = default;
VideoState::VideoState(VideoState&&) noexcept = default;
VideoState& VideoState::operator=(VideoState&&) noexcept = default;

}  // namespace tolvar::engine
