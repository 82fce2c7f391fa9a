#include "ui/movie/movie_files.h"

#include "core/current_object.h"
#include "core/errors.h"
#include "core/registration.h"
#include "core/strings.h"
#include "system/pathnames.h"
#include "ui/movie/movie_object.h"
#include "ui/movie/movie_references.h"
#include "ui/movie/quicktime.h"

namespace tolvar {

namespace {

constexpr qt::ScriptCode SYSTEM_SCRIPT = -2;

MovieObject* self_movie() { return movie_object_of(self); }

// The file a pathname names, as QuickTime names files (the file need not
// exist).
qt::FSSpec file_spec(Value pathname) {
    qt::FSSpec spec{};
    quicktime.fs_make_fs_spec(0, 0, pathname_to_os_string(pathname), &spec);
    return spec;
}

void check_last_error() { check_qt_error(quicktime.get_movies_error()); }

// The indexed track of self's movie (QuickTime's index, from 1), or none.
qt::Track indexed_track(MovieObject* m, Value index) {
    int32_t n = value_to_long(index);
    return m->movie ? quicktime.get_movie_ind_track(m->movie, n) : nullptr;
}

}  // namespace

uint32_t four_character_argument(Value string) { return swap32(ostype_argument(string)); }

const uint8_t* name_argument(Value string) {
    if (!is_string(string)) raise_error(ERR_TYPE, string);
    return string_to_pascal(string);
}

Value m_create_movie_file(Value pathname, Value creator, Value flags) {
    MovieObject* m = self_movie();
    qt::OSType code = four_character_argument(creator);
    int32_t creation = value_to_long(flags);
    qt::FSSpec spec = file_spec(pathname);
    m->dispose_movie(true);
    quicktime.mac_set_port(m->movie_port);
    int16_t file = 0;
    qt::OSErr e = quicktime.create_movie_file(&spec, code, SYSTEM_SCRIPT, creation, &file, &m->movie);
    check_qt_error(e);
    return make_fixnum(file);
}

Value m_close_movie_file(Value file) {
    self_movie();
    quicktime.close_movie_file(low16(file));
    return no_value;
}

Value m_add_movie_resource(Value file, Value resource_id, Value name) {
    MovieObject* m = self_movie();
    int16_t id = low16(resource_id);
    check_qt_error(quicktime.add_movie_resource(m->movie, low16(file), &id, name_argument(name)));
    return no_value;
}

Value m_flatten_movie(Value flatten_flags, Value pathname, Value creator, Value flags, Value resource_id, Value name) {
    MovieObject* m = self_movie();
    int32_t flattening = value_to_long(flatten_flags);
    qt::OSType code = four_character_argument(creator);
    int32_t creation = value_to_long(flags);
    int16_t id = low16(resource_id);
    qt::FSSpec spec = file_spec(pathname);
    const uint8_t* counted = name_argument(name);
    quicktime.flatten_movie(m->movie, flattening, &spec, code, SYSTEM_SCRIPT, creation, &id, counted);
    check_last_error();
    return no_value;
}

Value m_new_movie_track(Value width, Value height, Value volume) {
    MovieObject* m = self_movie();
    qt::Fixed w = quicktime.fix_ratio(low16(width), 1);
    qt::Fixed h = quicktime.fix_ratio(low16(height), 1);
    qt::Track track = quicktime.new_movie_track(m->movie, w, h, low16(volume));
    check_last_error();
    return hand_out_reference(track, ReferenceKind::track, m->movie);
}

Value m_new_track_media(Value track, Value media_type, Value scale) {
    self_movie();
    qt::Track t = live_track(track);
    qt::OSType type = four_character_argument(media_type);
    int32_t time_scale = value_to_long(scale);
    qt::Media media = quicktime.new_track_media(t, type, time_scale, nullptr, 0);
    check_last_error();
    return hand_out_reference(media, ReferenceKind::media, reference_movie(t));
}

Value m_begin_media_edits(Value media) {
    self_movie();
    check_qt_error(quicktime.begin_media_edits(live_media(media)));
    return no_value;
}

Value m_end_media_edits(Value media) {
    self_movie();
    check_qt_error(quicktime.end_media_edits(live_media(media)));
    return no_value;
}

Value m_insert_media_into_track(Value track, Value track_start, Value media_time, Value media_duration, Value rate) {
    self_movie();
    qt::Track t = live_track(track);
    int32_t start = value_to_long(track_start), time = value_to_long(media_time);
    int32_t duration = value_to_long(media_duration), speed = value_to_long(rate);
    check_qt_error(quicktime.insert_media_into_track(t, start, time, duration, speed));
    return no_value;
}

Value m_set_movie_selection(Value start, Value duration) {
    MovieObject* m = self_movie();
    int32_t time = value_to_long(start), length = value_to_long(duration);
    quicktime.set_movie_selection(m->movie, time, length);
    check_last_error();
    return no_value;
}

Value m_add_movie_selection(Value other) {
    MovieObject* m = self_movie();
    MovieObject* source = movie_object_of(other);
    quicktime.add_movie_selection(m->movie, source->movie);
    check_last_error();
    return no_value;
}

Value m_get_nb_track() {
    MovieObject* m = self_movie();
    return long_to_value(m->movie ? quicktime.get_movie_track_count(m->movie) : 0);
}

Value m_track_enabled_p(Value index) {
    qt::Track track = indexed_track(self_movie(), index);
    return truth(track && quicktime.get_track_enabled(track));
}

Value m_set_track_enabled(Value index, Value flag) {
    if (qt::Track track = indexed_track(self_movie(), index)) quicktime.set_track_enabled(track, is_true_value(flag));
    return no_value;
}

// The media type of the track's media handler; "" for a missing track.
Value m_get_track_type(Value index) {
    qt::Track track = indexed_track(self_movie(), index);
    if (!track) return make_string_from_c("");
    qt::OSType type = 0;
    quicktime.get_media_handler_description(quicktime.get_track_media(track), &type, nullptr, nullptr);
    return ostype_to_value(swap32(type));
}

}  // namespace tolvar
