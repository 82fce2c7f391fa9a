// The sound primitives: playing 'snd ' resources, sound handles and WAVE
// files, the output volume, and the headers of AIFF files and 'snd '
// resources. Failures to play are answers (-1, -2, -3, -204 or the device's
// open error), not errors.
#include <windows.h>
#include <mmsystem.h>

#include <algorithm>

#include "core/errors.h"
#include "core/memory.h"
#include "core/registration.h"
#include "library/lists.h"
#include "system/file_errors.h"
#include "system/modules.h"
#include "system/resource_manager.h"
#include "system/seams.h"
#include "system/sound_data.h"
#include "system/sound_playback.h"
#include "system/wave_out.h"

namespace tolvar {

namespace {

constexpr ResType SND = make_res_type("snd ");
constexpr uint32_t AIFF_HEADER_READ = 1024;
constexpr int32_t MAX_VOLUME = 65535;

Handle sound_handle(Value sound) {
    if (tag_of(sound) != T_POINTER) raise_error(ERR_TYPE, sound);
    return cell_data_word(sound);
}

Value format_list(const SoundFormat& f) {
    return list_from_args(ulong_to_value(f.channels), ulong_to_value(f.frames), ulong_to_value(f.bits),
                          ulong_to_value(f.rate));
}

// A file opened for reading, closed when the scope ends.
class ReadFile {
public:
    explicit ReadFile(Value pathname) : file_(open_file_by_pathname(pathname, 0, false)) {}
    ~ReadFile() { os_file_close(file_); }
    ReadFile(const ReadFile&) = delete;
    ReadFile& operator=(const ReadFile&) = delete;
    OsFile* file() const { return file_; }

private:
    OsFile* file_;
};

Value p_sysbeep() {
    MessageBeep(0xFFFFFFFF);
    return no_value;
}

Value p_play_sound(Value sound) {
    stop_sound_playback();
    if (tag_of(sound) != T_INTEGER) return make_fixnum(play_sound_handle(sound_handle(sound)));
    Handle h = GetResource(SND, static_cast<int16_t>(fixnum_payload(sound)));
    int16_t result = play_sound_handle(h);
    if (h) HPurge(h);
    return make_fixnum(result);
}

// Each sound starts while the one before it may still hold the device: its
// open waits, pumping events, for the end of that one. A sound joins
// Sound-Queue once it has started, so that the end of the one before it
// does not release it.
Value p_play_sound_background(Value sounds) {
    stop_sound_playback();
    Value list = (is_pair(sounds) || sounds == nil) ? sounds : cons(sounds, nil);
    for (; is_pair(list); list = cdr(list)) {
        Value sound = car(list);
        Handle h;
        if (tag_of(sound) == T_INTEGER) {
            h = GetResource(SND, static_cast<int16_t>(fixnum_payload(sound)));
            if (!h) return make_fixnum(SOUND_NOT_FOUND);
            sound = make_pointer_value(reinterpret_cast<void*>(h), PK_RESOURCE);
        } else {
            h = sound_handle(sound);
        }
        HLock(h);
        int16_t result = play_wave_data(h, true);
        push_sound_queue(sound);
        if (result != 0) {
            stop_sound_playback();
            return make_fixnum(result);
        }
    }
    return make_fixnum(0);
}

Value p_stop_sounds() {
    stop_sound_playback();
    return no_value;
}

Value p_play_sound_file(Value pathname) {
    stop_sound_playback();
    Handle buffer;
    {
        ReadFile file(pathname);
        int32_t size = os_file_size_checked(file.file());
        buffer = NewHandle(static_cast<uint32_t>(size));
        if (!buffer) raise_error(ERR_MEMORY, nil);
        if (size > 0) {
            HandleLock lock(buffer);
            uint32_t read = os_file_read_block(file.file(), lock.bytes(), static_cast<uint32_t>(size));
            if (read < static_cast<uint32_t>(size)) SetHandleSize(buffer, read);
        }
    }
    // Locked while it plays; the stop frees it.
    if (GetHandleSize(buffer) > 0) HLock(buffer);
    set_sound_file_buffer(buffer);
    int16_t result = play_wave_data(buffer, true);
    if (result != 0) {
        set_sound_file_buffer(0);
        DisposeHandle(buffer);
    }
    return make_fixnum(result);
}

Value p_can_play_sound() { return truth(seam::wave_out->device_count() > 0); }

Value p_sound_playing() { return truth(sound_is_playing()); }

// Device 0's capabilities, when there is a device with a volume control.
bool volume_control(WAVEOUTCAPSA& caps) {
    if (seam::wave_out->device_count() == 0) return false;
    if (seam::wave_out->get_caps(0, &caps, sizeof caps) != MMSYSERR_NOERROR) return false;
    return (caps.dwSupport & WAVECAPS_VOLUME) != 0;
}

Value p_get_sound_volume() {
    WAVEOUTCAPSA caps;
    uint32_t volume = 0;
    if (!volume_control(caps) || seam::wave_out->get_volume(0, &volume) != MMSYSERR_NOERROR) return nil;
    if (caps.dwSupport & WAVECAPS_LRVOLUME) return list_from_args(make_fixnum(volume & 0xFFFF), make_fixnum(volume >> 16));
    return list_from_args(make_fixnum(volume & 0xFFFF));
}

bool is_integer_value(Value v) { return tag_of(v) == T_INTEGER || tag_of(v) == T_LONG; }

// Below 0 counts as 0, above 65535 as 65535.
uint32_t channel_volume(Value v) { return static_cast<uint32_t>(std::clamp(value_to_long(v), 0, MAX_VOLUME)); }

Value p_set_sound_volume(Value volume) {
    uint32_t left, right;
    if (is_pair(volume)) {
        left = channel_volume(car(volume));
        Value second = is_pair(cdr(volume)) ? car(cdr(volume)) : nil;
        right = is_integer_value(second) ? channel_volume(second) : left;
    } else {
        left = right = channel_volume(volume);
    }
    WAVEOUTCAPSA caps;
    if (!volume_control(caps)) return nil;
    return truth(seam::wave_out->set_volume(0, left | (right << 16)) == MMSYSERR_NOERROR);
}

Value p_aiff_header(Value pathname) {
    ReadFile file(pathname);
    int32_t size = os_file_size_checked(file.file());
    uint32_t n = std::min(static_cast<uint32_t>(size), AIFF_HEADER_READ);
    if (n == 0) return nil;
    Ptr block = NewPtr(n);
    if (!block) return nil;
    struct Owned {
        Ptr p;
        ~Owned() { DisposePtr(p); }
    } owned{block};
    if (os_file_read_block(file.file(), block, n) < n) return nil;
    SoundFormat format;
    return read_aiff_format(block, n, format) ? format_list(format) : nil;
}

Value p_resource_header(Value sound) {
    Handle h = sound_handle(sound);
    uint32_t size = static_cast<uint32_t>(GetHandleSize(h));
    if (size == 0) return nil;
    SoundFormat format;
    bool known;
    {
        HandleLock lock(h);
        known = read_snd_format(lock.bytes(), size, format);
    }
    return known ? format_list(format) : nil;
}

}  // namespace

void sound_module_init() {
    define_sound_queue();
    register_subr0("sysbeep", p_sysbeep);
    register_subr1("play-sound", p_play_sound);
    register_subr1("play-sound-background", p_play_sound_background);
    register_subr0("stop-sounds", p_stop_sounds);
    register_subr1("play-sound-file", p_play_sound_file);
    register_subr0("can-play-sound?", p_can_play_sound);
    register_subr0("sound-playing?", p_sound_playing);
    register_subr0("get-sound-volume", p_get_sound_volume);
    register_subr1("set-sound-volume", p_set_sound_volume);
    register_subr1("aiff-header", p_aiff_header);
    register_subr1("resource-header", p_resource_header);
}

}  // namespace tolvar
