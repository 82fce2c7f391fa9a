/*
 * Builds movies in memory: tracks, the media and samples in them, and the edits that lay a media
 * out in its track's time. References are resolved by movie_of, track_of and media_of, which also
 * set last_movies_error, and that is how calls returning a pointer or nothing report a failure.
 * Work runs in one order: a track is made with a media scale of 0, new_track_media gives it a type
 * and scale, add_media_sample fills the media, and insert_media_into_track makes it play. Edits
 * count in the movie's scale and samples in the media's, so durations are rescaled between them.
 * Once edits change, edits_changed must run to bring the durations of track and movie up to date.
 */
#include "ui/movie/engine/engine_editing.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/value.h"
#include "ui/movie/engine/engine_memory.h"
#include "ui/movie/engine/engine_movies.h"
#include "ui/movie/engine/engine_time.h"
#include "ui/movie/engine/movie_writer.h"
#include "ui/movie/qt_byte_order.h"

namespace tolvar::engine {

namespace {

constexpr qt::OSType VIDEO = qt::four_chars("vide");
constexpr qt::Fixed FIXED_ONE = 0x10000;
constexpr qt::OSErr INVALID_DURATION = -2014;
constexpr qt::OSErr INVALID_TIME = -2015;

// Successes pass through here as well, as fail(qt::NO_ERR), so that the stored code and the
// returned one agree.
qt::OSErr fail(qt::OSErr code) { return last_movies_error = code; }

// Finding the movie clears last_movies_error, so an earlier call's failure doesn't linger past
// this one.
EngineMovie* movie_of(qt::Movie m) {
    EngineMovie* found = find<EngineMovie>(m, Kind::movie);
    last_movies_error = found ? qt::NO_ERR : qt::PARAMETER_ERROR;
    return found;
}

EngineTrack* track_of(qt::Track t) {
    EngineTrack* found = find<EngineTrack>(t, Kind::track);
    last_movies_error = found ? qt::NO_ERR : qt::INVALID_TRACK;
    return found;
}

EngineMedia* media_of(qt::Media m) {
    EngineMedia* found = find<EngineMedia>(m, Kind::media);
    last_movies_error = found ? qt::NO_ERR : qt::INVALID_MEDIA;
    return found;
}

// The reference points into a vector that add_track grows, so it must not be held across a new
// track of the same movie; the track itself keeps an index for that reason.
TrackInfo& info_of(EngineTrack& t) { return t.movie->info.tracks[t.index]; }

// The durations after the track's edits changed; its frames read again.
void edits_changed(EngineMovie& m, EngineTrack& t) {
    TrackInfo& info = info_of(t);
    info.duration = edited_duration(info);
    // Taken afresh over the tracks, not merely raised, because the changed track may have been the
    // longest and be shorter now.
    int64_t longest = 0;
    for (const TrackInfo& other : m.info.tracks) longest = std::max(longest, edited_duration(other));
    m.info.duration = longest;
    t.video = VideoState{};
}

// A new track of the movie, registered.
EngineTrack* add_track(EngineMovie& m, TrackInfo&& info) {
    // One above the highest id in use, so gaps aren't filled: ids 1, 2 and 5 give 6, and a movie
    // without tracks starts at 1.
    uint32_t id = 1;
    for (const TrackInfo& t : m.info.tracks) id = std::max(id, t.id + 1);
    info.id = id;
    // info.tracks and tracks run in parallel, and the new object takes the last index, so its info
    // has to be in place first.
    m.info.tracks.push_back(std::move(info));
    try {
        m.tracks.push_back(std::make_unique<EngineTrack>(&m, m.info.tracks.size() - 1));
        register_track(*m.tracks.back());
    } catch (...) {
        // Equal counts mean that the object was stored and register_track threw, so its
        // registrations and the object go too. Otherwise making or storing the object failed and
        // there is just the info to take back. Either way the two lists end at the same length.
        if (m.tracks.size() == m.info.tracks.size()) {
            unregister_object(&m.tracks.back()->media, false);
            unregister_object(m.tracks.back().get(), false);
            m.tracks.pop_back();
        }
        m.info.tracks.pop_back();
        throw;
    }
    m.box = natural_box(m.info);
    return m.tracks.back().get();
}

qt::Track new_movie_track(qt::Movie movie, qt::Fixed width, qt::Fixed height, int16_t volume) {
    EngineMovie* m = movie_of(movie);
    if (!m) return nullptr;
    if (width < 0 || height < 0) return fail(qt::PARAMETER_ERROR), nullptr;
    try {
        TrackInfo info;
        // The sizes are 16.16 and the shift keeps whole pixels: 0x01408000 (320.5) gives 320.
        info.width = width >> 16;
        info.height = height >> 16;
        info.volume = volume;
        info.media_scale = 0;  // no media yet
        return reference_of<qt::Track>(add_track(*m, std::move(info)));
    } catch (const std::bad_alloc&) {
        return fail(qt::MEMORY_FULL), nullptr;
    }
}

// A new media replaces what the track had.
qt::Media new_track_media(qt::Track track, qt::OSType type, qt::TimeScale scale, qt::Handle, qt::OSType) {
    EngineTrack* t = track_of(track);
    if (!t) return nullptr;
    if (scale <= 0) return fail(qt::PARAMETER_ERROR), nullptr;
    // Registered before anything is cleared, so that running out of memory here leaves the track's
    // former media and edits as they were.
    try {
        register_object(&t->media, false);
    } catch (const std::bad_alloc&) {
        return fail(qt::MEMORY_FULL), nullptr;
    }
    TrackInfo& info = info_of(*t);
    info.media_type = type;
    info.media_scale = static_cast<uint32_t>(scale);
    info.media_duration = 0;
    info.descriptions.clear();
    info.samples = SampleTable{};
    info.samples.finish();
    info.edits.clear();
    t->media.editing = false;
    // The old edits are gone, so the durations of the track and the movie have to be worked out
    // again.
    edits_changed(*t->movie, *t);
    return reference_of<qt::Media>(&t->media);
}

// A plain flag, not a count: one end_media_edits undoes however many begins came before it.
qt::OSErr begin_media_edits(qt::Media media) {
    EngineMedia* m = media_of(media);
    if (!m) return qt::INVALID_MEDIA;
    m->editing = true;
    return qt::NO_ERR;
}

qt::OSErr end_media_edits(qt::Media media) {
    EngineMedia* m = media_of(media);
    if (!m) return qt::INVALID_MEDIA;
    m->editing = false;
    return qt::NO_ERR;
}

// A description as the file holds it: big-endian, its size the bytes it
// has, its format the media's when it names none, its data in this file.
SampleDescription stored_description(const uint8_t* native, uint32_t size, qt::OSType media_type) {
    // The caller must have checked that there are at least 16 bytes, the common header touched
    // below.
    SampleDescription d;
    d.bytes.assign(native, native + size);
    uint8_t* b = d.bytes.data();
    if (media_type == VIDEO && size >= IMAGE_DESCRIPTION_SIZE) {
        swap_image_description(b, size, TO_BIG_ENDIAN);
    } else {
        // Three 32-bit fields and two 16-bit ones make up the common header. What follows depends
        // on the format and is kept in the order it came in.
        for (size_t at : {0u, 4u, 8u}) std::reverse(b + at, b + at + 4);
        std::reverse(b + 12, b + 14);
        std::reverse(b + 14, b + 16);
    }
    // Written after the swap, so the number of bytes really held replaces whatever size the
    // description claimed.
    write_be32(b, size);
    if (read_be32(b + 4) == 0) write_be32(b + 4, media_type);
    // The index is big-endian by now, so its low byte is the second one; an index of 0 becomes 1.
    if (b[14] == 0 && b[15] == 0) b[15] = 1;
    d.format = read_be32(b + 4);
    if (media_type == VIDEO && size >= IMAGE_DESCRIPTION_SIZE) {
        // Read from the swapped bytes, high byte first: 0x01 and 0x40 give a width of 320.
        d.width = b[32] << 8 | b[33];
        d.height = b[34] << 8 | b[35];
        d.depth = b[82] << 8 | b[83];
    }
    return d;
}

qt::OSErr add_media_sample(qt::Media media, qt::Handle data, int32_t offset, uint32_t size, qt::TimeValue duration,
                           qt::SampleDescriptionHandle description, int32_t samples, int16_t flags,
                           qt::TimeValue* sample_time) {
    EngineMedia* m = media_of(media);
    if (!m) return qt::INVALID_MEDIA;
    uint8_t *bytes, *native;
    uint32_t held, described;
    if (!handle_bytes(data, bytes, held) || !handle_bytes(description, native, described)) return fail(qt::NIL_HANDLE);
    // size is tested against held first so that held - size can't wrap below zero: with 100 bytes
    // held and a size of 40, offsets up to 60 pass. The samples of one call are equally long, so
    // size must divide by their number, as 4000 bytes do into 4 samples of 1000.
    if (offset < 0 || size > held || uint32_t(offset) > held - size || samples < 1 || size % uint32_t(samples) != 0 ||
        described < 16) {
        return fail(qt::PARAMETER_ERROR);
    }
    if (duration < 0) return fail(INVALID_DURATION);
    EngineTrack& t = *m->track;
    EngineMovie& movie = *t.movie;
    TrackInfo& info = info_of(t);
    try {
        // Compared in its stored form, so a description given again finds the earlier entry
        // instead of adding a second one. The sample table counts descriptions from 1, hence the
        // index + 1 below.
        SampleDescription d = stored_description(native, described, info.media_type);
        size_t index = 0;
        while (index < info.descriptions.size() && info.descriptions[index].bytes != d.bytes) ++index;
        bool added = index == info.descriptions.size();
        if (added) info.descriptions.push_back(std::move(d));
        // Read before the chunk is added: the new samples begin where the media ended, and this is
        // the time handed back in sample_time.
        int64_t start = info.samples.duration();
        try {
            // The bytes go first because the sample table needs the offset at which they were put.
            uint64_t at = movie.source->append(bytes + offset, size);
            info.samples.append_chunk(at, uint32_t(samples), size / uint32_t(samples), uint32_t(duration),
                                      static_cast<uint32_t>(index + 1), !(flags & qt::MEDIA_SAMPLE_NOT_SYNC));
        } catch (...) {
            // The new description is the last in the list, so dropping the last one restores the
            // list as it was before the call.
            if (added) info.descriptions.pop_back();
            throw;
        }
        info.media_duration = info.samples.duration();
        // The video state was built on the old sample table. The track's duration stays as it is,
        // since samples don't play until an edit takes them in.
        t.video = VideoState{};
        if (sample_time) *sample_time = time_value(start);
        return fail(qt::NO_ERR);
    } catch (const std::bad_alloc&) {
        return fail(qt::MEMORY_FULL);
    }
}

// The edits with one at the time (an empty one up to it when it lies past
// their end; -1: at their end).
std::vector<Edit> edits_with(const TrackInfo& info, int64_t at, const Edit& inserted) {
    // Works on a copy, so the track's own edits are untouched if memory runs out on the way.
    std::vector<Edit> edits = info.edits;
    // A track with a duration but no edits plays its media from the start at normal rate. That is
    // spelled out as an edit here, or the insertion would replace it instead of joining it.
    if (edits.empty() && info.duration > 0 && info.media_scale != 0) edits.push_back(Edit{info.duration, 0, FIXED_ONE});
    int64_t end = 0;
    for (const Edit& e : edits) end += e.duration;
    if (at < 0 || at >= end) {
        // With edits up to 600, an insertion at 900 first gets an empty edit of 300, marked by
        // media time -1. At 600 or -1 it follows directly.
        if (at > end) edits.push_back(Edit{at - end, -1, FIXED_ONE});
        edits.push_back(inserted);
        return edits;
    }
    int64_t start = 0;
    for (size_t i = 0; i < edits.size(); ++i) {
        Edit e = edits[i];
        if (at < start + e.duration) {
            // What comes after the insertion moves later by its duration. One edit of 600 with 100
            // inserted at 200 becomes 200, 100 and 400; at the very start of an edit nothing needs
            // splitting.
            int64_t before = at - start;
            if (before == 0) {
                edits.insert(edits.begin() + i, inserted);
            } else {
                // The edit split at the time: its media time moves on by
                // what its first part plays.
                Edit first = e, second = e;
                first.duration = before;
                second.duration = e.duration - before;
                // An empty edit keeps its -1 in both halves.
                if (e.media_time >= 0) {
                    second.media_time = e.media_time + static_cast<int64_t>(double(before) * e.rate / FIXED_ONE);
                }
                edits[i] = first;
                edits.insert(edits.begin() + i + 1, {inserted, second});
            }
            return edits;
        }
        start += e.duration;
    }
    edits.push_back(inserted);
    return edits;
}

qt::OSErr insert_media_into_track(qt::Track track, qt::TimeValue track_start, qt::TimeValue media_time,
                                  qt::TimeValue media_duration, qt::Fixed rate) {
    EngineTrack* t = track_of(track);
    if (!t) return qt::INVALID_TRACK;
    TrackInfo& info = info_of(*t);
    // A scale of 0 marks a track that new_track_media hasn't given a media yet, and there would be
    // nothing to rescale by.
    if (info.media_scale == 0) return fail(qt::INVALID_MEDIA);
    // -1 has a meaning in both: as the track's start it puts the edit at the end, and as the media
    // time it makes an empty edit.
    if (media_time < -1 || track_start < -1) return fail(INVALID_TIME);
    if (media_duration < 0) return fail(INVALID_DURATION);
    if (rate <= 0) return fail(qt::PARAMETER_ERROR);
    if (media_duration == 0) return fail(qt::NO_ERR);
    EngineMovie& m = *t->movie;
    // The media's duration in the movie's scale, played at the rate.
    int64_t in_movie = rescale_time(media_duration, m.info.time_scale, info.media_scale);
    // Faster playing takes up less of the movie: 3000 units of a media of scale 3000 are 600 in a
    // movie of scale 600, and at rate 2.0 (0x20000) they take 300.
    in_movie = static_cast<int64_t>(double(in_movie) * FIXED_ONE / rate);
    // A piece too short for one unit of the movie's time adds no edit, yet counts as done.
    if (in_movie <= 0) return fail(qt::NO_ERR);
    try {
        info.edits = edits_with(info, track_start, Edit{in_movie, media_time, rate});
    } catch (const std::bad_alloc&) {
        return fail(qt::MEMORY_FULL);
    }
    edits_changed(m, *t);
    return fail(qt::NO_ERR);
}

void set_movie_selection(qt::Movie movie, qt::TimeValue time, qt::TimeValue duration) {
    EngineMovie* m = movie_of(movie);
    if (!m) return;
    // Stored unsigned, so a negative time is raised to 0 first; it would turn into a huge one
    // otherwise.
    m->info.selection_time = static_cast<uint32_t>(std::max<qt::TimeValue>(time, 0));
    m->info.selection_duration = static_cast<uint32_t>(std::max<qt::TimeValue>(duration, 0));
}

// The source's tracks added at the selection: each with a copy of its
// samples, its edits after an empty one up to the selection, in the
// movie's scale and stretched to the selection's duration when it has one.
qt::OSErr add_movie_selection(qt::Movie movie, qt::Movie source) {
    EngineMovie* m = movie_of(movie);
    // The source isn't looked up when the movie is missing, as that lookup could replace the error
    // just stored.
    EngineMovie* from = m ? movie_of(source) : nullptr;
    if (!m || !from) return qt::PARAMETER_ERROR;
    try {
        // The copies are collected first and added after the loop. A failed copy then leaves the
        // movie without new tracks, and a movie added to itself doesn't grow the list being
        // walked.
        std::vector<TrackInfo> added;
        SamplePut put = [&](const uint8_t* bytes, size_t n, uint64_t& offset) {
            offset = m->source->append(bytes, n);
            return true;
        };
        int64_t source_duration = rescale_time(from->info.duration, m->info.time_scale, from->info.time_scale);
        int64_t selection = m->info.selection_duration;
        for (const TrackInfo& track : from->info.tracks) {
            TrackInfo copy;
            if (!copy_track_samples(track, *from->source, put, copy)) return fail(-36);  // ioErr
            std::vector<Edit> edits = track.edits;
            if (edits.empty() && track.duration > 0) edits.push_back(Edit{track.duration, 0, FIXED_ONE});
            copy.edits.clear();
            if (m->info.selection_time > 0) copy.edits.push_back(Edit{int64_t(m->info.selection_time), -1, FIXED_ONE});
            for (Edit e : edits) {
                int64_t d = rescale_time(e.duration, m->info.time_scale, from->info.time_scale);
                // The rate makes up for the changed length, so the same stretch of media still
                // plays. With a source of 600 and a selection of 300, an edit of 200 at rate 1.0
                // becomes one of 100 at rate 2.0.
                if (selection > 0 && source_duration > 0) {
                    int64_t stretched = static_cast<int64_t>(double(d) * selection / source_duration);
                    if (e.media_time >= 0 && stretched > 0) e.rate = static_cast<int32_t>(double(e.rate) * d / stretched);
                    d = stretched;
                }
                if (d <= 0) continue;
                e.duration = d;
                copy.edits.push_back(e);
            }
            copy.duration = edited_duration(copy);
            added.push_back(std::move(copy));
        }
        for (TrackInfo& info : added) {
            EngineTrack* t = add_track(*m, std::move(info));
            // add_track leaves the durations alone, so they are brought up to date here.
            edits_changed(*m, *t);
        }
        return fail(qt::NO_ERR);
    } catch (const std::bad_alloc&) {
        return fail(qt::MEMORY_FULL);
    }
}

qt::Fixed fix_ratio(int16_t numerator, int16_t denominator) {
    // Division by zero gives the largest value of the numerator's sign, and 0 / 0 counts as
    // positive.
    if (denominator == 0) return numerator >= 0 ? INT32_MAX : INT32_MIN;
    // The result is 16.16, cut towards zero: 1 / 2 gives 0x8000 and -1 / 3 gives -21845.
    return static_cast<qt::Fixed>((int64_t(numerator) << 16) / denominator);
}

void set_identity_matrix(qt::MatrixRecord* matrix) {
    if (!matrix) return;
    *matrix = qt::MatrixRecord{};
    matrix->matrix[0][0] = matrix->matrix[1][1] = FIXED_ONE;
    matrix->matrix[2][2] = 0x40000000;  // 1.0 in 2.30
}

}  // namespace

void fill_editing_entries(qt::Calls& calls) {
    calls.new_movie_track = new_movie_track;
    calls.new_track_media = new_track_media;
    calls.begin_media_edits = begin_media_edits;
    calls.end_media_edits = end_media_edits;
    calls.add_media_sample = add_media_sample;
    calls.insert_media_into_track = insert_media_into_track;
    calls.set_movie_selection = set_movie_selection;
    calls.add_movie_selection = add_movie_selection;
    calls.fix_ratio = fix_ratio;
    calls.set_identity_matrix = set_identity_matrix;
}

}  // namespace tolvar::engine
