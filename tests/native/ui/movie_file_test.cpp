// The engine's reader and codecs on movies ffmpeg made (tests/movies):
// what it reads of each, and every frame decoded as ffmpeg decodes it. Then
// damage: each movie cut at every length and its movie atom's words set to
// their extremes, then random bytes, each read and decoded from a buffer
// that ends against a page no one may read; and Animation samples cut and
// mutated, decoded into a frame with a fence after it.
#include <random>
#include <string>
#include <vector>

#include "tests/support/guarded_buffer.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/test_support.h"
#include "ui/movie/engine/movie_codecs.h"
#include "ui/movie/engine/movie_file.h"

using namespace tolvar;
using namespace tolvar::engine;
using namespace tolvar::test;

namespace {

constexpr qt::OSType VIDEO = qt::four_chars("vide");
constexpr qt::OSType SOUND = qt::four_chars("soun");

Bytes movie_bytes(const std::string& name) {
    std::string path = test_movie_file(name);
    EXPECT_NE(path, "") << name << " was not made: tests/movies/make_movies.sh makes it with ffmpeg";
    return path.empty() ? Bytes{} : read_whole_file(path);
}

qt::OSErr read_bytes(const uint8_t* bytes, size_t size, MovieInfo& movie) {
    MemorySource source(bytes, size);
    return read_movie(source, movie);
}

const TrackInfo* first_track(const MovieInfo& movie, qt::OSType type) {
    for (const TrackInfo& t : movie.tracks) {
        if (t.media_type == type) return &t;
    }
    return nullptr;
}

// Every sample of the track decoded in order from the source, each frame
// kept; a sample the tables cannot place is skipped.
std::vector<Frame> decode_all(ByteSource& source, const TrackInfo& track) {
    std::vector<Frame> frames;
    const SampleDescription& d = track.descriptions.at(0);
    Frame frame;
    frame.width = d.width;
    frame.height = d.height;
    frame.pixels.assign(size_t(d.width) * d.height, 0);
    std::vector<uint8_t> sample;
    for (uint64_t s = 0; s < track.samples.sample_count(); ++s) {
        uint64_t offset;
        uint32_t size, number;
        if (track.samples.locate(s, offset, size, number) && size < (1u << 24)) {
            sample.resize(size);
            if (source.read(offset, sample.data(), size)) decode_sample(d.format, d.depth, sample.data(), size, frame);
        }
        frames.push_back(frame);
    }
    return frames;
}

TEST(MovieFile, ReadsTheMoviesFfmpegWrote) {
    struct Case {
        const char* name;
        size_t tracks;
        qt::OSType video_format;  // 0: no video track
        int32_t width, height, depth;
        uint64_t samples;
        int64_t duration_ms;
    };
    const Case cases[] = {
        {"rle16.mov", 1, qt::four_chars("rle "), 64, 48, 16, 20, 2000},
        {"raw16.mov", 1, qt::four_chars("raw "), 48, 32, 16, 5, 1000},
        {"raw24.mov", 1, qt::four_chars("raw "), 48, 32, 24, 5, 1000},
        {"raw32.mov", 1, qt::four_chars("raw "), 48, 32, 32, 5, 1000},
        {"sound.mov", 1, 0, 0, 0, 0, 0, 1000},
        {"two_tracks.mov", 2, qt::four_chars("rle "), 64, 48, 16, 20, 2000},
        {"three_hours.mov", 1, qt::four_chars("rle "), 16, 16, 16, 18, 10800000},
        {"png.mov", 1, qt::four_chars("png "), 32, 24, 24, 5, 1000},
    };
    for (const Case& c : cases) {
        Bytes file = movie_bytes(c.name);
        MovieInfo movie;
        ASSERT_EQ(read_bytes(file.data(), file.size(), movie), 0) << c.name;
        EXPECT_EQ(movie.tracks.size(), c.tracks) << c.name;
        EXPECT_EQ(movie.duration * 1000 / movie.time_scale, c.duration_ms) << c.name;
        EXPECT_EQ(movie.preferred_rate, 0x10000) << c.name;
        const TrackInfo* video = first_track(movie, VIDEO);
        if (!c.video_format) {
            EXPECT_EQ(video, nullptr) << c.name;
            ASSERT_NE(first_track(movie, SOUND), nullptr) << c.name;
            EXPECT_EQ(first_track(movie, SOUND)->width, 0) << c.name;
            continue;
        }
        ASSERT_NE(video, nullptr) << c.name;
        EXPECT_TRUE(video->enabled) << c.name;
        EXPECT_EQ(video->width, c.width) << c.name;
        EXPECT_EQ(video->height, c.height) << c.name;
        ASSERT_EQ(video->descriptions.size(), 1u) << c.name;
        EXPECT_EQ(video->descriptions[0].format, c.video_format) << c.name;
        EXPECT_EQ(video->descriptions[0].width, c.width) << c.name;
        EXPECT_EQ(video->descriptions[0].depth, c.depth) << c.name;
        EXPECT_EQ(video->samples.sample_count(), c.samples) << c.name;
        EXPECT_EQ(codec_is_drawn(c.video_format, c.depth), c.video_format != qt::four_chars("png ")) << c.name;
    }
}

TEST(MovieFile, TheSampleAtATimeAndTheSyncSampleBeforeIt) {
    Bytes file = movie_bytes("rle16.mov");
    MovieInfo movie;
    ASSERT_EQ(read_bytes(file.data(), file.size(), movie), 0);
    const TrackInfo& video = *first_track(movie, VIDEO);
    // 10 frames a second in the media's scale.
    int64_t frame = video.media_scale / 10;
    uint64_t sample;
    for (int64_t n : {0, 1, 12, 13, 19}) {
        ASSERT_TRUE(video.samples.sample_at(n * frame, sample));
        EXPECT_EQ(sample, uint64_t(n));
        ASSERT_TRUE(video.samples.sample_at(n * frame + frame - 1, sample));
        EXPECT_EQ(sample, uint64_t(n));
    }
    ASSERT_TRUE(video.samples.sample_at(1000 * frame, sample));
    EXPECT_EQ(sample, 19u) << "past the end: the last";
    EXPECT_EQ(video.samples.sync_at_or_before(11), 0u);
    EXPECT_EQ(video.samples.sync_at_or_before(12), 12u);
    EXPECT_EQ(video.samples.sync_at_or_before(19), 12u);
}

TEST(MovieFile, FramesDecodeAsFfmpegDecodesThem) {
    for (const char* name : {"rle16", "raw16", "raw24", "raw32"}) {
        Bytes file = movie_bytes(std::string(name) + ".mov");
        Bytes expected = movie_bytes(std::string(name) + ".rgb");
        MovieInfo movie;
        ASSERT_EQ(read_bytes(file.data(), file.size(), movie), 0) << name;
        MemorySource source(file.data(), file.size());
        const TrackInfo& video = *first_track(movie, VIDEO);
        std::vector<Frame> frames = decode_all(source, video);
        const SampleDescription& d = video.descriptions[0];
        size_t frame_bytes = size_t(d.width) * d.height * 3;
        ASSERT_EQ(frames.size() * frame_bytes, expected.size()) << name;
        // ffmpeg widens 5-bit channels by a shift where the engine repeats
        // the top bits: 16-bit frames compare at 5 bits a channel.
        uint8_t mask = d.depth == 16 ? 0xF8 : 0xFF;
        int wrong = 0;
        for (size_t f = 0; f < frames.size(); ++f) {
            for (size_t i = 0; i < size_t(d.width) * d.height; ++i) {
                const uint8_t* e = expected.data() + f * frame_bytes + i * 3;
                uint32_t p = frames[f].pixels[i];
                bool same = ((p >> 16) & mask) == (e[0] & mask) && ((p >> 8) & mask) == (e[1] & mask) &&
                            (p & mask) == (e[2] & mask);
                if (!same && wrong++ < 3) {
                    ADD_FAILURE() << name << " frame " << f << " pixel " << i << ": " << std::hex << p << " expected "
                                  << int(e[0]) << " " << int(e[1]) << " " << int(e[2]);
                }
            }
        }
        EXPECT_EQ(wrong, 0) << name;
    }
}

// The offset and size of the top-level movie atom's body.
void movie_atom(const Bytes& file, size_t& at, size_t& size) {
    at = 0;
    while (at + 8 <= file.size()) {
        size_t length = size_t(file[at]) << 24 | size_t(file[at + 1]) << 16 | size_t(file[at + 2]) << 8 | file[at + 3];
        if (std::string(file.begin() + at + 4, file.begin() + at + 8) == "moov") {
            at += 8;
            size = length - 8;
            return;
        }
        at += length;
    }
    size = 0;
}

// The reading and decoding of damaged bytes, all from the guarded buffer:
// the result is a movie or -2048, and a movie's frames decode without
// reading past the bytes.
class DamagedMovies : public ::testing::Test {
protected:
    int read_and_decode(const Bytes& bytes, size_t size) {
        const uint8_t* at = guarded.place(bytes.data(), size);
        MovieInfo movie;
        qt::OSErr code = read_bytes(at, size, movie);
        EXPECT_TRUE(code == 0 || code == qt::NO_MOVIE_FOUND) << code;
        if (code != 0) return 0;
        MemorySource source(at, size);
        for (const TrackInfo& t : movie.tracks) {
            if (t.media_type != VIDEO || t.descriptions.empty()) continue;
            const SampleDescription& d = t.descriptions[0];
            if (!codec_is_drawn(d.format, d.depth) || d.width <= 0 || d.height <= 0 || d.width > 256 || d.height > 256) {
                continue;
            }
            decode_all(source, t);
        }
        return 1;
    }
    GuardedBuffer guarded{1 << 18};
};

TEST_F(DamagedMovies, CutAtEveryLength) {
    // raw24's movie atom comes first, the others' last.
    for (const char* name : {"raw24.mov", "rle16.mov", "two_tracks.mov"}) {
        Bytes file = movie_bytes(name);
        size_t at, size;
        movie_atom(file, at, size);
        for (size_t n = 0; n <= file.size(); ++n) {
            int read = read_and_decode(file, n);
            // Cut inside the movie atom, there is no movie; after it, there is.
            ASSERT_EQ(read, n >= at + size ? 1 : 0) << name << " cut at " << n;
        }
    }
}

TEST_F(DamagedMovies, WordsOfTheMovieAtomAtTheirExtremes) {
    for (const char* name : {"rle16.mov", "two_tracks.mov"}) {
        Bytes file = movie_bytes(name);
        size_t at, size;
        movie_atom(file, at, size);
        ASSERT_GT(size, 0u);
        for (size_t i = at; i + 4 <= at + size; i += 2) {
            for (uint32_t v : {0u, 1u, 7u, 8u, 0x7FFFu, 0x8000u, 0xFFFFu, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
                Bytes damaged = file;
                damaged[i] = uint8_t(v >> 24), damaged[i + 1] = uint8_t(v >> 16);
                damaged[i + 2] = uint8_t(v >> 8), damaged[i + 3] = uint8_t(v);
                read_and_decode(damaged, damaged.size());
            }
        }
    }
}

TEST_F(DamagedMovies, RandomBytes) {
    Bytes file = movie_bytes("rle16.mov");
    size_t at, size;
    movie_atom(file, at, size);
    std::mt19937 random(41);
    for (int round = 0; round < 3000; ++round) {
        Bytes damaged = file;
        int changes = 1 + int(random() % 8);
        for (int c = 0; c < changes; ++c) {
            // Mostly in the movie atom, now and then in the samples.
            size_t i = random() % 4 ? at + random() % size : random() % damaged.size();
            damaged[i] = uint8_t(random());
        }
        read_and_decode(damaged, damaged.size());
    }
}

// Animation samples cut and mutated: decoded into a frame followed by a
// fence that must stay as it was.
TEST(AnimationSamples, DamageEndsTheFrameWithinItsBytesAndPixels) {
    Bytes file = movie_bytes("rle16.mov");
    MovieInfo movie;
    ASSERT_EQ(read_bytes(file.data(), file.size(), movie), 0);
    const TrackInfo& video = *first_track(movie, VIDEO);
    GuardedBuffer guarded(1 << 16);
    constexpr uint32_t FENCE = 0xDEADBEEF;
    constexpr size_t FENCE_PIXELS = 256;
    Frame frame;
    frame.width = 64;
    frame.height = 48;
    std::mt19937 random(7);
    auto decode = [&](const Bytes& sample, size_t size) {
        frame.pixels.assign(64 * 48 + FENCE_PIXELS, FENCE);
        decode_animation16(guarded.place(sample.data(), size), size, frame);
        for (size_t i = 64 * 48; i < frame.pixels.size(); ++i) ASSERT_EQ(frame.pixels[i], FENCE);
    };
    for (uint64_t s : {0u, 1u, 12u}) {
        uint64_t offset;
        uint32_t size, number;
        ASSERT_TRUE(video.samples.locate(s, offset, size, number));
        Bytes sample(file.begin() + offset, file.begin() + offset + size);
        for (size_t n = 0; n <= sample.size(); ++n) decode(sample, n);
        for (int round = 0; round < 2000; ++round) {
            Bytes damaged = sample;
            for (int c = 0; c < 4; ++c) damaged[random() % damaged.size()] = uint8_t(random());
            decode(damaged, damaged.size());
        }
    }
    // Runs past the right edge and lines past the bottom.
    Bytes wide = {0, 0, 0, 20, 0, 8, 0, 40, 0, 0, 0, 20, 0, 0, 1, 0x80, 0x7F, 0xFF, 0xFF};
    decode(wide, wide.size());
    Bytes literal = {0, 0, 0, 20, 0, 0, 60, 10, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    decode(literal, literal.size());
    Bytes skips = {0, 0, 0, 20, 0, 0, 200, 0, 255, 0, 255, 2, 1, 2, 3, 4, 0xFF};
    decode(skips, skips.size());
}

TEST(AnimationSamples, UnderEightBytesTheFrameStaysAsItWas) {
    Frame frame;
    frame.width = 4;
    frame.height = 2;
    frame.pixels.assign(8, 0x123456);
    Bytes nop = {0, 0, 0, 6, 0, 0};
    EXPECT_TRUE(decode_animation16(nop.data(), nop.size(), frame));
    EXPECT_EQ(frame.pixels, std::vector<uint32_t>(8, 0x123456));
    // Line 1 only, from its second pixel: one pixel repeated twice.
    Bytes one_line = {0, 0, 0, 18, 0, 8, 0, 1, 0, 0, 0, 1, 0, 0, 2, 0xFE, 0x7C, 0x00, 0xFF};
    EXPECT_TRUE(decode_animation16(one_line.data(), one_line.size(), frame));
    std::vector<uint32_t> expected(8, 0x123456);
    expected[5] = expected[6] = 0xFF0000;
    EXPECT_EQ(frame.pixels, expected);
}

}  // namespace
