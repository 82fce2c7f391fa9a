// The obj-movie methods that make, write and edit movies: movie files
// created and closed, the movie added to one or flattened into a new one,
// tracks and their media made, media edits, media inserted into tracks,
// the selection set or another movie added to it, and the track queries.
// Each works on self's movie, or on the tracks and media it hands out
// (movie_references.h); QuickTime's codes become error 62, but for
// close-movie-file's and the queries', which nothing reports.
#pragma once

#include "core/value.h"

namespace tolvar {

Value m_create_movie_file(Value pathname, Value creator, Value flags);
Value m_close_movie_file(Value file);
Value m_add_movie_resource(Value file, Value resource_id, Value name);
Value m_flatten_movie(Value flatten_flags, Value pathname, Value creator, Value flags, Value resource_id, Value name);
Value m_new_movie_track(Value width, Value height, Value volume);
Value m_new_track_media(Value track, Value media_type, Value scale);
Value m_begin_media_edits(Value media);
Value m_end_media_edits(Value media);
Value m_insert_media_into_track(Value track, Value track_start, Value media_time, Value media_duration, Value rate);
Value m_set_movie_selection(Value start, Value duration);
Value m_add_movie_selection(Value other);
Value m_get_nb_track();
Value m_track_enabled_p(Value index);
Value m_set_track_enabled(Value index, Value flag);
Value m_get_track_type(Value index);

// A four-character code argument: a string's first four characters, the
// first in the high byte; error 2 for any other value.
uint32_t four_character_argument(Value string);
// A name argument as a counted string (at most 255 characters): error 2
// for a value that is no string.
const uint8_t* name_argument(Value string);
// What QuickTime takes as 16 bits: the low 16 bits of the argument's
// payload, unchecked.
inline int16_t low16(Value v) { return static_cast<int16_t>(v & 0xFFFF); }

}  // namespace tolvar
