/*
 * Turns a QuickTime 'moov' atom into a MovieInfo and answers where samples lie and when they play.
 * read_movie scans the top level of a source for the atom, takes its bytes in place or copies
 * them, and walks the nested atoms down to each track's tables. Once the tables are filled,
 * SampleTable::finish derives the running sums that the lookups search, so it has to run again
 * after the tables change. MovieSamples joins the file and the bytes added later into one range of
 * offsets, so appended chunks are addressed like those read.
 */
#include "ui/movie/engine/movie_file.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace tolvar::engine {

namespace {

// The array of five takes four characters and the terminator, so a literal of another length does
// not compile. The function must stay constexpr because its results serve as case labels.
constexpr qt::OSType atom(const char (&c)[5]) { return qt::four_chars(c); }

// Real files hold a handful of atoms at the top level.
constexpr int MAX_TOP_LEVEL_ATOMS = 4096;
// The movie atom is read whole into memory.
constexpr uint64_t MAX_MOVIE_ATOM = 64u << 20;

// A bounded reader over the body of one atom; a read past its end reads
// zeros and marks the reader failed.
class Cursor {
public:
    Cursor(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(size) {}
    bool ok() const { return ok_; }
    size_t left() const { return size_ - at_; }
    void skip(size_t n) {
        // at_ never passes size_, so left() cannot wrap. The failure also sticks, which lets
        // callers read a whole header and test ok() once at the end.
        if (n > left()) ok_ = false, at_ = size_;
        else at_ += n;
    }
    uint8_t u8() { return static_cast<uint8_t>(take(1)); }
    uint16_t u16() { return static_cast<uint16_t>(take(2)); }
    uint32_t u32() { return static_cast<uint32_t>(take(4)); }
    uint64_t u64() { return take(8); }

private:
    uint64_t take(size_t n) {
        if (n > left()) {
            ok_ = false;
            at_ = size_;
            return 0;
        }
        uint64_t v = 0;
        // Big-endian: the bytes 00 00 02 58 give 0x258, which is 600.
        for (size_t i = 0; i < n; ++i) v = v << 8 | bytes_[at_ + i];
        at_ += n;
        return v;
    }
    const uint8_t* bytes_;
    size_t size_;
    size_t at_ = 0;
    bool ok_ = true;
};

// A view into the parent's bytes, valid only while those stay in memory. An atom that is present
// but empty still has a body pointer, so a null body means absence alone.
struct Atom {
    qt::OSType type;
    const uint8_t* body;
    size_t size;
};

// The atoms inside [bytes, bytes + size), each handed to f until f answers
// false; false for an atom whose size does not fit its parent.
template <typename F>
bool each_atom(const uint8_t* bytes, size_t size, F f) {
    size_t at = 0;
    // A tail of fewer than 8 bytes cannot hold a header and ends the list without counting as
    // damage.
    while (size - at >= 8) {
        Cursor c(bytes + at, size - at);
        uint64_t length = c.u32();
        qt::OSType type = c.u32();
        size_t header = 8;
        // A 32-bit size of 1 says that the real size follows the type as 64 bits.
        if (length == 1) {
            length = c.u64();
            header = 16;
            if (!c.ok()) return false;
        } else if (length == 0) {
            length = size - at;  // to the end of the parent
        }
        // The size covers its own header, so at grows by at least 8 a round and the loop ends.
        // Comparing with the bytes left, instead of adding to at, keeps a huge 64-bit size from
        // wrapping.
        if (length < header || length > size - at) return false;
        // Stopping early is no damage here. A caller whose f stops because of a failure has to
        // remember that itself.
        if (!f(Atom{type, bytes + at + header, static_cast<size_t>(length - header)})) return true;
        at += static_cast<size_t>(length);
    }
    return true;
}

// The first child of the type, or none (body null).
Atom child(const Atom& parent, qt::OSType type, bool& damaged) {
    Atom found{0, nullptr, 0};
    // The walk stops at the first match, so damage behind it goes unseen. The flag is set but not
    // cleared here, which lets a caller look up several children and test it once.
    if (!each_atom(parent.body, parent.size, [&](const Atom& a) {
            if (a.type != type) return true;
            found = a;
            return false;
        })) {
        damaged = true;
    }
    return found;
}

// The version byte and flags of a full atom.
uint8_t full_header(Cursor& c, uint32_t* flags = nullptr) {
    uint32_t word = c.u32();
    if (flags) *flags = word & 0xFFFFFF;
    return static_cast<uint8_t>(word >> 24);
}

// A table's entry count, checked against the bytes left for entries.
bool table_count(Cursor& c, size_t entry_size, uint32_t& count) {
    count = c.u32();
    // Dividing the bytes left, rather than multiplying the count, avoids overflow. With 100 bytes
    // left and entries of 12, a count of 8 passes and 9 fails.
    return c.ok() && count <= c.left() / entry_size;
}

bool read_movie_header(const Atom& a, MovieInfo& movie) {
    Cursor c(a.body, a.size);
    uint8_t version = full_header(c);
    if (version == 1) {
        // The creation and modification times: 8 bytes each in version 1, 4 each otherwise.
        c.skip(16);
        movie.time_scale = c.u32();
        // Capped so that a stored value with the top bit set does not turn negative.
        movie.duration = static_cast<int64_t>(std::min<uint64_t>(c.u64(), INT64_MAX));
    } else {
        c.skip(8);
        movie.time_scale = c.u32();
        movie.duration = c.u32();
    }
    movie.preferred_rate = static_cast<qt::Fixed>(c.u32());
    movie.preferred_volume = static_cast<int16_t>(c.u16());
    // Tested before the optional tail, so a header that ends after the volume is still accepted. A
    // scale of 0 would leave the movie's times without a unit.
    if (!c.ok() || movie.time_scale == 0) return false;
    // The selection, when the header holds it.
    c.skip(10 + 36 + 12);
    // Both are read before either is stored, so a header that ends between them leaves the
    // selection at its defaults.
    uint32_t selection_time = c.u32(), selection_duration = c.u32();
    if (c.ok()) movie.selection_time = selection_time, movie.selection_duration = selection_duration;
    return true;
}

bool read_track_header(const Atom& a, TrackInfo& track) {
    Cursor c(a.body, a.size);
    uint32_t flags = 0;
    uint8_t version = full_header(c, &flags);
    // Bit 0 of the flags marks an enabled track.
    track.enabled = (flags & 1) != 0;
    if (version == 1) {
        c.skip(16);
        track.id = c.u32();
        c.skip(4);
        track.duration = static_cast<int64_t>(std::min<uint64_t>(c.u64(), INT64_MAX));
    } else {
        c.skip(8);
        track.id = c.u32();
        c.skip(4);
        track.duration = c.u32();
    }
    c.skip(8 + 2 + 2);
    track.volume = static_cast<int16_t>(c.u16());
    c.skip(2 + 36);
    // 16.16 values, whole pixels kept; negative ones count as none.
    track.width = std::max<int32_t>(0, static_cast<int32_t>(c.u32()) >> 16);
    track.height = std::max<int32_t>(0, static_cast<int32_t>(c.u32()) >> 16);
    return c.ok();
}

bool read_edits(const Atom& a, TrackInfo& track) {
    Cursor c(a.body, a.size);
    uint8_t version = full_header(c);
    uint32_t count;
    // A version 1 entry takes 8 + 8 + 4 bytes, a version 0 entry 4 + 4 + 4.
    if (!table_count(c, version == 1 ? 20 : 12, count)) return false;
    track.edits.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        Edit e;
        if (version == 1) {
            e.duration = static_cast<int64_t>(std::min<uint64_t>(c.u64(), INT64_MAX));
            e.media_time = static_cast<int64_t>(c.u64());
        } else {
            e.duration = c.u32();
            // The cast to a signed 32-bit value makes a stored 0xFFFFFFFF into -1, the mark of an
            // empty edit, instead of 4294967295.
            e.media_time = static_cast<int32_t>(c.u32());
        }
        e.rate = static_cast<int32_t>(c.u32());
        if (e.media_time < -1) return false;
        track.edits.push_back(e);
    }
    return c.ok();
}

bool read_media_header(const Atom& a, TrackInfo& track) {
    Cursor c(a.body, a.size);
    uint8_t version = full_header(c);
    if (version == 1) {
        c.skip(16);
        track.media_scale = c.u32();
        track.media_duration = static_cast<int64_t>(std::min<uint64_t>(c.u64(), INT64_MAX));
    } else {
        c.skip(8);
        track.media_scale = c.u32();
        track.media_duration = c.u32();
    }
    return c.ok() && track.media_scale != 0;
}

bool read_handler(const Atom& a, TrackInfo& track) {
    Cursor c(a.body, a.size);
    full_header(c);
    c.skip(4);  // the component type ('mhlr', or 0)
    track.media_type = c.u32();
    return c.ok();
}

bool read_descriptions(const Atom& a, TrackInfo& track) {
    Cursor c(a.body, a.size);
    full_header(c);
    uint32_t count;
    if (!table_count(c, 16, count)) return false;
    const uint8_t* entries = a.body + 8;
    // The 8 bytes are the version and flags and the count. table_count has read them, so the
    // subtraction cannot wrap.
    size_t size = a.size - 8, at = 0;
    track.descriptions.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        Cursor e(entries + at, size - at);
        uint32_t length = e.u32();
        SampleDescription d;
        d.format = e.u32();
        // An entry's length includes its own first fields, and the minimum of 16 keeps at moving
        // forward.
        if (!e.ok() || length < 16 || length > size - at) return false;
        d.bytes.assign(entries + at, entries + at + length);
        if (track.media_type == atom("vide") && length >= 86) {
            // The cursor stands at byte 8 of the entry. This skip of 24 brings it to the width at
            // byte 32, and the next one, of 46, from byte 36 to the depth at byte 82. Entries that
            // are shorter or not video keep zeros in these fields.
            e.skip(6 + 2 + 2 + 2 + 4 + 4 + 4);
            d.width = e.u16();
            d.height = e.u16();
            e.skip(4 + 4 + 4 + 2 + 32);
            d.depth = e.u16();
        }
        track.descriptions.push_back(d);
        at += length;
    }
    return true;
}

bool read_times(const Atom& a, SampleTable& t) {
    Cursor c(a.body, a.size);
    full_header(c);
    uint32_t count;
    if (!table_count(c, 8, count)) return false;
    t.times.resize(count);
    // Braces evaluate their values from left to right, so the count is read before the duration.
    // As arguments of a function call the two reads would have no fixed order.
    for (TimeToSample& e : t.times) e = TimeToSample{c.u32(), c.u32()};
    return c.ok();
}

bool read_syncs(const Atom& a, SampleTable& t) {
    Cursor c(a.body, a.size);
    full_header(c);
    uint32_t count;
    if (!table_count(c, 4, count)) return false;
    // Set for an empty table too: then no sample is a sync sample, whereas without the atom every
    // one is.
    t.has_sync_table = true;
    t.syncs.resize(count);
    for (uint32_t& s : t.syncs) {
        uint32_t number = c.u32();
        if (number == 0) return false;
        s = number - 1;
    }
    // The lookups search this list by halves, which needs ascending order whatever the file holds.
    std::sort(t.syncs.begin(), t.syncs.end());
    return c.ok();
}

bool read_chunk_map(const Atom& a, SampleTable& t) {
    Cursor c(a.body, a.size);
    full_header(c);
    uint32_t count;
    if (!table_count(c, 12, count)) return false;
    t.chunk_map.resize(count);
    for (SampleToChunk& e : t.chunk_map) {
        uint32_t first = c.u32();
        e.samples_per_chunk = c.u32();
        e.description = c.u32();
        // A stored 0 would wrap to 4294967295 when shifted to counting from 0.
        if (first == 0) return false;
        e.first_chunk = first - 1;
    }
    return c.ok();
}

bool read_sizes(const Atom& a, SampleTable& t) {
    Cursor c(a.body, a.size);
    full_header(c);
    t.constant_size = c.u32();
    uint32_t count = c.u32();
    if (!c.ok()) return false;
    t.stated_count = count;
    // With a constant size no table backs the count, which is then only a claim; finish() cuts it
    // down to what the chunks hold.
    if (t.constant_size != 0) return true;
    if (count > c.left() / 4) return false;
    t.sizes.resize(count);
    for (uint32_t& s : t.sizes) s = c.u32();
    return c.ok();
}

bool read_chunk_offsets(const Atom& a, SampleTable& t, bool wide) {
    Cursor c(a.body, a.size);
    full_header(c);
    uint32_t count;
    if (!table_count(c, wide ? 8 : 4, count)) return false;
    t.chunk_offsets.resize(count);
    for (uint64_t& o : t.chunk_offsets) o = wide ? c.u64() : c.u32();
    return c.ok();
}

bool read_sample_tables(const Atom& stbl, TrackInfo& track) {
    bool ok = true;
    bool laid_out = each_atom(stbl.body, stbl.size, [&](const Atom& a) {
        switch (a.type) {
        case atom("stsd"): ok = read_descriptions(a, track); break;
        case atom("stts"): ok = read_times(a, track.samples); break;
        case atom("stss"): ok = read_syncs(a, track.samples); break;
        case atom("stsc"): ok = read_chunk_map(a, track.samples); break;
        case atom("stsz"): ok = read_sizes(a, track.samples); break;
        case atom("stco"): ok = read_chunk_offsets(a, track.samples, false); break;
        case atom("co64"): ok = read_chunk_offsets(a, track.samples, true); break;
        default: break;
        }
        return ok;
    });
    // each_atom answers true when a failed table stops it, so ok carries that failure. finish()
    // waits until the walk is over because the tables it combines may come in any order.
    return laid_out && ok && track.samples.finish();
}

// A track: its header, edits and media; a track without header or media
// is a track with no samples.
bool read_track(const Atom& trak, TrackInfo& track) {
    bool damaged = false;
    Atom tkhd = child(trak, atom("tkhd"), damaged);
    if (tkhd.body && !read_track_header(tkhd, track)) return false;
    Atom edts = child(trak, atom("edts"), damaged);
    if (edts.body) {
        Atom elst = child(edts, atom("elst"), damaged);
        if (elst.body && !read_edits(elst, track)) return false;
    }
    Atom mdia = child(trak, atom("mdia"), damaged);
    if (damaged) return false;
    if (!mdia.body) return true;
    Atom mdhd = child(mdia, atom("mdhd"), damaged);
    Atom hdlr = child(mdia, atom("hdlr"), damaged);
    Atom minf = child(mdia, atom("minf"), damaged);
    // Once there is a media atom its header is required, since the sample times are counted in its
    // scale.
    if (damaged || !mdhd.body || !read_media_header(mdhd, track)) return false;
    // The handler comes before the sample tables, wherever it lies in the file: read_descriptions
    // fills the video fields only if the media type is already known.
    if (hdlr.body && !read_handler(hdlr, track)) return false;
    if (!minf.body) return true;
    Atom stbl = child(minf, atom("stbl"), damaged);
    if (damaged) return false;
    return !stbl.body || read_sample_tables(stbl, track);
}

bool read_movie_atom(const uint8_t* bytes, size_t size, MovieInfo& movie) {
    // A parent built around the bytes lets child() find the header first, even when tracks precede
    // it.
    Atom moov{atom("moov"), bytes, size};
    bool damaged = false;
    Atom mvhd = child(moov, atom("mvhd"), damaged);
    if (damaged || !mvhd.body || !read_movie_header(mvhd, movie)) return false;
    bool ok = true;
    bool laid_out = each_atom(bytes, size, [&](const Atom& a) {
        if (a.type != atom("trak")) return true;
        movie.tracks.emplace_back();
        // The reference stays valid because no track is added while this one is read.
        ok = read_track(a, movie.tracks.back());
        return ok;
    });
    return laid_out && ok;
}

// The offset and size of the first movie atom at the top level.
bool find_movie_atom(ByteSource& source, uint64_t& offset, uint64_t& size) {
    uint64_t end = source.size(), at = 0;
    // at never passes end, so the subtraction cannot wrap. Only headers are read, and the media
    // data is stepped over by its length.
    for (int n = 0; n < MAX_TOP_LEVEL_ATOMS && end - at >= 8; ++n) {
        uint8_t h[16];
        if (!source.read(at, h, 8)) return false;
        // Widening comes before the shift: as an int, a first byte of 0x80 or more would reach the
        // sign bit and spread into the upper half.
        uint64_t length = uint64_t(h[0]) << 24 | uint64_t(h[1]) << 16 | uint64_t(h[2]) << 8 | h[3];
        qt::OSType type = qt::OSType(h[4]) << 24 | qt::OSType(h[5]) << 16 | qt::OSType(h[6]) << 8 | h[7];
        uint64_t header = 8;
        if (length == 1) {
            if (end - at < 16 || !source.read(at + 8, h + 8, 8)) return false;
            length = 0;
            for (int i = 8; i < 16; ++i) length = length << 8 | h[i];
            header = 16;
        } else if (length == 0) {
            length = end - at;
        }
        if (length < header || length > end - at) return false;
        if (type == atom("moov")) {
            offset = at + header;
            size = length - header;
            return true;
        }
        at += length;
    }
    return false;
}

}  // namespace

MovieSamples::MovieSamples(std::unique_ptr<ByteSource> file)
    : file_(std::move(file)), file_size_(file_ ? file_->size() : 0) {}

bool MovieSamples::read(uint64_t offset, void* into, size_t n) {
    if (offset > size() || n > size() - offset) return false;
    auto* out = static_cast<uint8_t*>(into);
    // Without a file file_size_ is 0, so file_ is not touched while null.
    if (offset < file_size_) {
        // A read may cross the seam. With 1000 bytes in the file, 30 bytes at offset 990 take 10
        // from the file, and the other 20 come from the start of added_.
        size_t from_file = static_cast<size_t>(std::min<uint64_t>(n, file_size_ - offset));
        if (!file_->read(offset, out, from_file)) return false;
        out += from_file, offset += from_file, n -= from_file;
    }
    if (n) std::memcpy(out, added_.data() + (offset - file_size_), n);
    return true;
}

const uint8_t* MovieSamples::view(uint64_t offset, size_t n) {
    if (offset > size() || n > size() - offset) return nullptr;
    // This pointer lasts only until the next append, which may move the storage. A range that
    // crosses the seam lies in one piece nowhere and gets null.
    if (offset >= file_size_) return added_.data() + (offset - file_size_);
    return n <= file_size_ - offset ? file_->view(offset, n) : nullptr;
}

uint64_t MovieSamples::append(const uint8_t* bytes, size_t n) {
    // Taken before the insert, which moves the end. file_size_ stays fixed, so offsets handed out
    // earlier remain right.
    uint64_t at = size();
    added_.insert(added_.end(), bytes, bytes + n);
    return at;
}

bool MemorySource::read(uint64_t offset, void* into, size_t n) {
    if (offset > size_ || n > size_ - offset) return false;
    std::memcpy(into, bytes_ + offset, n);
    return true;
}

const uint8_t* MemorySource::view(uint64_t offset, size_t n) {
    if (offset > size_ || n > size_ - offset) return nullptr;
    return bytes_ + offset;
}

std::unique_ptr<FileSource> FileSource::open(const char* path) {
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file, &size) || size.QuadPart < 0) {
        CloseHandle(file);
        return nullptr;
    }
    // If the allocation fails the constructor has not run, so the handle still belongs to this
    // function and is closed here.
    std::unique_ptr<FileSource> source(new (std::nothrow) FileSource(file, static_cast<uint64_t>(size.QuadPart)));
    if (!source) CloseHandle(file);
    return source;
}

FileSource::~FileSource() { CloseHandle(file_); }

bool FileSource::read(uint64_t offset, void* into, size_t n) {
    if (offset > size_ || n > size_ - offset) return false;
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(offset);
    // Each read seeks for itself and does not depend on where the last one ended.
    if (!SetFilePointerEx(file_, at, nullptr, FILE_BEGIN)) return false;
    auto* out = static_cast<uint8_t*>(into);
    while (n > 0) {
        // ReadFile takes a 32-bit length, so larger reads go in pieces of at most 1 GiB. At the
        // end of a file it succeeds with fewer bytes, which is why got is compared too.
        DWORD chunk = static_cast<DWORD>(std::min<size_t>(n, 1u << 30)), got = 0;
        if (!ReadFile(file_, out, chunk, &got, nullptr) || got != chunk) return false;
        out += got;
        n -= got;
    }
    return true;
}

bool SampleTable::finish() {
    // The chunks' first samples, from the map; its entries ascend.
    chunk_first_.assign(chunk_offsets.size(), 0);
    uint64_t total = 0;
    size_t entry = 0;
    // Written as i + 1 < size because size - 1 would wrap for an empty map.
    for (size_t i = 0; i + 1 < chunk_map.size(); ++i) {
        if (chunk_map[i + 1].first_chunk <= chunk_map[i].first_chunk) return false;
    }
    // Chunks before the first entry would have no sample count, so the map has to begin at chunk
    // 0.
    if (!chunk_map.empty() && chunk_map[0].first_chunk != 0) return false;
    // A map entry holds until the next begins. Entries of 10 samples from chunk 0 and 5 from chunk
    // 2, over four chunks, give the first samples 0, 10, 20 and 25 and a total of 30.
    for (size_t c = 0; c < chunk_offsets.size(); ++c) {
        while (entry + 1 < chunk_map.size() && chunk_map[entry + 1].first_chunk <= c) ++entry;
        chunk_first_[c] = total;
        uint32_t per_chunk = chunk_map.empty() ? 0 : chunk_map[entry].samples_per_chunk;
        total = total + per_chunk < total ? UINT64_MAX : total + per_chunk;
    }
    // The smallest claim wins: 30 samples in the chunks but 28 stated give 28, and a size table
    // with fewer entries lowers that further.
    count_ = std::min(stated_count, total);
    if (!sizes.empty()) {
        count_ = std::min<uint64_t>(count_, sizes.size());
        // The extra last entry holds the bytes of all samples, so bytes_of can subtract for a
        // range that ends at the last one.
        size_before_.resize(count_ + 1);
        uint64_t bytes = 0;
        for (uint64_t s = 0; s < count_; ++s) {
            size_before_[s] = bytes;
            bytes += sizes[s];
        }
        size_before_[count_] = bytes;
    }
    time_before_.resize(times.size());
    samples_before_.resize(times.size());
    int64_t time = 0;
    uint64_t samples = 0;
    for (size_t i = 0; i < times.size(); ++i) {
        time_before_[i] = time;
        samples_before_[i] = samples;
        uint64_t span = uint64_t(times[i].count) * times[i].duration;
        // The product of two 32-bit values fits in 64 bits. The sum stops at INT64_MAX, so
        // time_before_ never descends and stays searchable.
        time = span > uint64_t(INT64_MAX - time) ? INT64_MAX : time + static_cast<int64_t>(span);
        samples += times[i].count;
    }
    return true;
}

bool SampleTable::chunk_samples(size_t chunk, uint64_t& first, uint64_t& count) const {
    // First samples never descend, so after the first false every later chunk answers false too
    // and callers may stop there. An empty chunk before that point answers true with a count of 0.
    if (chunk >= chunk_first_.size() || chunk_first_[chunk] >= count_) return false;
    first = chunk_first_[chunk];
    uint64_t end = chunk + 1 < chunk_first_.size() ? std::min(chunk_first_[chunk + 1], count_) : count_;
    count = end - first;
    return true;
}

uint64_t SampleTable::bytes_of(uint64_t first, uint64_t count) const {
    if (sizes.empty()) return count * constant_size;
    // The caller keeps first + count within the sample count; it is not checked here.
    return size_before_[first + count] - size_before_[first];
}

int64_t SampleTable::duration() const {
    int64_t total = 0;
    uint64_t samples = 0;
    for (const TimeToSample& t : times) {
        // The inner minimum gives 0 for what is left once earlier entries have passed count_,
        // instead of wrapping. With 28 samples and two entries of 20, the second counts for 8.
        uint64_t n = std::min<uint64_t>(t.count, count_ - std::min(count_, samples));
        samples += t.count;
        uint64_t span = n * t.duration;
        total = span > uint64_t(INT64_MAX - total) ? INT64_MAX : total + static_cast<int64_t>(span);
    }
    return total;
}

void SampleTable::keep_placed() {
    // Works on the lookups of the last finish(), which stay untouched until the call at the end.
    uint64_t placed = count_;
    if (!sizes.empty()) sizes.resize(static_cast<size_t>(placed));
    std::vector<TimeToSample> kept;
    uint64_t timed = 0;
    for (const TimeToSample& e : times) {
        if (timed >= placed) break;
        uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(e.count, placed - timed));
        kept.push_back(TimeToSample{n, e.duration});
        timed += n;
    }
    times = std::move(kept);
    while (!syncs.empty() && syncs.back() >= placed) syncs.pop_back();
    // The chunks that hold them; the last one's count as it is.
    size_t chunks = 0;
    uint64_t first = 0, n = 0, in_last = 0;
    while (chunk_samples(chunks, first, n)) ++chunks, in_last = n;
    chunk_offsets.resize(chunks);
    while (!chunk_map.empty() && chunk_map.back().first_chunk >= chunks) chunk_map.pop_back();
    // Four chunks of 10 with only 35 samples leave 5 in the last, which gets an entry of its own.
    // An entry that already begins at that chunk is replaced, since finish() refuses two with the
    // same first chunk. The map cannot be empty here: without one, finish() counts no samples.
    if (chunks > 0 && chunk_map.back().samples_per_chunk != in_last) {
        uint32_t d = chunk_map.back().description;
        if (chunk_map.back().first_chunk == chunks - 1) chunk_map.pop_back();
        chunk_map.push_back(SampleToChunk{static_cast<uint32_t>(chunks - 1), static_cast<uint32_t>(in_last), d});
    }
    stated_count = placed;
    finish();
}

void SampleTable::append_chunk(uint64_t offset, uint32_t count, uint32_t size_each, uint32_t duration,
                               uint32_t description, bool sync) {
    // The changes are made to a copy and moved over at the end, because an allocation on the way
    // may throw.
    SampleTable t = *this;
    t.keep_placed();
    uint64_t placed = t.count_;
    // Each sample with its own size from now on; what the times miss lasts 0.
    if (t.sizes.empty()) t.sizes.assign(static_cast<size_t>(placed), t.constant_size);
    t.constant_size = 0;
    uint64_t timed = 0;
    for (const TimeToSample& e : t.times) timed += e.count;
    // With 10 samples placed and times for 8, an entry of 2 samples lasting 0 fills the gap.
    // Otherwise the new duration would fall on samples 8 and 9.
    if (timed < placed) t.times.push_back(TimeToSample{static_cast<uint32_t>(placed - timed), 0});
    // Sync samples: all of them until one is not.
    if (!t.has_sync_table && !sync) {
        t.syncs.clear();
        for (uint64_t s = 0; s < placed; ++s) t.syncs.push_back(static_cast<uint32_t>(s));
        t.has_sync_table = true;
    }
    // The new chunk.
    size_t chunk = t.chunk_offsets.size();
    t.chunk_offsets.push_back(offset);
    // The last entry reaches on to chunks added behind it, so a new one is needed only when the
    // count or description changes.
    if (t.chunk_map.empty() || t.chunk_map.back().samples_per_chunk != count ||
        t.chunk_map.back().description != description) {
        t.chunk_map.push_back(SampleToChunk{static_cast<uint32_t>(chunk), count, description});
    }
    t.sizes.insert(t.sizes.end(), count, size_each);
    if (!t.times.empty() && t.times.back().duration == duration) t.times.back().count += count;
    else t.times.push_back(TimeToSample{count, duration});
    if (t.has_sync_table && sync) {
        // keep_placed dropped every number from placed upward, so these keep the list ascending.
        for (uint32_t i = 0; i < count; ++i) t.syncs.push_back(static_cast<uint32_t>(placed + i));
    }
    t.stated_count = placed + count;
    t.finish();
    *this = std::move(t);
}

bool SampleTable::sample_at(int64_t media_time, uint64_t& sample) const {
    if (count_ == 0) return false;
    if (times.empty() || media_time <= 0) {
        sample = 0;
        return true;
    }
    // Finds the last entry that starts at or before the time. The first starts at 0 and the time
    // is positive here, so there is one and the - 1 does not wrap.
    size_t i = static_cast<size_t>(std::upper_bound(time_before_.begin(), time_before_.end(), media_time) -
                                   time_before_.begin()) - 1;
    uint64_t within = times[i].duration == 0 ? 0 : uint64_t(media_time - time_before_[i]) / times[i].duration;
    // With 10 samples of 100 and then 5 of 200, time 1250 lies 250 into the second entry and gives
    // sample 10 + 1 = 11. Time 5000 would be 20 steps in, is cut to 4 and gives 14, the last.
    if (within >= times[i].count) within = times[i].count == 0 ? 0 : times[i].count - 1;
    sample = std::min(samples_before_[i] + within, count_ - 1);
    return true;
}

bool SampleTable::locate(uint64_t sample, uint64_t& offset, uint32_t& size, uint32_t& description) const {
    if (sample >= count_) return false;
    // An empty chunk has the same first sample as the next one; taking the last of equals lands on
    // the chunk that holds the sample.
    size_t chunk = static_cast<size_t>(std::upper_bound(chunk_first_.begin(), chunk_first_.end(), sample) -
                                       chunk_first_.begin()) - 1;
    uint64_t first = chunk_first_[chunk];
    uint64_t within;
    if (sizes.empty()) {
        size = constant_size;
        within = (sample - first) * constant_size;
    } else {
        size = sizes[sample];
        within = size_before_[sample] - size_before_[first];
    }
    // Only a sum beyond 64 bits is refused here. Whether the bytes lie inside the source is for
    // its read or view to tell.
    if (within > UINT64_MAX - chunk_offsets[chunk]) return false;
    offset = chunk_offsets[chunk] + within;
    auto entry = std::upper_bound(chunk_map.begin(), chunk_map.end(), chunk,
                                  [](uint64_t c, const SampleToChunk& e) { return c < e.first_chunk; });
    description = entry == chunk_map.begin() ? 0 : (entry - 1)->description;
    return true;
}

uint64_t SampleTable::sync_at_or_before(uint64_t sample) const {
    if (!has_sync_table) return sample;
    auto it = std::upper_bound(syncs.begin(), syncs.end(), sample);
    // With sync samples 0, 15 and 30, sample 20 gives 15. If none comes early enough the answer is
    // 0, the start of the media.
    return it == syncs.begin() ? 0 : *(it - 1);
}

bool SampleTable::is_sync(uint64_t sample) const {
    return !has_sync_table || std::binary_search(syncs.begin(), syncs.end(), sample);
}

int64_t edited_duration(const TrackInfo& track) {
    if (track.edits.empty()) return track.duration;
    int64_t total = 0;
    // Empty edits count as well, since they take up movie time without playing media. The sum
    // stops at INT64_MAX.
    for (const Edit& e : track.edits) total = e.duration > INT64_MAX - total ? INT64_MAX : total + e.duration;
    return total;
}

qt::OSErr read_movie(ByteSource& source, MovieInfo& movie) {
    movie = MovieInfo{};
    try {
        uint64_t offset = 0, size = 0;
        if (!find_movie_atom(source, offset, size)) return qt::NO_MOVIE_FOUND;
        // Checked before the size is narrowed to size_t and before memory is taken for it.
        if (size > MAX_MOVIE_ATOM) return qt::MEMORY_FULL;
        bool ok;
        // The movie keeps no pointer into these bytes, as descriptions copy theirs, so a temporary
        // buffer serves as well as a view.
        if (const uint8_t* in_place = source.view(offset, static_cast<size_t>(size))) {
            ok = read_movie_atom(in_place, static_cast<size_t>(size), movie);
        } else {
            std::vector<uint8_t> bytes(static_cast<size_t>(size));
            ok = source.read(offset, bytes.data(), bytes.size()) && read_movie_atom(bytes.data(), bytes.size(), movie);
        }
        if (ok) return qt::NO_ERR;
    } catch (const std::bad_alloc&) {
        movie = MovieInfo{};
        return qt::MEMORY_FULL;
    }
    // A failed read leaves an empty movie, not the tracks read before the damage.
    movie = MovieInfo{};
    return qt::NO_MOVIE_FOUND;
}

}  // namespace tolvar::engine
