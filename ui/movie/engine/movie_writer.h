// The engine's writer of movie files, the reader's atoms (movie_file.h)
// and the few the format asks of every file: the samples in one 'mdat',
// track after track and chunk after chunk as the tables place them, then
// the movie atom ('mvhd'; per track 'tkhd', 'edts'/'elst', 'mdia' with
// 'mdhd', the media's 'hdlr', 'minf' with its media header, the data's
// 'hdlr' and 'dinf' naming this file, and 'stbl': 'stsd', 'stts', 'stss'
// when not every sample is a sync sample, 'stsc', 'stsz', 'stco' or
// 'co64'). Descriptions are written as they are held, in the file's order.
// What the engine does not keep of a movie it read (track matrices,
// layers, user data) is written as QuickTime's defaults.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "system/file_layer.h"
#include "ui/movie/engine/movie_file.h"

namespace tolvar::engine {

// Where the bytes go: a piece at a time; the offset of the piece, or false
// when it could not be put.
using SamplePut = std::function<bool(const uint8_t* bytes, size_t n, uint64_t& offset)>;

// The track's samples read from the source and put, chunk by chunk; into:
// the track with its tables over the samples put, its chunks where they
// went. False when the source or the put fails. Throws bad_alloc.
bool copy_track_samples(const TrackInfo& track, ByteSource& source, const SamplePut& put, TrackInfo& into);

// The movie whose samples the source holds, written whole into the file
// from its current position (an empty file's start): 0, dskFulErr (-34)
// when writing fails, ioErr (-36) when a sample cannot be read, or memory
// full.
qt::OSErr write_movie(const MovieInfo& movie, ByteSource& samples, OsFile* file);

}  // namespace tolvar::engine
