#include "ui/movie/engine/engine_movies.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <new>
#include <string>

#include "ui/movie/engine/engine_graphics.h"
#include "ui/movie/engine/engine_time.h"
#include "ui/movie/engine/engine_video.h"

namespace tolvar::engine {

namespace {

// The movie files open, by reference number.
std::map<int16_t, std::unique_ptr<FileSource>>& open_files() {
    static std::map<int16_t, std::unique_ptr<FileSource>> files;
    return files;
}
std::map<int16_t, std::string>& open_paths() {
    static std::map<int16_t, std::string> paths;
    return paths;
}

constexpr int32_t EMPTY_MOVIE_SCALE = 600;

// The entries answer memory failures as QuickTime does: a result code.
template <typename R, typename F>
R guarded(R failure, F body) {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        last_movies_error = qt::MEMORY_FULL;
        return failure;
    }
}

EngineMovie* movie_of(qt::Movie reference) {
    EngineMovie* m = find<EngineMovie>(reference, Kind::movie);
    last_movies_error = m ? qt::NO_ERR : qt::PARAMETER_ERROR;
    return m;
}

std::string path_of(const uint8_t* counted) { return std::string(reinterpret_cast<const char*>(counted + 1), counted[0]); }

// The box of the tracks that have one, at the origin.
qt::QdRect natural_box(const MovieInfo& info) {
    int32_t width = 0, height = 0;
    for (const TrackInfo& t : info.tracks) {
        width = std::max(width, t.width);
        height = std::max(height, t.height);
    }
    return qt::QdRect{0, 0, static_cast<int16_t>(std::min(height, 32767)), static_cast<int16_t>(std::min(width, 32767))};
}

// A movie of the information, with its tracks, drawing into the current
// port; registered once whole.
EngineMovie* new_engine_movie(MovieInfo&& info, std::unique_ptr<ByteSource> source) {
    auto m = std::make_unique<EngineMovie>();
    m->info = std::move(info);
    m->source = std::move(source);
    m->box = natural_box(m->info);
    m->port = port_in_use;
    for (size_t i = 0; i < m->info.tracks.size(); ++i) m->tracks.push_back(std::make_unique<EngineTrack>(m.get(), i));
    register_object(m.get(), true);
    register_object(&m->time_base, false);
    for (auto& t : m->tracks) {
        register_object(t.get(), false);
        register_object(&t->media, false);
    }
    return m.release();
}

void free_movie(EngineMovie* m) {
    for (Object* o : objects_of(Kind::controller)) {
        auto* c = static_cast<EngineController*>(o);
        if (c->movie == m) c->movie = nullptr;
    }
    for (auto& t : m->tracks) {
        unregister_object(&t->media, false);
        unregister_object(t.get(), false);
    }
    unregister_object(&m->time_base, false);
    unregister_object(m, true);
    delete m;
}

// 0x0F/0x00E2: the whole path in the name; the file need not exist.
qt::OSErr fs_make_fs_spec(int16_t volume, int32_t directory, const uint8_t* name, qt::FSSpec* spec) {
    if (!name || !spec) return qt::PARAMETER_ERROR;
    spec->volume = volume;
    spec->directory = directory;
    std::memcpy(spec->name, name, size_t(name[0]) + 1);
    return GetFileAttributesA(path_of(name).c_str()) == INVALID_FILE_ATTRIBUTES ? qt::FILE_NOT_FOUND : qt::NO_ERR;
}

qt::OSErr open_movie_file(const qt::FSSpec* spec, int16_t* file, int8_t) {
    if (!spec || !file) return qt::PARAMETER_ERROR;
    return guarded<qt::OSErr>(qt::MEMORY_FULL, [&]() -> qt::OSErr {
        std::string path = path_of(spec->name);
        std::unique_ptr<FileSource> source = FileSource::open(path.c_str());
        if (!source) return qt::FILE_NOT_FOUND;
        int16_t number = 1;
        while (open_files().count(number)) ++number;
        open_paths()[number] = path;
        open_files()[number] = std::move(source);
        count_live(1);
        *file = number;
        return qt::NO_ERR;
    });
}

qt::OSErr close_movie_file(int16_t file) {
    if (!open_files().count(file)) return qt::PARAMETER_ERROR;
    open_files().erase(file);
    open_paths().erase(file);
    count_live(-1);
    return qt::NO_ERR;
}

qt::OSErr new_movie_from_file(qt::Movie* movie, int16_t file, int16_t* resource_id, uint8_t*, int16_t,
                              qt::QtBoolean* changed) {
    if (!movie) return qt::PARAMETER_ERROR;
    *movie = nullptr;
    auto opened = open_files().find(file);
    if (opened == open_files().end()) return last_movies_error = qt::PARAMETER_ERROR;
    return last_movies_error = guarded<qt::OSErr>(qt::MEMORY_FULL, [&]() -> qt::OSErr {
        MovieInfo info;
        qt::OSErr read = read_movie(*opened->second, info);
        if (read != qt::NO_ERR) return read;
        // The movie reads its samples through a file of its own.
        std::unique_ptr<FileSource> source = FileSource::open(open_paths()[file].c_str());
        if (!source) return qt::FILE_NOT_FOUND;
        EngineMovie* m = new_engine_movie(std::move(info), std::move(source));
        if (resource_id) *resource_id = -1;  // the movie of the data fork
        if (changed) *changed = 0;
        *movie = reference_of<qt::Movie>(m);
        return qt::NO_ERR;
    });
}

qt::Movie new_movie(int32_t) {
    return guarded<qt::Movie>(nullptr, [&] {
        MovieInfo info;
        info.time_scale = EMPTY_MOVIE_SCALE;
        EngineMovie* m = new_engine_movie(std::move(info), nullptr);
        last_movies_error = qt::NO_ERR;
        return reference_of<qt::Movie>(m);
    });
}

void dispose_movie(qt::Movie reference) {
    if (EngineMovie* m = movie_of(reference)) free_movie(m);
}

qt::OSErr enter_movies() { return last_movies_error = qt::NO_ERR; }
void exit_movies() {}
qt::OSErr get_movies_error() { return last_movies_error; }

qt::OSErr preroll_movie(qt::Movie reference, qt::TimeValue, qt::Fixed) {
    return movie_of(reference) ? qt::NO_ERR : qt::PARAMETER_ERROR;
}

void set_movie_active(qt::Movie reference, qt::QtBoolean active) {
    if (EngineMovie* m = movie_of(reference)) m->active = active != 0;
}

qt::TimeBase get_movie_time_base(qt::Movie reference) {
    EngineMovie* m = movie_of(reference);
    return m ? reference_of<qt::TimeBase>(&m->time_base) : nullptr;
}

qt::PicHandle get_movie_pict(qt::Movie reference, qt::TimeValue time) {
    EngineMovie* m = movie_of(reference);
    if (!m) return nullptr;
    return guarded<qt::PicHandle>(nullptr, [&]() -> qt::PicHandle {
        const Frame* frame = picture_frame(*m, std::clamp<int64_t>(time, 0, m->info.duration));
        EnginePicture* picture = frame ? make_frame_picture(*frame) : nullptr;
        if (!picture) return nullptr;
        register_object(picture, true);
        return reference_of<qt::PicHandle>(picture);
    });
}

qt::OSErr update_movie(qt::Movie reference) { return movie_of(reference) ? qt::NO_ERR : qt::PARAMETER_ERROR; }

qt::TimeScale get_movie_time_scale(qt::Movie reference) {
    EngineMovie* m = movie_of(reference);
    return m ? static_cast<qt::TimeScale>(m->info.time_scale) : 0;
}

qt::TimeValue get_movie_duration(qt::Movie reference) {
    EngineMovie* m = movie_of(reference);
    return m ? time_value(m->info.duration) : 0;
}

qt::TimeValue get_movie_time(qt::Movie reference, qt::TimeRecord* now) {
    EngineMovie* m = movie_of(reference);
    if (!m) return 0;
    int64_t time = movie_time_now(*m);
    if (now) {
        now->value_lo = static_cast<uint32_t>(time);
        now->value_hi = static_cast<int32_t>(time >> 32);
        now->scale = static_cast<qt::TimeScale>(m->info.time_scale);
        now->base = reference_of<qt::TimeBase>(&m->time_base);
    }
    return time_value(time);
}

qt::Fixed get_movie_preferred_rate(qt::Movie reference) {
    EngineMovie* m = movie_of(reference);
    return m ? m->info.preferred_rate : 0;
}

void get_movie_box(qt::Movie reference, qt::QdRect* box) {
    EngineMovie* m = movie_of(reference);
    if (m && box) *box = m->box;
}

int32_t get_movie_track_count(qt::Movie reference) {
    EngineMovie* m = movie_of(reference);
    return m ? static_cast<int32_t>(m->tracks.size()) : 0;
}

qt::Track get_movie_ind_track(qt::Movie reference, int32_t index) {
    EngineMovie* m = movie_of(reference);
    if (!m) return nullptr;
    if (index < 1 || static_cast<size_t>(index) > m->tracks.size()) {
        last_movies_error = qt::INVALID_TRACK;
        return nullptr;
    }
    return reference_of<qt::Track>(m->tracks[size_t(index) - 1].get());
}

EngineTrack* track_of(qt::Track reference) {
    EngineTrack* t = find<EngineTrack>(reference, Kind::track);
    last_movies_error = t ? qt::NO_ERR : qt::INVALID_TRACK;
    return t;
}

qt::QtBoolean get_track_enabled(qt::Track reference) {
    EngineTrack* t = track_of(reference);
    return t && t->movie->info.tracks[t->index].enabled ? 1 : 0;
}

void set_track_enabled(qt::Track reference, qt::QtBoolean enabled) {
    if (EngineTrack* t = track_of(reference)) {
        t->movie->info.tracks[t->index].enabled = enabled != 0;
        t->video.decoded = -1;
    }
}

qt::Media get_track_media(qt::Track reference) {
    EngineTrack* t = track_of(reference);
    return t ? reference_of<qt::Media>(&t->media) : nullptr;
}

void get_media_handler_description(qt::Media reference, qt::OSType* media_type, uint8_t* creator_name,
                                   qt::OSType* manufacturer) {
    EngineMedia* media = find<EngineMedia>(reference, Kind::media);
    last_movies_error = media ? qt::NO_ERR : qt::PARAMETER_ERROR;
    if (media_type) *media_type = media ? media->track->movie->info.tracks[media->track->index].media_type : 0;
    if (creator_name) creator_name[0] = 0;
    if (manufacturer) *manufacturer = 0;
}

}  // namespace

void fill_movie_entries(qt::Calls& calls) {
    calls.fs_make_fs_spec = fs_make_fs_spec;
    calls.open_movie_file = open_movie_file;
    calls.close_movie_file = close_movie_file;
    calls.new_movie_from_file = new_movie_from_file;
    calls.new_movie = new_movie;
    calls.dispose_movie = dispose_movie;
    calls.enter_movies = enter_movies;
    calls.exit_movies = exit_movies;
    calls.get_movies_error = get_movies_error;
    calls.preroll_movie = preroll_movie;
    calls.set_movie_active = set_movie_active;
    calls.get_movie_time_base = get_movie_time_base;
    calls.get_movie_pict = get_movie_pict;
    calls.update_movie = update_movie;
    calls.get_movie_time_scale = get_movie_time_scale;
    calls.get_movie_duration = get_movie_duration;
    calls.get_movie_time = get_movie_time;
    calls.get_movie_preferred_rate = get_movie_preferred_rate;
    calls.get_movie_box = get_movie_box;
    calls.get_movie_track_count = get_movie_track_count;
    calls.get_movie_ind_track = get_movie_ind_track;
    calls.get_track_enabled = get_track_enabled;
    calls.set_track_enabled = set_track_enabled;
    calls.get_track_media = get_track_media;
    calls.get_media_handler_description = get_media_handler_description;
}

void close_movies() {
    for (Object* o : objects_of(Kind::movie)) free_movie(static_cast<EngineMovie*>(o));
    count_live(-static_cast<int32_t>(open_files().size()));
    open_files().clear();
    open_paths().clear();
}

}  // namespace tolvar::engine
