// Sound data in memory: canonical RIFF WAVE data as it is played, Macintosh
// 'snd ' resources (format 1, one sampled-sound data format, one buffer
// command whose sound header starts at offset 20) and the header of AIFF
// files. Every reader checks the bytes it reads against the size given.
#pragma once

#include <cstdint>

namespace tolvar {

// The 44-byte header of canonical WAVE data: "RIFF", "WAVE", a 16-byte
// "fmt " chunk of PCM data at 20, then "data" at 36 with its length at 40.
constexpr uint32_t WAVE_HEADER_BYTES = 44;
constexpr uint32_t WAVE_FORMAT_OFFSET = 20;
constexpr uint32_t WAVE_FORMAT_BYTES = 16;

struct SoundFormat {
    uint32_t channels;
    uint32_t frames;
    uint32_t bits;
    uint32_t rate;
};

// More than the 44 header bytes, with the header above.
bool is_canonical_wave(const uint8_t* data, uint32_t size);

// The format of an 'snd ' resource: a standard header gives 1 channel of
// 8-bit samples, its length in frames; an extended header its own fields.
// False when the layout or the encoding byte (0 standard, 0xFF extended)
// is not that, or the header does not fit in size.
bool read_snd_format(const uint8_t* data, uint32_t size, SoundFormat& out);

// Rewrites an 'snd ' resource with a standard header, in place, into WAVE
// data over its first 44 bytes: 8-bit samples at the integer part of its
// rate, data length = its length - 2 (the first two samples are dropped).
// False, with nothing changed, unless the data holds more than the 44
// header bytes, has the layout above with a standard header and a length
// of 2 or more.
bool rewrite_snd_as_wave(uint8_t* data, uint32_t size);

// The channels, frames, bits and rate of the COMM chunk of AIFF data, when
// the data is "FORM" ... "AIFF" and both a COMM and an SSND chunk are met
// within its first 1,024 bytes; the chunk walk stops at anything that
// would not move it forward within the data.
bool read_aiff_format(const uint8_t* data, uint32_t size, SoundFormat& out);

}  // namespace tolvar
