#include "system/sound_data.h"

#include <cstring>

#include "core/value.h"

namespace tolvar {

namespace {

bool tag_at(const uint8_t* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

// The 'snd ' layout (big-endian): format 1, one data format, sampled sound
// (5), one command, the buffer command with a data offset (0x8051) whose
// second parameter, 20, is where the sound header starts; the header's
// sample pointer is 0 (the samples follow it).
constexpr uint32_t SND_ENCODING = 40;
constexpr uint32_t SND_STANDARD_HEADER_END = 42;  // 8-bit samples follow
constexpr uint32_t SND_EXTENDED_HEADER_END = 70;
constexpr uint8_t ENCODING_STANDARD = 0;
constexpr uint8_t ENCODING_EXTENDED = 0xFF;

bool snd_layout(const uint8_t* d, uint32_t size) {
    return size >= SND_STANDARD_HEADER_END && read_be16(d) == 1 && read_be16(d + 2) == 1 && read_be16(d + 4) == 5 &&
           read_be16(d + 10) == 1 && read_be16(d + 12) == 0x8051 && read_be32(d + 16) == 20 && read_be32(d + 20) == 0;
}

// The integer part of the unsigned 16.16 rate.
uint32_t snd_rate(const uint8_t* d) { return read_be32(d + 28) >> 16; }

// The first 32 bits of the 80-bit extended rates that AIFF files carry.
struct AiffRate {
    uint32_t prefix;
    uint32_t rate;
};
constexpr AiffRate aiff_rates[] = {
    {0x400BE7D1, 7418},  {0x400CAC44, 11025}, {0x400DAC44, 22050}, {0x400DADDC, 22255},
    {0x400DADDD, 22255}, {0x400EAC44, 44100}, {0x400EBB80, 48000},
};

constexpr uint64_t AIFF_WALK_LIMIT = 1024;

}  // namespace

bool is_canonical_wave(const uint8_t* d, uint32_t size) {
    return size > WAVE_HEADER_BYTES && tag_at(d, "RIFF") && tag_at(d + 8, "WAVE") && tag_at(d + 12, "fmt ") &&
           read_le32(d + 16) == 16 && read_le16(d + 20) == 1 && tag_at(d + 36, "data");
}

bool read_snd_format(const uint8_t* d, uint32_t size, SoundFormat& out) {
    if (!snd_layout(d, size)) return false;
    uint32_t rate = snd_rate(d);
    if (d[SND_ENCODING] == ENCODING_STANDARD) {
        out = {1, read_be32(d + 24), 8, rate};
        return true;
    }
    if (d[SND_ENCODING] != ENCODING_EXTENDED || size < SND_EXTENDED_HEADER_END) return false;
    out = {read_be32(d + 24) & 0xFFFF, read_be32(d + 42), read_be16(d + 68), rate};
    return true;
}

bool rewrite_snd_as_wave(uint8_t* d, uint32_t size) {
    if (size <= WAVE_HEADER_BYTES || !snd_layout(d, size) || d[SND_ENCODING] != ENCODING_STANDARD) return false;
    uint32_t length = read_be32(d + 24);
    if (length < 2) return false;
    uint32_t channels = read_be16(d + 2);
    uint32_t rate = snd_rate(d);
    uint32_t data_length = length - 2;
    std::memcpy(d, "RIFF", 4);
    write_le32(d + 4, data_length + 36);
    std::memcpy(d + 8, "WAVEfmt ", 8);
    write_le32(d + 16, 16);
    write_le16(d + 20, 1);
    write_le16(d + 22, static_cast<uint16_t>(channels));
    write_le32(d + 24, rate);
    write_le32(d + 28, rate * channels);
    write_le16(d + 32, 1);
    write_le16(d + 34, 8);
    std::memcpy(d + 36, "data", 4);
    write_le32(d + 40, data_length);
    return true;
}

bool read_aiff_format(const uint8_t* d, uint32_t size, SoundFormat& out) {
    if (size < 12 || !tag_at(d, "FORM") || !tag_at(d + 8, "AIFF")) return false;
    uint64_t form_size = read_be32(d + 4);
    bool comm = false, ssnd = false;
    // Positions are 64-bit: a step of 8 + a body size always moves forward,
    // and a huge body size carries the walk past the data, ending it.
    for (uint64_t at = 12; !(comm && ssnd);) {
        uint64_t position = at - 8;
        if (position >= form_size || position >= AIFF_WALK_LIMIT || at + 8 > size) break;
        const uint8_t* chunk = d + at;
        const uint8_t* body = chunk + 8;
        if (tag_at(chunk, "COMM")) {
            if (at + 8 + 12 > size) break;
            uint32_t channels = read_be16(body);
            uint32_t bits = read_be16(body + 6);
            uint32_t prefix = read_be32(body + 8);
            uint32_t rate = 0;
            for (const AiffRate& r : aiff_rates) {
                if (r.prefix == prefix) rate = r.rate;
            }
            if ((channels != 1 && channels != 2) || (bits != 8 && bits != 16) || rate == 0) return false;
            out = {channels, read_be32(body + 2), bits, rate};
            comm = true;
        } else if (tag_at(chunk, "SSND")) {
            ssnd = true;
        }
        at += 8 + uint64_t(read_be32(chunk + 4));
    }
    return comm && ssnd;
}

}  // namespace tolvar
