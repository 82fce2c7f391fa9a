/*
 * Carries out the engine's movie entries: opening and creating movie files, building movies,
 * answering questions about their time, box, tracks and media, and writing them out. An open file
 * is known by a number in open_files; new_movie_from_file reads that file into a MovieInfo, from
 * which new_engine_movie builds and registers the movie and its parts. Later calls look their
 * reference up through movie_of or track_of, which also set last_movies_error. Writing goes
 * through write_movie, either at the end of a kept file or into a temporary one that replaces the
 * target. close_movies frees the movies and files still held.
 */
#include "ui/movie/engine/engine_movies.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <new>
#include <string>

#include "system/file_layer.h"
#include "system/mac_errors.h"
#include "ui/movie/engine/engine_graphics.h"
#include "ui/movie/engine/movie_writer.h"
#include "ui/movie/engine/engine_time.h"
#include "ui/movie/engine/engine_video.h"

namespace tolvar::engine {

namespace {

// A movie file open: for reading (OpenMovieFile), or made for writing
// (CreateMovieFile).
struct OpenFile {
    // Kept because new_movie_from_file opens the file a second time by its path.
    std::string path;
    // An open entry uses either reading or writing, and the entries check which:
    // new_movie_from_file refuses a file without reading, add_movie_resource one without writing.
    std::unique_ptr<FileSource> reading;
    OsFile* writing = nullptr;
};

// The movie files open, by reference number.
std::map<int16_t, OpenFile>& open_files() {
    static std::map<int16_t, OpenFile> files;
    return files;
}

// The writing file is a raw pointer that OpenFile's destruction does not close, so this must run
// before an entry is erased. Erasing and the live count are left to the caller.
void close_file(OpenFile& f) {
    if (f.writing) os_file_close(f.writing);
    f.writing = nullptr;
    f.reading.reset();
}

// Units per second of a movie made without a file: a time of 300 is half a second.
constexpr int32_t EMPTY_MOVIE_SCALE = 600;

// Declared ahead because create_movie_file can also make an empty movie.
qt::Movie new_movie(int32_t);

// The lowest number not in use, from 1: with 1 and 3 open the answer is 2. 0 is not handed out,
// and create_movie_file stores it for a failure.
int16_t free_reference_number() {
    int16_t number = 1;
    while (open_files().count(number)) ++number;
    return number;
}

// The entries answer memory failures as QuickTime does: a result code.
template <typename R, typename F>
R guarded(R failure, F body) {
    // Catches bad_alloc alone; other exceptions pass through. The failure value is what the entry
    // returns, while the error is set here as well, for entries that return something other than a
    // code.
    try {
        return body();
    } catch (const std::bad_alloc&) {
        last_movies_error = qt::MEMORY_FULL;
        return failure;
    }
}

EngineMovie* movie_of(qt::Movie reference) {
    // Success clears the previous error too, so even a plain getter resets what get_movies_error
    // answers.
    EngineMovie* m = find<EngineMovie>(reference, Kind::movie);
    last_movies_error = m ? qt::NO_ERR : qt::PARAMETER_ERROR;
    return m;
}

// A counted string holds its length in the first byte and needs no ending zero: 3, 'a', 'b', 'c'
// gives "abc".
std::string path_of(const uint8_t* counted) { return std::string(reinterpret_cast<const char*>(counted + 1), counted[0]); }

}  // namespace

qt::QdRect natural_box(const MovieInfo& info) {
    int32_t width = 0, height = 0;
    // Width and height are maximised apart, over enabled and disabled tracks alike: 320x240 with
    // 160x480 gives 320 wide and 480 high. No tracks give an empty box.
    for (const TrackInfo& t : info.tracks) {
        width = std::max(width, t.width);
        height = std::max(height, t.height);
    }
    // Height comes before width in the rectangle. Both are capped at 32767, the largest its 16-bit
    // fields hold.
    return qt::QdRect{0, 0, static_cast<int16_t>(std::min(height, 32767)), static_cast<int16_t>(std::min(width, 32767))};
}

void register_track(EngineTrack& t) {
    register_object(&t, false);
    // A track with media scale 0 keeps its media unregistered, and get_track_media then answers
    // null for it.
    if (t.movie->info.tracks[t.index].media_scale != 0) register_object(&t.media, false);
}

// Takes over the info and the sample source, which is null for an empty movie. The result belongs
// to the registry's users and must end in free_movie.
EngineMovie* new_engine_movie(MovieInfo&& info, std::unique_ptr<ByteSource> file) {
    auto m = std::make_unique<EngineMovie>();
    m->info = std::move(info);
    m->source = std::make_unique<MovieSamples>(std::move(file));
    m->box = natural_box(m->info);
    m->port = port_in_use;
    // Each track keeps the movie's address and its index into info.tracks, so that list must not
    // be reordered or shortened while the movie lives.
    for (size_t i = 0; i < m->info.tracks.size(); ++i) m->tracks.push_back(std::make_unique<EngineTrack>(m.get(), i));
    // The flag is true for the movie and false for its parts; free_movie must pass the same
    // values.
    register_object(m.get(), true);
    register_object(&m->time_base, false);
    for (auto& t : m->tracks) register_track(*t);
    return m.release();
}

namespace {

void free_movie(EngineMovie* m) {
    // Controllers outlive the movie they show, so their pointer to it is cleared before it is
    // deleted.
    for (Object* o : objects_of(Kind::controller)) {
        auto* c = static_cast<EngineController*>(o);
        if (c->movie == m) c->movie = nullptr;
    }
    for (auto& t : m->tracks) {
        // Reached for a media that register_track left out as well. The parts live inside the
        // movie, so all are unregistered before the delete, or a lookup could find freed memory.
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
    // Volume and directory are stored for the caller; the file entries here use the name alone.
    spec->volume = volume;
    spec->directory = directory;
    std::memcpy(spec->name, name, size_t(name[0]) + 1);
    // The spec is already filled when this answers file not found, so it can be passed on to
    // create_movie_file.
    return GetFileAttributesA(path_of(name).c_str()) == INVALID_FILE_ATTRIBUTES ? qt::FILE_NOT_FOUND : qt::NO_ERR;
}

qt::OSErr open_movie_file(const qt::FSSpec* spec, int16_t* file, int8_t) {
    if (!spec || !file) return qt::PARAMETER_ERROR;
    return guarded<qt::OSErr>(qt::MEMORY_FULL, [&]() -> qt::OSErr {
        std::string path = path_of(spec->name);
        std::unique_ptr<FileSource> source = FileSource::open(path.c_str());
        // Opened before a number is taken, so a missing file leaves no entry behind.
        if (!source) return qt::FILE_NOT_FOUND;
        int16_t number = free_reference_number();
        OpenFile& f = open_files()[number];
        f.path = path;
        f.reading = std::move(source);
        // Counted after the steps that can throw; close_movie_file or close_movies takes it back.
        count_live(1);
        *file = number;
        return qt::NO_ERR;
    });
}

qt::OSErr close_movie_file(int16_t file) {
    auto it = open_files().find(file);
    if (it == open_files().end()) return qt::PARAMETER_ERROR;
    // Movies made from this file go on working, as each reads its samples through a source of its
    // own.
    close_file(it->second);
    open_files().erase(it);
    count_live(-1);
    return qt::NO_ERR;
}

// The top-level movie atoms of the file's first size bytes turned into
// free space: the movie written after them is the one read.
void free_movie_atoms(OsFile* file, uint64_t size) {
    // Walks the atoms by their headers and overwrites only the four type bytes of a movie atom.
    // Sizes and positions stay, so offsets into the file remain right.
    uint64_t at = 0;
    // at never passes size, because a length beyond the rest ends the walk, so the unsigned
    // subtraction cannot wrap. The count bounds the walk through a file of very many tiny atoms.
    for (int n = 0; n < 4096 && size - at >= 8; ++n) {
        uint8_t h[16];
        if (os_file_seek(file, static_cast<uint32_t>(at)) < 0 || os_file_read_block(file, h, 8) != 8) return;
        // The size is big-endian and includes the header: bytes 00 00 01 00 give 256.
        uint64_t length = uint64_t(h[0]) << 24 | uint64_t(h[1]) << 16 | uint64_t(h[2]) << 8 | h[3];
        // A size of 1 says the real size follows the type as 64 bits, which makes the header 16
        // bytes long.
        if (length == 1) {
            if (size - at < 16 || os_file_read_block(file, h + 8, 8) != 8) return;
            length = 0;
            for (int i = 8; i < 16; ++i) length = length << 8 | h[i];
        } else if (length == 0) {
            length = size - at;
        }
        // A length under 8 cannot cover its own header, and 0 from the 64-bit form would keep the
        // loop in place; the walk stops at such damage.
        if (length < 8 || length > size - at) return;
        if (std::memcmp(h + 4, "moov", 4) == 0) {
            // The type follows the 4-byte size: for an atom at 1000 it is written at 1004.
            os_file_seek(file, static_cast<uint32_t>(at + 4));
            os_file_write(file, "free", 4);
        }
        at += length;
    }
}

// The movie written at the end of a file open for writing; the movie atoms
// it held before become free space once the new one is whole.
qt::OSErr write_movie_at_end(EngineMovie& m, OsFile* file) {
    // The old length serves three times: as the place to write, as the length to return to on
    // failure, and as the limit for freeing old atoms.
    int32_t size = os_file_size(file);
    if (size < 0 || os_file_seek(file, static_cast<uint32_t>(size)) < 0) return ioErr;
    qt::OSErr e = write_movie(m.info, *m.source, file);
    if (e != qt::NO_ERR) {
        // Cuts off the half-written movie; the earlier movie atoms have not been touched yet and
        // still count.
        os_file_set_eof(file, static_cast<uint32_t>(size));
        return e;
    }
    // Given the old size, the walk ends before the movie just written and cannot free it. For a
    // new, empty file it does nothing.
    free_movie_atoms(file, static_cast<uint64_t>(size));
    return os_file_flush(file) ? qt::NO_ERR : qt::OSErr(dskFulErr);
}

// A file made new, or one kept (the flag asks to delete what is there).
OsFile* open_for_writing(const std::string& path, int32_t flags, qt::OSErr& code) {
    bool replace = flags & qt::CREATE_MOVIE_FILE_DELETE_CURRENT;
    // Cleared so that an open that fails without setting errno is not reported with the code of
    // some earlier failure.
    errno = 0;
    // Creation is asked for when the flag says to replace or nothing is there; otherwise the
    // existing contents are kept for writing at their end.
    OsFile* file = os_file_open(path.c_str(), true, replace || !os_file_exists(path.c_str()));
    code = file ? qt::OSErr(qt::NO_ERR) : qt::OSErr(create_failure_code(errno));
    return file;
}

qt::OSErr create_movie_file(const qt::FSSpec* spec, qt::OSType, qt::ScriptCode, int32_t flags, int16_t* file,
                            qt::Movie* movie) {
    // Cleared before the checks, so a caller sees a null movie and number 0 after a failure.
    if (movie) *movie = nullptr;
    if (file) *file = 0;
    if (!spec || !file) return last_movies_error = qt::PARAMETER_ERROR;
    return last_movies_error = guarded<qt::OSErr>(qt::MEMORY_FULL, [&]() -> qt::OSErr {
        std::string path = path_of(spec->name);
        int16_t number = free_reference_number();
        qt::OSErr code;
        OsFile* written = open_for_writing(path, flags, code);
        if (!written) return code;
        // Until the entry holds it nothing owns the open file, so it is closed here before the
        // exception goes on to guarded.
        try {
            OpenFile& f = open_files()[number];
            f.path = path;
            f.writing = written;
        } catch (...) {
            os_file_close(written);
            throw;
        }
        count_live(1);
        *file = number;
        if (movie && !(flags & qt::CREATE_MOVIE_FILE_DONT_CREATE_MOVIE)) *movie = new_movie(0);
        return qt::NO_ERR;
    });
}

qt::OSErr add_movie_resource(qt::Movie reference, int16_t file, int16_t* resource_id, const uint8_t*) {
    EngineMovie* m = movie_of(reference);
    if (!m) return qt::PARAMETER_ERROR;
    auto it = open_files().find(file);
    if (it == open_files().end()) return last_movies_error = qt::PARAMETER_ERROR;
    if (!it->second.writing) return last_movies_error = -61;  // wrPermErr: opened for reading
    // May be called again for the same file: each call writes at the end and frees the movie atoms
    // written before.
    last_movies_error = write_movie_at_end(*m, it->second.writing);
    // A movie in the data fork has no resource id of its own.
    if (last_movies_error == qt::NO_ERR && resource_id) *resource_id = -1;
    return last_movies_error;
}

// Written whole into a file beside the path, which then takes its place;
// with an existing file kept, written at its end.
void flatten_movie(qt::Movie reference, int32_t, const qt::FSSpec* spec, qt::OSType, qt::ScriptCode, int32_t flags,
                   int16_t* resource_id, const uint8_t*) {
    EngineMovie* m = movie_of(reference);
    if (!m) return;
    if (!spec) {
        last_movies_error = qt::PARAMETER_ERROR;
        return;
    }
    last_movies_error = guarded<qt::OSErr>(qt::MEMORY_FULL, [&]() -> qt::OSErr {
        std::string path = path_of(spec->name);
        // Without the delete flag an existing file keeps its contents, so the movie is added to it
        // instead of replacing it.
        if (!(flags & qt::CREATE_MOVIE_FILE_DELETE_CURRENT) && os_file_exists(path.c_str())) {
            qt::OSErr code;
            OsFile* file = open_for_writing(path, flags, code);
            if (!file) return code;
            code = write_movie_at_end(*m, file);
            os_file_close(file);
            return code;
        }
        // Keeps everything up to the last backslash: C:\a\b.mov gives C:\a\. With no backslash,
        // npos + 1 wraps to 0 and the folder is empty, which the next call takes as the current
        // one.
        std::string folder = path.substr(0, path.find_last_of('\\') + 1);
        char temporary[MAX_PATH];
        // The temporary file lies in the target's folder because the move below is not allowed to
        // copy and so works only within one volume.
        if (!GetTempFileNameA(folder.empty() ? "." : folder.c_str(), "tmv", 0, temporary)) {
            return create_failure_code(posix_error_from_win32(GetLastError()));
        }
        errno = 0;
        OsFile* file = os_file_open(temporary, true, true);
        if (!file) {
            // GetTempFileNameA with 0 has already created the file, so it must be removed even
            // when it could not be opened.
            DeleteFileA(temporary);
            return create_failure_code(errno);
        }
        qt::OSErr code = write_movie(m->info, *m->source, file);
        // Closed before the move, which an open handle can block.
        os_file_close(file);
        if (code == qt::NO_ERR && !MoveFileExA(temporary, path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            code = create_failure_code(posix_error_from_win32(GetLastError()));
        }
        // Covers a failed write and a failed move; until the move succeeds, the file at the path
        // has not been changed.
        if (code != qt::NO_ERR) DeleteFileA(temporary);
        return code;
    });
    if (last_movies_error == qt::NO_ERR && resource_id) *resource_id = -1;
}

qt::OSErr new_movie_from_file(qt::Movie* movie, int16_t file, int16_t* resource_id, uint8_t*, int16_t,
                              qt::QtBoolean* changed) {
    if (!movie) return qt::PARAMETER_ERROR;
    *movie = nullptr;
    auto opened = open_files().find(file);
    // A file made by create_movie_file is refused here, as it has no reading side.
    if (opened == open_files().end() || !opened->second.reading) return last_movies_error = qt::PARAMETER_ERROR;
    return last_movies_error = guarded<qt::OSErr>(qt::MEMORY_FULL, [&]() -> qt::OSErr {
        MovieInfo info;
        qt::OSErr read = read_movie(*opened->second.reading, info);
        if (read != qt::NO_ERR) return read;
        // The movie reads its samples through a file of its own.
        std::unique_ptr<FileSource> source = FileSource::open(opened->second.path.c_str());
        // The path is looked up anew, so a file renamed or deleted since it was opened can answer
        // not found here.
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
        // No source and no tracks: the movie has an empty box until something adds to its info.
        EngineMovie* m = new_engine_movie(std::move(info), nullptr);
        last_movies_error = qt::NO_ERR;
        return reference_of<qt::Movie>(m);
    });
}

void dispose_movie(qt::Movie reference) {
    // Disposing an unregistered reference frees nothing and leaves a parameter error.
    if (EngineMovie* m = movie_of(reference)) free_movie(m);
}

qt::OSErr enter_movies() { return last_movies_error = qt::NO_ERR; }
// Movies and files stay alive past this call; close_movies is what frees them.
void exit_movies() {}
qt::OSErr get_movies_error() { return last_movies_error; }

qt::OSErr preroll_movie(qt::Movie reference, qt::TimeValue, qt::Fixed) {
    // Nothing is loaded ahead; the call only checks the reference.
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
        // The time is held within the movie: with a duration of 3000, -5 becomes 0 and 9000
        // becomes 3000. Where no frame is found the picture is null.
        const Frame* frame = picture_frame(*m, std::clamp<int64_t>(time, 0, m->info.duration));
        return frame ? make_frame_picture(*frame) : nullptr;
    });
}

// Draws nothing itself; only the reference is checked.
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
        // Splits the 64-bit time in two: 0x100000005 gives high 1 and low 5. The record is left as
        // it was when the movie is unknown.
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
    // Tracks are numbered from 1: index 1 is tracks[0], and with two tracks both 0 and 3 are
    // refused, replacing the success movie_of had just set.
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
        // The flag is kept in the movie's info and not in the track, so write_movie, which is
        // given that info, receives the change too.
        t->movie->info.tracks[t->index].enabled = enabled != 0;
        t->video.decoded = -1;
    }
}

qt::Media get_track_media(qt::Track reference) {
    EngineTrack* t = track_of(reference);
    // For a known track without registered media the answer is null while the error stays clear.
    if (!t || !is_registered(&t->media)) return nullptr;
    return reference_of<qt::Media>(&t->media);
}

void get_media_handler_description(qt::Media reference, qt::OSType* media_type, uint8_t* creator_name,
                                   qt::OSType* manufacturer) {
    EngineMedia* media = find<EngineMedia>(reference, Kind::media);
    last_movies_error = media ? qt::NO_ERR : qt::PARAMETER_ERROR;
    // The outputs are filled even for an unknown media: type 0, an empty counted name and
    // manufacturer 0, so the caller does not read unset values.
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
    calls.create_movie_file = create_movie_file;
    calls.add_movie_resource = add_movie_resource;
    calls.flatten_movie = flatten_movie;
}

void close_movies() {
    for (Object* o : objects_of(Kind::movie)) free_movie(static_cast<EngineMovie*>(o));
    // Balances the count taken for each open file, with three open -3, and so must read the size
    // before the map is cleared.
    count_live(-static_cast<int32_t>(open_files().size()));
    for (auto& f : open_files()) close_file(f.second);
    open_files().clear();
}

}  // namespace tolvar::engine
