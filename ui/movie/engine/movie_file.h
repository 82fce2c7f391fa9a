// The movie engine's reader of QuickTime movie files: the common atoms of
// the data fork, in whatever order their writer put them ('moov' may
// follow 'mdat'; anything it does not know is skipped), turned into the
// movie's time, tracks, sample descriptions and sample tables.
//
// A movie file is outside input. Every atom's size is checked in 64 bits
// against its parent and the file, the top level is scanned for a bounded
// number of atoms, the nesting is the format's own and no deeper, and no
// table is allocated beyond what the bytes of its atom hold. Damage ends
// the read with "no movie found".
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "ui/movie/quicktime_calls.h"

namespace tolvar::engine {

// Where a movie's bytes come from: a file, or memory in tests.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual uint64_t size() const = 0;
    // n bytes at offset into the buffer; false for a read that does not
    // lie wholly inside the source, or fails.
    virtual bool read(uint64_t offset, void* into, size_t n) = 0;
    // The n bytes at offset where they lie already, or null (a file's are
    // read into memory first).
    virtual const uint8_t* view(uint64_t, size_t) { return nullptr; }
};

// A movie's samples: those of the file it was read from (none for a movie
// made empty), then those added to it since, at the offsets past the
// file's end.
class MovieSamples : public ByteSource {
public:
    explicit MovieSamples(std::unique_ptr<ByteSource> file);
    uint64_t size() const override { return file_size_ + added_.size(); }
    bool read(uint64_t offset, void* into, size_t n) override;
    const uint8_t* view(uint64_t offset, size_t n) override;
    // The bytes added at the end; their offset. Throws bad_alloc.
    uint64_t append(const uint8_t* bytes, size_t n);

private:
    std::unique_ptr<ByteSource> file_;
    uint64_t file_size_;
    std::vector<uint8_t> added_;
};

class MemorySource : public ByteSource {
public:
    MemorySource(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(size) {}
    uint64_t size() const override { return size_; }
    bool read(uint64_t offset, void* into, size_t n) override;
    const uint8_t* view(uint64_t offset, size_t n) override;

private:
    const uint8_t* bytes_;
    size_t size_;
};

// A file opened for reading, shared with other readers; closed with the
// source.
class FileSource : public ByteSource {
public:
    // Null when the file cannot be opened.
    static std::unique_ptr<FileSource> open(const char* path);
    ~FileSource() override;
    uint64_t size() const override { return size_; }
    bool read(uint64_t offset, void* into, size_t n) override;

private:
    FileSource(HANDLE file, uint64_t size) : file_(file), size_(size) {}
    HANDLE file_;
    uint64_t size_;
};

struct TimeToSample {
    uint32_t count;
    uint32_t duration;  // in the media's scale
};
struct SampleToChunk {
    uint32_t first_chunk;  // counted from 0 here
    uint32_t samples_per_chunk;
    uint32_t description;  // counted from 1, as stored
};

// One sample description ('stsd' entry): its bytes as stored (big-endian,
// its size and format first), and the video fields for video.
struct SampleDescription {
    qt::OSType format = 0;
    int32_t width = 0, height = 0, depth = 0;
    std::vector<uint8_t> bytes;
};

// An edit: duration in the movie's scale; media time -1 for an empty edit;
// rate 16.16.
struct Edit {
    int64_t duration = 0;
    int64_t media_time = 0;
    int32_t rate = 0x10000;
};

// The sample tables of a track, with the lookups they answer. Samples are
// counted from 0.
class SampleTable {
public:
    uint64_t sample_count() const { return count_; }
    // The sample that covers the media time (the last one past the end);
    // false without samples.
    bool sample_at(int64_t media_time, uint64_t& sample) const;
    // The sample's place in the file and its description; false when the
    // tables do not place it.
    bool locate(uint64_t sample, uint64_t& offset, uint32_t& size, uint32_t& description) const;
    // The sync sample at or before the sample (every one without a sync
    // table).
    uint64_t sync_at_or_before(uint64_t sample) const;
    bool is_sync(uint64_t sample) const;

    // The samples of a chunk the tables place; false past the last.
    bool chunk_samples(size_t chunk, uint64_t& first, uint64_t& count) const;
    // The bytes of count samples from first, which one chunk holds.
    uint64_t bytes_of(uint64_t first, uint64_t count) const;
    // The media time the samples span.
    int64_t duration() const;

    // The tables over the samples they place and no more: what they state
    // beyond those dropped. Throws bad_alloc.
    void keep_placed();
    // A chunk of count samples of one size, duration and description
    // (from 1) added at offset, after the samples the tables place (what
    // they state beyond those is dropped). Throws bad_alloc, the tables
    // then as they were.
    void append_chunk(uint64_t offset, uint32_t count, uint32_t size_each, uint32_t duration, uint32_t description,
                      bool sync);

    // Filled by the reader; finish() derives the lookups and answers false
    // for tables that contradict each other.
    std::vector<TimeToSample> times;
    std::vector<uint32_t> syncs;  // counted from 0, ascending
    bool has_sync_table = false;
    std::vector<SampleToChunk> chunk_map;
    std::vector<uint64_t> chunk_offsets;
    uint32_t constant_size = 0;
    std::vector<uint32_t> sizes;  // empty with a constant size
    uint64_t stated_count = 0;
    bool finish();

private:
    uint64_t count_ = 0;
    std::vector<uint64_t> chunk_first_;   // the first sample of each chunk
    std::vector<uint64_t> size_before_;   // with a size table: the bytes of the samples before each
    std::vector<int64_t> time_before_;    // the media time at the start of each entry of times
    std::vector<uint64_t> samples_before_;  // the samples before each entry of times
};

struct TrackInfo {
    uint32_t id = 0;
    bool enabled = true;
    int16_t volume = 0;  // 8.8
    qt::OSType media_type = 0;  // the handler's subtype: 'vide', 'soun', ...
    int32_t width = 0, height = 0;  // of the track's header, in pixels
    int64_t duration = 0;           // in the movie's scale
    uint32_t media_scale = 0;
    int64_t media_duration = 0;
    std::vector<Edit> edits;
    std::vector<SampleDescription> descriptions;
    SampleTable samples;
};

struct MovieInfo {
    uint32_t time_scale = 0;
    int64_t duration = 0;
    qt::Fixed preferred_rate = 0x10000;
    int16_t preferred_volume = 0x100;
    uint32_t selection_time = 0, selection_duration = 0;
    std::vector<TrackInfo> tracks;
};

// The movie of the source: 0, no movie found (-2048) for damage or a
// source without a movie, or memory full (-108).
qt::OSErr read_movie(ByteSource& source, MovieInfo& movie);

// The track's duration, from its edits (what its header said without).
int64_t edited_duration(const TrackInfo& track);

}  // namespace tolvar::engine
