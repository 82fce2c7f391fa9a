#include "ui/movie/engine/movie_writer.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "system/mac_errors.h"

namespace tolvar::engine {

namespace {

constexpr qt::OSType atom(const char (&c)[5]) { return qt::four_chars(c); }
constexpr size_t COPY_PIECE = 64 * 1024;
constexpr uint32_t FIXED_ONE = 0x10000;
// The unity matrix, as stored.
constexpr uint32_t UNITY[9] = {FIXED_ONE, 0, 0, 0, FIXED_ONE, 0, 0, 0, 0x40000000};

// Atoms built in memory: sizes patched when each ends.
class AtomBuilder {
public:
    void begin(qt::OSType type) {
        open_.push_back(out_.size());
        u32(0);
        u32(type);
    }
    void end() {
        size_t at = open_.back();
        open_.pop_back();
        uint32_t size = static_cast<uint32_t>(out_.size() - at);
        for (int i = 0; i < 4; ++i) out_[at + i] = static_cast<uint8_t>(size >> (24 - 8 * i));
    }
    void full(uint8_t version, uint32_t flags) { u32(uint32_t(version) << 24 | flags); }
    void u8(uint8_t v) { out_.push_back(v); }
    void u16(uint16_t v) { u8(uint8_t(v >> 8)), u8(uint8_t(v)); }
    void u32(uint32_t v) { u16(uint16_t(v >> 16)), u16(uint16_t(v)); }
    void u64(uint64_t v) { u32(uint32_t(v >> 32)), u32(uint32_t(v)); }
    void zeros(size_t n) { out_.insert(out_.end(), n, 0); }
    void bytes(const uint8_t* p, size_t n) { out_.insert(out_.end(), p, p + n); }
    void counted_string(const char* text) {
        size_t n = std::strlen(text);
        u8(static_cast<uint8_t>(n));
        bytes(reinterpret_cast<const uint8_t*>(text), n);
    }
    void matrix() {
        for (uint32_t v : UNITY) u32(v);
    }
    std::vector<uint8_t>& data() { return out_; }

private:
    std::vector<uint8_t> out_;
    std::vector<size_t> open_;
};

uint32_t clamp32(int64_t v) { return static_cast<uint32_t>(std::clamp<int64_t>(v, 0, UINT32_MAX)); }

const char* handler_name(qt::OSType type) {
    switch (type) {
    case atom("vide"): return "Video Media Handler";
    case atom("soun"): return "Sound Media Handler";
    case atom("sprt"): return "Sprite Media Handler";
    default: return "Media Handler";
    }
}

void media_header(AtomBuilder& a, qt::OSType type) {
    if (type == atom("vide")) {
        a.begin(atom("vmhd"));
        a.full(0, 1);
        a.u16(0x40);  // copy
        a.u16(0x8000), a.u16(0x8000), a.u16(0x8000);
        a.end();
    } else if (type == atom("soun")) {
        a.begin(atom("smhd"));
        a.full(0, 0);
        a.u16(0), a.u16(0);
        a.end();
    } else {
        a.begin(atom("gmhd"));
        a.begin(atom("gmin"));
        a.full(0, 0);
        a.u16(0x40);
        a.u16(0x8000), a.u16(0x8000), a.u16(0x8000);
        a.u16(0), a.u16(0);
        a.end();
        a.end();
    }
}

void sample_tables(AtomBuilder& a, const TrackInfo& t) {
    const SampleTable& s = t.samples;
    a.begin(atom("stbl"));
    a.begin(atom("stsd"));
    a.full(0, 0);
    a.u32(static_cast<uint32_t>(t.descriptions.size()));
    for (const SampleDescription& d : t.descriptions) {
        if (d.bytes.size() >= 16) {
            a.bytes(d.bytes.data(), d.bytes.size());
        } else {
            a.u32(16), a.u32(d.format), a.zeros(6), a.u16(1);
        }
    }
    a.end();
    a.begin(atom("stts"));
    a.full(0, 0);
    a.u32(static_cast<uint32_t>(s.times.size()));
    for (const TimeToSample& e : s.times) a.u32(e.count), a.u32(e.duration);
    a.end();
    if (s.has_sync_table) {
        a.begin(atom("stss"));
        a.full(0, 0);
        a.u32(static_cast<uint32_t>(s.syncs.size()));
        for (uint32_t n : s.syncs) a.u32(n + 1);
        a.end();
    }
    a.begin(atom("stsc"));
    a.full(0, 0);
    a.u32(static_cast<uint32_t>(s.chunk_map.size()));
    for (const SampleToChunk& e : s.chunk_map) a.u32(e.first_chunk + 1), a.u32(e.samples_per_chunk), a.u32(e.description);
    a.end();
    a.begin(atom("stsz"));
    a.full(0, 0);
    a.u32(s.constant_size);
    a.u32(static_cast<uint32_t>(s.sample_count()));
    if (s.constant_size == 0) {
        for (uint32_t n : s.sizes) a.u32(n);
    }
    a.end();
    bool wide = std::any_of(s.chunk_offsets.begin(), s.chunk_offsets.end(), [](uint64_t o) { return o > UINT32_MAX; });
    a.begin(wide ? atom("co64") : atom("stco"));
    a.full(0, 0);
    a.u32(static_cast<uint32_t>(s.chunk_offsets.size()));
    for (uint64_t o : s.chunk_offsets) {
        if (wide) a.u64(o);
        else a.u32(static_cast<uint32_t>(o));
    }
    a.end();
    a.end();
}

void track_atom(AtomBuilder& a, const TrackInfo& t) {
    a.begin(atom("trak"));
    a.begin(atom("tkhd"));
    a.full(0, t.enabled ? 0x7 : 0x6);
    a.u32(0), a.u32(0);  // created, modified
    a.u32(t.id);
    a.u32(0);
    a.u32(clamp32(edited_duration(t)));
    a.zeros(8);
    a.u16(0), a.u16(0);  // layer, alternate group
    a.u16(static_cast<uint16_t>(t.volume));
    a.u16(0);
    a.matrix();
    a.u32(uint32_t(t.width) << 16), a.u32(uint32_t(t.height) << 16);
    a.end();
    if (!t.edits.empty()) {
        a.begin(atom("edts"));
        a.begin(atom("elst"));
        a.full(0, 0);
        a.u32(static_cast<uint32_t>(t.edits.size()));
        for (const Edit& e : t.edits) {
            a.u32(clamp32(e.duration));
            a.u32(static_cast<uint32_t>(static_cast<int32_t>(std::clamp<int64_t>(e.media_time, -1, INT32_MAX))));
            a.u32(static_cast<uint32_t>(e.rate));
        }
        a.end();
        a.end();
    }
    a.begin(atom("mdia"));
    a.begin(atom("mdhd"));
    a.full(0, 0);
    a.u32(0), a.u32(0);
    a.u32(t.media_scale);
    a.u32(clamp32(t.samples.duration()));
    a.u16(0), a.u16(0);  // language, quality
    a.end();
    a.begin(atom("hdlr"));
    a.full(0, 0);
    a.u32(atom("mhlr")), a.u32(t.media_type), a.u32(atom("appl")), a.u32(0), a.u32(0);
    a.counted_string(handler_name(t.media_type));
    a.end();
    a.begin(atom("minf"));
    media_header(a, t.media_type);
    a.begin(atom("hdlr"));
    a.full(0, 0);
    a.u32(atom("dhlr")), a.u32(atom("alis")), a.u32(atom("appl")), a.u32(0), a.u32(0);
    a.counted_string("Alias Data Handler");
    a.end();
    a.begin(atom("dinf"));
    a.begin(atom("dref"));
    a.full(0, 0);
    a.u32(1);
    a.begin(atom("alis"));
    a.full(0, 1);  // the data lies in this file
    a.end();
    a.end();
    a.end();
    sample_tables(a, t);
    a.end();
    a.end();
    a.end();
}

std::vector<uint8_t> movie_atom(const MovieInfo& m, const std::vector<TrackInfo>& tracks) {
    AtomBuilder a;
    uint32_t next_id = 1;
    for (const TrackInfo& t : tracks) next_id = std::max(next_id, t.id + 1);
    a.begin(atom("moov"));
    a.begin(atom("mvhd"));
    a.full(0, 0);
    a.u32(0), a.u32(0);
    a.u32(m.time_scale);
    a.u32(clamp32(m.duration));
    a.u32(static_cast<uint32_t>(m.preferred_rate));
    a.u16(static_cast<uint16_t>(m.preferred_volume));
    a.zeros(10);
    a.matrix();
    a.zeros(3 * 4);  // preview time and duration, poster time
    a.u32(m.selection_time), a.u32(m.selection_duration);
    a.u32(0);  // current time
    a.u32(next_id);
    a.end();
    for (const TrackInfo& t : tracks) track_atom(a, t);
    a.end();
    return std::move(a.data());
}

bool put_all(OsFile* file, const void* bytes, size_t n) {
    return os_file_write(file, bytes, static_cast<uint32_t>(n)) == n;
}

}  // namespace

bool copy_track_samples(const TrackInfo& track, ByteSource& source, const SamplePut& put, TrackInfo& into) {
    into = track;
    SampleTable& t = into.samples;
    t.keep_placed();
    std::vector<uint8_t> piece;
    uint64_t first, count;
    for (size_t c = 0; track.samples.chunk_samples(c, first, count); ++c) {
        uint64_t bytes = track.samples.bytes_of(first, count);
        uint64_t from = track.samples.chunk_offsets[c], at = 0;
        bool placed = false;
        while (at < bytes || !placed) {
            size_t n = static_cast<size_t>(std::min<uint64_t>(COPY_PIECE, bytes - at));
            piece.resize(n);
            uint64_t offset;
            if ((n && !source.read(from + at, piece.data(), n)) || !put(piece.data(), n, offset)) return false;
            if (!placed) t.chunk_offsets[c] = offset, placed = true;
            at += n;
        }
    }
    return t.finish();
}

qt::OSErr write_movie(const MovieInfo& movie, ByteSource& samples, OsFile* file) {
    try {
        // The samples' bytes first, so that the media data's header holds
        // its size.
        uint64_t total = 0;
        for (const TrackInfo& t : movie.tracks) {
            uint64_t first, count;
            for (size_t c = 0; t.samples.chunk_samples(c, first, count); ++c) total += t.samples.bytes_of(first, count);
        }
        int32_t start = os_file_tell(file);
        if (start < 0) return dskFulErr;
        bool wide = total + 8 > UINT32_MAX;
        AtomBuilder header;
        if (wide) {
            header.u32(1), header.u32(atom("mdat")), header.u64(total + 16);
        } else {
            header.u32(static_cast<uint32_t>(total + 8)), header.u32(atom("mdat"));
        }
        if (!put_all(file, header.data().data(), header.data().size())) return dskFulErr;
        uint64_t at = uint64_t(start) + header.data().size();
        bool write_failed = false;
        SamplePut put = [&](const uint8_t* bytes, size_t n, uint64_t& offset) {
            offset = at;
            if (n && !put_all(file, bytes, n)) return write_failed = true, false;
            at += n;
            return true;
        };
        std::vector<TrackInfo> written(movie.tracks.size());
        for (size_t i = 0; i < movie.tracks.size(); ++i) {
            if (!copy_track_samples(movie.tracks[i], samples, put, written[i])) return write_failed ? dskFulErr : ioErr;
        }
        std::vector<uint8_t> moov = movie_atom(movie, written);
        if (!put_all(file, moov.data(), moov.size()) || !os_file_flush(file)) return dskFulErr;
        return qt::NO_ERR;
    } catch (const std::bad_alloc&) {
        return qt::MEMORY_FULL;
    }
}

}  // namespace tolvar::engine
