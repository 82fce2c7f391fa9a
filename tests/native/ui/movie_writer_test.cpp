// The engine's writer through the call table, read back by its reader:
// ffmpeg's movies flattened (every frame as ffmpeg decodes the original,
// a sound track's tables as they were), edits and the selection kept; a
// movie written into a file that held one already (the new one read, the
// old bytes kept); and a flatten that cannot take the place of its file
// leaving that file as it was.
#include <windows.h>

#include <cstring>
#include <string>

#include "tests/support/scratch_dir.h"
#include "tests/support/test_support.h"
#include "tests/support/ui/movie_fixture.h"
#include "ui/movie/engine/movie_file.h"
#include "ui/movie/engine/movie_codecs.h"
#include "ui/movie/engine/movie_engine.h"
#include "ui/movie/quicktime.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

qt::FSSpec spec_of(const std::string& path) {
    qt::FSSpec spec{};
    quicktime.fs_make_fs_spec(0, 0, counted_path(path), &spec);
    return spec;
}

class Writer : public EngineTest {
protected:
    static qt::OSErr flatten(qt::Movie movie, const std::string& path, int32_t flags = qt::CREATE_MOVIE_FILE_DELETE_CURRENT) {
        qt::FSSpec spec = spec_of(path);
        int16_t id = 128;
        quicktime.flatten_movie(movie, 0, &spec, qt::four_chars("TVOD"), -2, flags, &id, counted_path("flat"));
        return quicktime.get_movies_error();
    }
    static engine::MovieInfo info_of(const std::string& path) {
        engine::MovieInfo info;
        auto source = engine::FileSource::open(path.c_str());
        if (source) engine::read_movie(*source, info);
        return info;
    }
};

TEST_F(Writer, AFlattenedMovieHoldsTheSameFramesAndTables) {
    ScratchDir scratch;
    for (const char* name : {"rle16.mov", "two_tracks.mov"}) {
        qt::Movie movie = open_movie(name);
        ASSERT_NE(movie, nullptr) << name;
        std::string flat = scratch.file(std::string("flat-") + name);
        ASSERT_EQ(flatten(movie, flat), 0) << name;
        quicktime.dispose_movie(movie);
        engine::MovieInfo before = info_of(test_movie_file(name)), after = info_of(flat);
        ASSERT_EQ(after.tracks.size(), before.tracks.size()) << name;
        EXPECT_EQ(after.time_scale, before.time_scale);
        EXPECT_EQ(after.duration, before.duration);
        for (size_t t = 0; t < before.tracks.size(); ++t) {
            const engine::TrackInfo &a = before.tracks[t], &b = after.tracks[t];
            EXPECT_EQ(b.media_type, a.media_type);
            EXPECT_EQ(b.media_scale, a.media_scale);
            EXPECT_EQ(b.samples.sample_count(), a.samples.sample_count()) << name << " track " << t;
            EXPECT_EQ(b.samples.duration(), a.samples.duration());
            EXPECT_EQ(b.samples.chunk_offsets.size(), a.samples.chunk_offsets.size());
            ASSERT_EQ(b.descriptions.size(), a.descriptions.size());
            EXPECT_EQ(b.descriptions[0].bytes, a.descriptions[0].bytes);
            EXPECT_EQ(b.width, a.width);
            EXPECT_EQ(b.height, a.height);
        }
    }
    // Every frame of the flattened movie as ffmpeg decoded the original.
    engine::MovieInfo info = info_of(scratch.file("flat-rle16.mov"));
    auto source = engine::FileSource::open(scratch.file("flat-rle16.mov").c_str());
    const engine::TrackInfo& video = info.tracks[0];
    engine::Frame frame;
    frame.width = 64, frame.height = 48;
    frame.pixels.assign(64 * 48, 0);
    for (uint64_t s = 0; s < video.samples.sample_count(); ++s) {
        uint64_t offset;
        uint32_t size, description;
        ASSERT_TRUE(video.samples.locate(s, offset, size, description));
        std::vector<uint8_t> bytes(size);
        ASSERT_TRUE(source->read(offset, bytes.data(), size));
        engine::decode_sample(video.descriptions[0].format, 16, bytes.data(), size, frame);
        std::vector<uint32_t> expected = ffmpeg_frame("rle16", int(s), 64, 48);
        ASSERT_FALSE(expected.empty());
        int wrong = 0;
        for (size_t i = 0; i < expected.size(); ++i) wrong += (frame.pixels[i] & 0xF8F8F8) != (expected[i] & 0xF8F8F8);
        EXPECT_EQ(wrong, 0) << "frame " << s;
    }
}

TEST_F(Writer, EditsAndTheSelectionAreWritten) {
    ScratchDir scratch;
    engine::MovieInfo original = info_of(test_movie_file("rle16.mov"));
    ASSERT_EQ(original.tracks.size(), 1u);
    uint32_t media_scale = original.tracks[0].media_scale;
    int64_t scale = original.time_scale;
    qt::Movie movie = open_movie("rle16.mov");
    ASSERT_NE(movie, nullptr);
    qt::Track track = quicktime.get_movie_ind_track(movie, 1);
    // The first second of the media inserted again at the start, at half
    // speed: the movie 2 s longer.
    EXPECT_EQ(quicktime.insert_media_into_track(track, 0, 0, qt::TimeValue(media_scale), 0x8000), 0);
    EXPECT_EQ(quicktime.get_movie_duration(movie), original.duration + 2 * scale);
    quicktime.set_movie_selection(movie, qt::TimeValue(scale / 2), qt::TimeValue(scale));
    ASSERT_EQ(flatten(movie, scratch.file("edited.mov")), 0);
    quicktime.dispose_movie(movie);
    engine::MovieInfo info = info_of(scratch.file("edited.mov"));
    ASSERT_EQ(info.tracks.size(), 1u);
    const engine::TrackInfo& t = info.tracks[0];
    ASSERT_GE(t.edits.size(), 2u);
    EXPECT_EQ(t.edits[0].media_time, 0);
    EXPECT_EQ(t.edits[0].rate, 0x8000);
    EXPECT_EQ(t.edits[0].duration, 2 * scale);
    EXPECT_EQ(t.edits[1].media_time, 0);
    EXPECT_EQ(info.duration, original.duration + 2 * scale);
    EXPECT_EQ(engine::edited_duration(t), info.duration);
    EXPECT_EQ(info.selection_time, uint32_t(scale / 2));
    EXPECT_EQ(info.selection_duration, uint32_t(scale));
}

TEST_F(Writer, AMovieAddedToAFileThatHeldOneIsTheOneRead) {
    ScratchDir scratch;
    std::string path = scratch.file("kept.mov");
    Bytes old = read_whole_file(test_movie_file("rle16.mov"));
    write_whole_file(path, old);
    qt::FSSpec spec = spec_of(path);
    int16_t file = 0;
    qt::Movie movie = nullptr;
    // Without the flag that deletes it, the file is kept.
    ASSERT_EQ(quicktime.create_movie_file(&spec, qt::four_chars("TVOD"), -2, 0, &file, &movie), 0);
    qt::Track track = quicktime.new_movie_track(movie, 0, 0, 0x100);
    ASSERT_NE(quicktime.new_track_media(track, qt::four_chars("soun"), 22050, nullptr, 0), nullptr);
    int16_t id = 0;
    EXPECT_EQ(quicktime.add_movie_resource(movie, file, &id, counted_path("new")), 0);
    EXPECT_EQ(id, -1) << "a movie in the data fork";
    quicktime.close_movie_file(file);
    quicktime.dispose_movie(movie);
    Bytes now = read_whole_file(path);
    ASSERT_GT(now.size(), old.size());
    EXPECT_EQ(std::memcmp(now.data(), old.data(), 0x20), 0) << "the old samples are where they were";
    engine::MovieInfo info = info_of(path);
    ASSERT_EQ(info.tracks.size(), 1u);
    EXPECT_EQ(info.tracks[0].media_type, qt::four_chars("soun"));
    // With the flag, it is made anew.
    ASSERT_EQ(quicktime.create_movie_file(&spec, 0, -2, qt::CREATE_MOVIE_FILE_DELETE_CURRENT, &file, &movie), 0);
    EXPECT_EQ(quicktime.add_movie_resource(movie, file, &id, counted_path("")), 0);
    quicktime.close_movie_file(file);
    quicktime.dispose_movie(movie);
    EXPECT_LT(read_whole_file(path).size(), 200u);
}

TEST_F(Writer, AFlattenThatCannotReplaceItsFileLeavesItAsItWas) {
    ScratchDir scratch;
    std::string path = scratch.file("busy.mov");
    write_whole_file(path, Bytes{'o', 'l', 'd'});
    // Another program holds it open, sharing nothing.
    HANDLE holder = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    int32_t live = movie_engine_live_objects();
    qt::Movie movie = quicktime.new_movie(0);
    EXPECT_EQ(flatten(movie, path), -44) << "wPrErr: the file may not be replaced";
    CloseHandle(holder);
    EXPECT_EQ(read_whole_file(path), (Bytes{'o', 'l', 'd'}));
    // Nothing else is left in the folder.
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(scratch.file("*").c_str(), &found);
    int files = 0;
    do {
        files += !(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    EXPECT_EQ(files, 1);
    quicktime.dispose_movie(movie);
    EXPECT_EQ(movie_engine_live_objects(), live);
}

}  // namespace
