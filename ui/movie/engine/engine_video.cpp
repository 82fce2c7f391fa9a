#include "ui/movie/engine/engine_video.h"

#include <algorithm>
#include <new>

#include "ui/movie/engine/engine_time.h"
#include "ui/movie/engine/sprite_media.h"

namespace tolvar::engine {

namespace {

constexpr qt::OSType VIDEO = qt::four_chars("vide");
// A sample is read whole; none is taken larger than this.
constexpr uint32_t MAX_SAMPLE_BYTES = 64u << 20;
// The samples decoded to reach one frame from the sync sample before it:
// a file whose sync samples lie further apart shows the frames from there.
constexpr uint64_t MAX_SAMPLES_DECODED = 100000;

const TrackInfo& info_of(const EngineMovie& movie, const EngineTrack& track) { return movie.info.tracks[track.index]; }

const SampleDescription* description_of(const TrackInfo& info, uint32_t number) {
    if (number == 0 || number > info.descriptions.size()) return nullptr;
    return &info.descriptions[number - 1];
}

// The media time at the movie time, through the edits; -1 for none.
int64_t media_time_at(const EngineMovie& movie, const TrackInfo& info, int64_t movie_time) {
    uint32_t movie_scale = movie.info.time_scale;
    if (info.edits.empty()) return rescale_time(movie_time, info.media_scale, movie_scale);
    int64_t start = 0;
    for (size_t i = 0; i < info.edits.size(); ++i) {
        const Edit& e = info.edits[i];
        bool last = i + 1 == info.edits.size();
        // The end of the last edit shows its last frame.
        if (movie_time < start + e.duration || (last && movie_time <= start + e.duration)) {
            if (e.media_time < 0) return -1;
            int64_t into = rescale_time(std::max<int64_t>(0, movie_time - start), info.media_scale, movie_scale);
            into = static_cast<int64_t>(static_cast<double>(into) * e.rate / 65536.0);
            return e.media_time + std::max<int64_t>(0, into);
        }
        if (e.duration > INT64_MAX - start) break;
        start += e.duration;
    }
    return -1;
}

bool decode_into(EngineMovie& movie, const TrackInfo& info, VideoState& video, uint64_t sample) {
    uint64_t offset;
    uint32_t size, number;
    if (!info.samples.locate(sample, offset, size, number)) return false;
    const SampleDescription* d = description_of(info, number);
    if (!d || !codec_is_drawn(d->format, d->depth) || size > MAX_SAMPLE_BYTES || !movie.source) return false;
    if (video.sample.size() < size) video.sample.resize(size);
    if (!movie.source->read(offset, video.sample.data(), size)) return false;
    return decode_sample(d->format, d->depth, video.sample.data(), size, video.frame);
}

}  // namespace

// Memory for the frame or the sample may fail: no frame then.
const Frame* decoded_frame(EngineMovie& movie, EngineTrack& track, int64_t sample);

bool track_is_drawn(const EngineMovie& movie, const EngineTrack& track) {
    const TrackInfo& info = info_of(movie, track);
    if (!info.enabled) return false;
    if (info.media_type == SPRITE_MEDIA) {
        return info.width > 0 && info.height > 0 && info.width <= MAX_FRAME_SIDE && info.height <= MAX_FRAME_SIDE &&
               int64_t(info.width) * info.height <= MAX_FRAME_PIXELS;
    }
    if (info.media_type != VIDEO || info.descriptions.empty()) return false;
    const SampleDescription& d = info.descriptions[0];
    return codec_is_drawn(d.format, d.depth) && d.width > 0 && d.height > 0 && d.width <= MAX_FRAME_SIDE &&
           d.height <= MAX_FRAME_SIDE && int64_t(d.width) * d.height <= MAX_FRAME_PIXELS;
}

int64_t track_sample_at(const EngineMovie& movie, const EngineTrack& track, int64_t movie_time) {
    const TrackInfo& info = info_of(movie, track);
    int64_t media_time = media_time_at(movie, info, movie_time);
    uint64_t sample;
    if (media_time < 0 || !info.samples.sample_at(media_time, sample)) return -1;
    return static_cast<int64_t>(sample);
}

const Frame* track_frame(EngineMovie& movie, EngineTrack& track, int64_t sample) {
    if (info_of(movie, track).media_type == SPRITE_MEDIA) {
        return track_is_drawn(movie, track) ? sprite_frame(movie, track, sample) : nullptr;
    }
    try {
        return decoded_frame(movie, track, sample);
    } catch (const std::bad_alloc&) {
        track.video = VideoState{};
        return nullptr;
    }
}

const Frame* decoded_frame(EngineMovie& movie, EngineTrack& track, int64_t sample) {
    if (sample < 0 || !track_is_drawn(movie, track)) return nullptr;
    VideoState& video = track.video;
    const TrackInfo& info = info_of(movie, track);
    if (video.decoded == sample) return &video.frame;
    const SampleDescription& d = info.descriptions[0];
    if (video.frame.pixels.empty()) {
        video.frame.width = d.width;
        video.frame.height = d.height;
        video.frame.pixels.assign(size_t(d.width) * d.height, 0);
    }
    uint64_t target = static_cast<uint64_t>(sample);
    uint64_t key = info.samples.sync_at_or_before(target);
    uint64_t first = video.decoded >= 0 && uint64_t(video.decoded) >= key && uint64_t(video.decoded) < target
                         ? uint64_t(video.decoded) + 1
                         : key;
    if (target - first >= MAX_SAMPLES_DECODED) first = target - (MAX_SAMPLES_DECODED - 1);
    for (uint64_t s = first; s <= target; ++s) decode_into(movie, info, video, s);
    video.decoded = sample;
    return &video.frame;
}

int64_t shown_sample(const EngineMovie& movie, int64_t movie_time) {
    for (const auto& track : movie.tracks) {
        if (track_is_drawn(movie, *track)) return track_sample_at(movie, *track, movie_time);
    }
    return -1;
}

void draw_movie_frames(EngineMovie& movie, int64_t movie_time, HDC dc, const qt::QdRect& rect) {
    int width = rect.right - rect.left, height = rect.bottom - rect.top;
    if (!dc || width <= 0 || height <= 0) return;
    for (auto& track : movie.tracks) {
        const Frame* frame = track_frame(movie, *track, track_sample_at(movie, *track, movie_time));
        if (!frame) continue;
        BITMAPINFO bmi{};
        bmi.bmiHeader.biSize = sizeof bmi.bmiHeader;
        bmi.bmiHeader.biWidth = frame->width;
        bmi.bmiHeader.biHeight = -frame->height;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        bmi.bmiHeader.biCompression = BI_RGB;
        int mode = SetStretchBltMode(dc, COLORONCOLOR);
        StretchDIBits(dc, rect.left, rect.top, width, height, 0, 0, frame->width, frame->height, frame->pixels.data(),
                      &bmi, DIB_RGB_COLORS, SRCCOPY);
        SetStretchBltMode(dc, mode);
    }
}

const Frame* picture_frame(EngineMovie& movie, int64_t movie_time) {
    for (auto& track : movie.tracks) {
        if (!track_is_drawn(movie, *track)) continue;
        return track_frame(movie, *track, track_sample_at(movie, *track, movie_time));
    }
    return nullptr;
}

}  // namespace tolvar::engine
