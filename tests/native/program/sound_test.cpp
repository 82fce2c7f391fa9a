// Sound through a stand-in wave-output device: it records the format and
// the buffer it gets, can stay busy, refuse a step, lack a volume control,
// and posts the end notification to the frame window when told.
#include <windows.h>
#include <mmsystem.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/handles.h"
#include "system/resource_manager.h"
#include "system/seams.h"
#include "system/sound_playback.h"
#include "system/wave_out.h"
#include "tests/support/frame_window.h"
#include "tests/support/forms.h"
#include "tests/support/library_test.h"
#include "tests/support/scratch_dir.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

// ---- the stand-in device -------------------------------------------------

struct StandIn {
    uint32_t devices = 1;
    uint32_t support = WAVECAPS_VOLUME | WAVECAPS_LRVOLUME;
    bool caps_fail = false;
    int busy_opens = 0;         // opens answered "allocated" before one succeeds
    bool always_busy = false;
    uint32_t open_error = 0;    // answered by every open when not 0
    bool refuse_prepare = false;
    bool refuse_write = false;
    bool refuse_volume = false;
    bool done_on_write = false;  // posts the end notification at once
    uint32_t volume = 0;

    // What it saw.
    int opens = 0, open_attempts = 0, closes = 0, resets = 0, unprepares = 0, writes = 0;
    WAVEFORMATEX format{};
    HWND window = nullptr;
    WAVEHDR* header = nullptr;
    std::vector<uint8_t> buffer;
    bool is_open = false;
};

StandIn device;
HWAVEOUT const DEVICE = reinterpret_cast<HWAVEOUT>(0x5A50);

void post_done() {
    if (device.header) device.header->dwFlags |= WHDR_DONE;
    PostMessageA(device.window, MM_WOM_DONE, reinterpret_cast<WPARAM>(DEVICE), reinterpret_cast<LPARAM>(device.header));
}

uint32_t fake_count() { return device.devices; }
uint32_t fake_caps(uint32_t, void* caps, uint32_t size) {
    if (device.caps_fail) return MMSYSERR_ERROR;
    WAVEOUTCAPSA c{};
    c.dwSupport = device.support;
    std::memcpy(caps, &c, std::min<uint32_t>(size, sizeof c));
    return 0;
}
uint32_t fake_open(void** opened, const void* format, void* window) {
    ++device.open_attempts;
    if (device.open_error) return device.open_error;
    if (device.always_busy || device.busy_opens > 0) {
        --device.busy_opens;
        return MMSYSERR_ALLOCATED;
    }
    EXPECT_FALSE(device.is_open) << "a second device opened";
    ++device.opens;
    device.is_open = true;
    std::memcpy(&device.format, format, sizeof(PCMWAVEFORMAT));
    device.window = static_cast<HWND>(window);
    *opened = DEVICE;
    return 0;
}
uint32_t fake_prepare(void*, void* header, uint32_t) {
    if (device.refuse_prepare) return MMSYSERR_NOMEM;
    static_cast<WAVEHDR*>(header)->dwFlags |= WHDR_PREPARED;
    return 0;
}
uint32_t fake_write(void*, void* header, uint32_t) {
    if (device.refuse_write) return MMSYSERR_ERROR;
    ++device.writes;
    device.header = static_cast<WAVEHDR*>(header);
    auto* data = reinterpret_cast<uint8_t*>(device.header->lpData);
    device.buffer.assign(data, data + device.header->dwBufferLength);
    if (device.done_on_write) post_done();
    return 0;
}
uint32_t fake_reset(void*) {
    ++device.resets;
    return 0;
}
uint32_t fake_unprepare(void*, void* header, uint32_t) {
    ++device.unprepares;
    static_cast<WAVEHDR*>(header)->dwFlags &= ~WHDR_PREPARED;
    if (device.header == header) device.header = nullptr;
    return 0;
}
uint32_t fake_close(void* d) {
    EXPECT_EQ(d, DEVICE);
    ++device.closes;
    device.is_open = false;
    return 0;
}
uint32_t fake_get_volume(uint32_t, uint32_t* v) {
    if (device.refuse_volume) return MMSYSERR_NOTSUPPORTED;
    *v = device.volume;
    return 0;
}
uint32_t fake_set_volume(uint32_t, uint32_t v) {
    if (device.refuse_volume) return MMSYSERR_NOTSUPPORTED;
    device.volume = v;
    return 0;
}

const WaveOutCalls stand_in = {fake_count,   fake_caps,  fake_open,      fake_prepare, fake_write,
                               fake_reset,   fake_unprepare, fake_close, fake_get_volume, fake_set_volume};

// A clock that moves on by 50 ms each time it is read, so that waits
// measured in ticks pass without real time passing.
uint32_t fake_ms = 0;
uint32_t moving_clock() { return fake_ms += 50; }

// ---- sound data, built from the published layouts --------------------------

void be16(Bytes& b, size_t at, uint16_t n) {
    b[at] = uint8_t(n >> 8);
    b[at + 1] = uint8_t(n);
}
void be32(Bytes& b, size_t at, uint32_t n) {
    be16(b, at, uint16_t(n >> 16));
    be16(b, at + 2, uint16_t(n));
}
void le32(Bytes& b, size_t at, uint32_t n) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(n >> (8 * i));
}
void le16(Bytes& b, size_t at, uint16_t n) {
    b[at] = uint8_t(n);
    b[at + 1] = uint8_t(n >> 8);
}
uint32_t le32_of(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

// An 'snd ' resource of format 1 with a standard header: length samples
// (each its index, mod 256) at the rate.
Bytes snd_standard(uint32_t length, uint32_t rate, size_t held = SIZE_MAX) {
    Bytes b(42 + length, 0);
    be16(b, 0, 1);
    be16(b, 2, 1);
    be16(b, 4, 5);
    be16(b, 10, 1);
    be16(b, 12, 0x8051);
    be32(b, 16, 20);
    be32(b, 24, length);
    be32(b, 28, rate << 16);
    for (uint32_t i = 0; i < length; ++i) b[42 + i] = uint8_t(i);
    if (held < b.size()) b.resize(held);
    return b;
}

Bytes snd_extended(uint16_t channels, uint32_t frames, uint16_t bits, uint32_t rate) {
    Bytes b = snd_standard(0, rate);
    b.resize(70 + 16, 0);
    be32(b, 24, channels);
    b[40] = 0xFF;
    be32(b, 42, frames);
    be16(b, 68, bits);
    return b;
}

// Canonical WAVE data: 16-bit stereo at 11,025 Hz with the samples given.
Bytes wave(const Bytes& samples, uint32_t declared = UINT32_MAX) {
    Bytes b(44, 0);
    std::memcpy(&b[0], "RIFF", 4);
    le32(b, 4, uint32_t(samples.size() + 36));
    std::memcpy(&b[8], "WAVEfmt ", 8);
    le32(b, 16, 16);
    le16(b, 20, 1);
    le16(b, 22, 2);
    le32(b, 24, 11025);
    le32(b, 28, 11025 * 4);
    le16(b, 32, 4);
    le16(b, 34, 16);
    std::memcpy(&b[36], "data", 4);
    le32(b, 40, declared == UINT32_MAX ? uint32_t(samples.size()) : declared);
    b.insert(b.end(), samples.begin(), samples.end());
    return b;
}

class Sound : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        device = StandIn{};
        fake_ms = 0;
    }
    void TearDown() override {
        stop_sound_playback();
        if (resource_file > 0) CloseResFile(resource_file);
        LibraryTest::TearDown();
    }

    Handle handle_of(const Bytes& bytes) {
        Handle h = NewHandle(static_cast<uint32_t>(bytes.size()));
        if (!bytes.empty()) std::memcpy(HLock(h), bytes.data(), bytes.size()), HUnlock(h);
        return h;
    }
    Value sound_value(const Bytes& bytes) {
        return make_pointer_value(reinterpret_cast<void*>(handle_of(bytes)), PK_HANDLE);
    }
    static Bytes bytes_of(Value sound) {
        Handle h = cell_data_word(sound);
        HandleLock lock(h);
        return Bytes(lock.bytes(), lock.bytes() + GetHandleSize(h));
    }
    void open_sounds(const std::vector<TestResource>& resources) {
        std::string path = dir.file("sounds.rsrc");
        write_whole_file(path, build_resource_file(resources));
        resource_file = OpenResFile(c_string_to_pascal(path.c_str()));
        ASSERT_GT(resource_file, 0);
    }
    static void pump() {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, MM_WOM_DONE, MM_WOM_DONE, PM_REMOVE)) DispatchMessageA(&msg);
    }

    ScratchDir dir;
    FrameWindow frame;
    seam::SeamGuard<const WaveOutCalls*> calls{seam::wave_out, &stand_in};
    int16_t resource_file = 0;
};

}  // namespace

TEST_F(Sound, AStandardSndPlaysAsEightBitMonoWaveWithoutItsFirstTwoSamples) {
    device.done_on_write = true;
    Value sound = sound_value(snd_standard(1000, 22050));
    EXPECT_EQ(show(call("play-sound", sound)), "0");
    EXPECT_EQ(device.format.wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(device.format.nChannels, 1);
    EXPECT_EQ(device.format.nSamplesPerSec, 22050u);
    EXPECT_EQ(device.format.nAvgBytesPerSec, 22050u);
    EXPECT_EQ(device.format.nBlockAlign, 1);
    EXPECT_EQ(device.format.wBitsPerSample, 8);
    EXPECT_EQ(device.window, frame.handle());
    ASSERT_EQ(device.buffer.size(), 998u);
    EXPECT_EQ(device.buffer[0], 2);  // the sample that was third
    EXPECT_EQ(device.buffer[997], uint8_t(999));
    // The synchronous play waited for the end, which closed the device.
    EXPECT_EQ(device.closes, 1);
    EXPECT_EQ(show(call("sound-playing?")), "nil");
    // The handle now holds the WAVE data.
    Bytes rewritten = bytes_of(sound);
    EXPECT_EQ(std::string(rewritten.begin(), rewritten.begin() + 16), std::string("RIFF\x0A\x04\0\0WAVEfmt ", 16));
    EXPECT_EQ(std::string(rewritten.begin() + 36, rewritten.begin() + 40), "data");
    EXPECT_EQ(le32_of(&rewritten[40]), 998u);
}

// Refused before anything is rewritten or any device opened: the data
// stays as it was.
TEST_F(Sound, DataThatIsNoPlayableSoundIsRefusedUnchanged) {
    Bytes wrong_format = snd_standard(100, 22050);
    be16(wrong_format, 0, 2);
    Bytes wrong_command = snd_standard(100, 22050);
    be16(wrong_command, 12, 0x0051);
    Bytes short_length = snd_standard(100, 22050);
    be32(short_length, 24, 1);
    Bytes long_fmt = wave(Bytes(100, 7));
    le32(long_fmt, 16, 18);
    Bytes list_first = wave(Bytes(100, 7));
    std::memcpy(&list_first[36], "LIST", 4);
    const struct {
        const char* what;
        Bytes data;
    } cases[] = {
        {"an extended header", snd_extended(2, 100, 16, 22050)},
        {"fewer bytes than a WAVE header", snd_standard(2, 22050)},
        {"a whole header, nothing more", snd_standard(100, 22050, 44)},
        {"format 2", wrong_format},
        {"a command without data offset", wrong_command},
        {"a length of 1", short_length},
        {"an 18-byte format chunk", long_fmt},
        {"a LIST chunk before the data", list_first},
        {"ten bytes of text", Bytes(10, 'x')},
    };
    for (const auto& c : cases) {
        Value sound = sound_value(c.data);
        EXPECT_EQ(show(call("play-sound", sound)), "-1") << c.what;
        EXPECT_EQ(bytes_of(sound), c.data) << c.what;
    }
    EXPECT_EQ(device.open_attempts, 0);
}

TEST_F(Sound, TheDeviceGetsNoMoreThanTheHandleHolds) {
    device.done_on_write = true;
    // A WAVE header declaring far more data than follows it, and an 'snd '
    // whose length runs past its samples.
    EXPECT_EQ(show(call("play-sound", sound_value(wave(Bytes(100, 1), 100000)))), "0");
    EXPECT_EQ(device.buffer.size(), 100u);
    EXPECT_EQ(show(call("play-sound", sound_value(snd_standard(1000, 22050, 542)))), "0");
    EXPECT_EQ(device.buffer.size(), 498u);
}

TEST_F(Sound, FailuresOfTheDeviceAreAnswersAndCloseIt) {
    Value sound = sound_value(wave(Bytes(100, 1)));
    device.refuse_prepare = true;
    EXPECT_EQ(show(call("play-sound", sound)), "-2");
    EXPECT_EQ(device.closes, 1);
    device.refuse_prepare = false;
    device.refuse_write = true;
    EXPECT_EQ(show(call("play-sound-background", sound)), "-3");
    EXPECT_EQ(device.unprepares, 1);
    EXPECT_EQ(device.closes, 2);
    device.refuse_write = false;
    device.open_error = MMSYSERR_BADDEVICEID;
    EXPECT_EQ(show(call("play-sound", sound)), "2");
    EXPECT_EQ(show(call("sound-playing?")), "nil");
    EXPECT_EQ(show(call("play-sound", num(9999))), "-204");
    EXPECT_EQ(show(call("play-sound-background", list(num(9999)))), "-204");
}

TEST_F(Sound, ABusyDeviceIsWaitedForWhileEventsArePumped) {
    seam::SeamGuard<uint32_t (*)()> clock(seam::tick_ms, moving_clock);
    Value sound = sound_value(wave(Bytes(100, 1)));
    device.busy_opens = 3;
    EXPECT_EQ(show(call("play-sound-background", sound)), "0");
    EXPECT_EQ(device.open_attempts, 4);
    EXPECT_EQ(show(call("sound-playing?")), "t");
    call("stop-sounds");
    device.always_busy = true;
    device.open_attempts = 0;
    fake_ms = 0;
    EXPECT_EQ(show(call("play-sound-background", sound)), "4");
    // 120 ticks are 2,000 ms: some 40 attempts at 50 ms a reading.
    EXPECT_GT(device.open_attempts, 10);
    EXPECT_LT(device.open_attempts, 100);
}

TEST_F(Sound, ASynchronousSoundWhoseDeviceStaysSilentEndsWellPastItsLength) {
    seam::SeamGuard<uint32_t (*)()> clock(seam::tick_ms, moving_clock);
    // 44,100 bytes a second: 4,410 bytes last 100 ms.
    EXPECT_EQ(show(call("play-sound", sound_value(wave(Bytes(4410, 1))))), "0");
    EXPECT_EQ(device.resets, 1);
    EXPECT_EQ(device.closes, 1);
    EXPECT_EQ(show(call("sound-playing?")), "nil");
}

// The second sound opens while the first holds the device: the first's end
// arrives during the retry and releases the first only.
TEST_F(Sound, ABackgroundListPlaysOneAfterTheOther) {
    open_sounds({{"snd ", 128, "", 0, snd_standard(500, 11025)}, {"snd ", 129, "", 0, snd_standard(300, 22050)}});
    device.done_on_write = true;
    EXPECT_EQ(show(call("play-sound-background", list(num(128), num(129)))), "0");
    EXPECT_EQ(device.opens, 2);
    EXPECT_EQ(device.closes, 1);
    EXPECT_EQ(device.format.nSamplesPerSec, 22050u);
    EXPECT_EQ(device.buffer.size(), 298u);
    EXPECT_EQ(show(call("sound-playing?")), "t");
    Value queue = global("Sound-Queue");
    ASSERT_EQ(list_length(queue), 1);
    Value second = car(queue);
    EXPECT_EQ(pointer_kind(second), uint32_t(PK_RESOURCE));
    Handle first = GetResource(make_res_type("snd "), 128);
    Handle playing = cell_data_word(second);
    EXPECT_EQ(playing, GetResource(make_res_type("snd "), 129));
    // The first is released and purgeable again; the one playing is locked.
    PurgeMem(0xFFFFFFFF);
    EXPECT_TRUE(handle_is_empty(first));
    EXPECT_FALSE(handle_is_empty(playing));
    pump();  // the second one's end
    EXPECT_EQ(show(call("sound-playing?")), "nil");
    EXPECT_EQ(global("Sound-Queue"), nil);
    PurgeMem(0xFFFFFFFF);
    EXPECT_TRUE(handle_is_empty(playing));
}

TEST_F(Sound, StopSoundsEndsABackgroundSound) {
    Value sound = sound_value(wave(Bytes(100, 1)));
    EXPECT_EQ(show(call("play-sound-background", list(sound))), "0");
    EXPECT_EQ(show(call("sound-playing?")), "t");
    EXPECT_EQ(list_length(global("Sound-Queue")), 1);
    call("stop-sounds");
    EXPECT_EQ(show(call("sound-playing?")), "nil");
    EXPECT_EQ(device.resets, 1);
    EXPECT_EQ(global("Sound-Queue"), nil);
    // The handle was unlocked: it can be purged now.
    Handle h = cell_data_word(sound);
    HPurge(h);
    PurgeMem(0xFFFFFFFF);
    EXPECT_TRUE(handle_is_empty(h));
    EXPECT_EQ(show(call("play-sound-background", nil)), "0");
}

TEST_F(Sound, SoundFiles) {
    std::string good = dir.file("good.wav");
    write_whole_file(good, wave(Bytes(200, 3)));
    EXPECT_EQ(show(call("play-sound-file", str(good.c_str()))), "0");
    EXPECT_EQ(device.buffer.size(), 200u);
    EXPECT_EQ(show(call("sound-playing?")), "t");
    post_done();
    pump();
    EXPECT_EQ(show(call("sound-playing?")), "nil");
    Bytes long_fmt = wave(Bytes(100, 7));
    le32(long_fmt, 16, 18);
    std::string refused = dir.file("refused.wav");
    write_whole_file(refused, long_fmt);
    EXPECT_EQ(show(call("play-sound-file", str(refused.c_str()))), "-1");
    std::string tiny = dir.file("tiny.snd");
    write_whole_file(tiny, Bytes(10, 0));
    EXPECT_EQ(show(call("play-sound-file", str(tiny.c_str()))), "-1");
    expect_error(31, [&] { call("play-sound-file", str(dir.file("missing.wav").c_str())); });
    // No memory for the file's bytes.
    static auto no_memory = [](uint32_t, uint32_t) -> void* { return nullptr; };
    seam::SeamGuard<void* (*)(uint32_t, uint32_t)> alloc(seam::global_alloc, no_memory);
    expect_error(9, [&] { call("play-sound-file", str(good.c_str())); });
}

TEST_F(Sound, Volumes) {
    const struct {
        const char* given;
        uint32_t word;
    } settings[] = {
        {"70000", 0xFFFFFFFF}, {"(100 nil)", 0x00640064}, {"(10 20)", 0x0014000A}, {"-5", 0}, {"(-5 70000)", 0xFFFF0000},
    };
    for (const auto& s : settings) {
        device.volume = 0x12345678;
        Value v = eval_text((std::string("'") + s.given).c_str());
        EXPECT_EQ(show(call("set-sound-volume", v)), "t") << s.given;
        EXPECT_EQ(device.volume, s.word) << s.given;
    }
    device.volume = 0x00200010;
    EXPECT_EQ(show(call("get-sound-volume")), "(16 32)");
    device.support = WAVECAPS_VOLUME;
    EXPECT_EQ(show(call("get-sound-volume")), "(16)");
    device.refuse_volume = true;
    EXPECT_EQ(show(call("get-sound-volume")), "nil");
    EXPECT_EQ(show(call("set-sound-volume", num(5))), "nil");
    device.refuse_volume = false;
    device.support = 0;
    EXPECT_EQ(show(call("get-sound-volume")), "nil");
    EXPECT_EQ(show(call("set-sound-volume", num(5))), "nil");
    device.support = WAVECAPS_VOLUME;
    device.caps_fail = true;
    EXPECT_EQ(show(call("get-sound-volume")), "nil");
    device.devices = 0;
    EXPECT_EQ(show(call("get-sound-volume")), "nil");
    EXPECT_EQ(show(call("can-play-sound?")), "nil");
    device.devices = 1;
    EXPECT_EQ(show(call("can-play-sound?")), "t");
}

// AIFF files: "FORM", the size, "AIFF", then chunks.
namespace {

struct Chunk {
    std::string id;
    Bytes body;
    uint32_t declared = UINT32_MAX;
};

Bytes aiff(const std::vector<Chunk>& chunks, const char* kind = "AIFF") {
    Bytes b(12, 0);
    std::memcpy(&b[0], "FORM", 4);
    std::memcpy(&b[8], kind, 4);
    for (const Chunk& c : chunks) {
        size_t at = b.size();
        b.resize(at + 8);
        std::memcpy(&b[at], c.id.data(), 4);
        be32(b, at + 4, c.declared == UINT32_MAX ? uint32_t(c.body.size()) : c.declared);
        b.insert(b.end(), c.body.begin(), c.body.end());
    }
    be32(b, 4, uint32_t(b.size() - 8));
    return b;
}

Chunk comm(uint16_t channels, uint32_t frames, uint16_t bits, uint32_t rate_prefix) {
    Bytes body(18, 0);
    be16(body, 0, channels);
    be32(body, 2, frames);
    be16(body, 6, bits);
    be32(body, 8, rate_prefix);
    return {"COMM", body};
}

const Chunk ssnd{"SSND", Bytes(64, 0)};

Bytes cut(Bytes b, size_t n) {
    b.resize(b.size() - n);
    return b;
}

}  // namespace

TEST_F(Sound, AiffHeaders) {
    const struct {
        const char* what;
        Bytes file;
        const char* expected;
    } cases[] = {
        {"16-bit stereo at 44,100 Hz", aiff({comm(2, 5000, 16, 0x400EAC44), ssnd}), "(2 5000 16 44100)"},
        {"8-bit mono at 22,050 Hz, sound first", aiff({ssnd, comm(1, 70, 8, 0x400DAC44)}), "(1 70 8 22050)"},
        {"an odd chunk on the way", aiff({{"NAME", Bytes(3, 'n')}, comm(1, 9, 8, 0x400BE7D1), ssnd}), "(1 9 8 7418)"},
        {"32,000 Hz", aiff({comm(2, 5000, 16, 0x400DFA00), ssnd}), "nil"},
        {"three channels", aiff({comm(3, 5000, 16, 0x400EAC44), ssnd}), "nil"},
        {"12 bits", aiff({comm(1, 5000, 12, 0x400EAC44), ssnd}), "nil"},
        {"no sound chunk", aiff({comm(2, 5000, 16, 0x400EAC44)}), "nil"},
        {"AIFC", aiff({comm(2, 5000, 16, 0x400EAC44), ssnd}, "AIFC"), "nil"},
        {"a chunk that leads back to itself", aiff({{"JUNK", Bytes(8, 0), 0xFFFFFFF8}, comm(1, 9, 8, 0x400EAC44), ssnd}),
         "nil"},
        {"COMM beyond the first 1,024 bytes", aiff({{"JUNK", Bytes(1100, 0)}, comm(1, 9, 8, 0x400EAC44), ssnd}), "nil"},
        {"a COMM cut short", cut(aiff({comm(1, 9, 8, 0x400EAC44)}), 8), "nil"},
        {"too short for the form", Bytes{'F', 'O', 'R', 'M'}, "nil"},
    };
    int i = 0;
    for (const auto& c : cases) {
        std::string path = dir.file("sound" + std::to_string(i++) + ".aif");
        write_whole_file(path, c.file);
        EXPECT_EQ(show(call("aiff-header", str(path.c_str()))), c.expected) << c.what;
    }
    expect_error(31, [&] { call("aiff-header", str(dir.file("missing.aif").c_str())); });
}
