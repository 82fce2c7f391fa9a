// Pathnames to native paths and back.
#include "system/pathnames.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <io.h>
#include <string>

#include "core/errors.h"
#include "core/eval.h"
#include "core/memory.h"
#include "core/strings.h"
#include "core/symbols.h"
#include "system/directory_search.h"

namespace tolvar {

namespace {

// Shared by every conversion, so a result lasts until the next one; code that needs two paths at
// once copies the first. The extra byte holds the terminator, or makes room for the length byte in
// pathname_to_os_string.
char os_path_buffer[MAX_OS_PATH + 1];

// A pathname that refers to itself (a symbol whose value holds the symbol,
// a circular list) would never end: nesting and length are bounded.
constexpr int MAX_PATHNAME_DEPTH = 64;
// Counted over the whole join, nested lists included, whereas the depth limit applies to each
// branch.
constexpr uint32_t MAX_PATHNAME_STEPS = 65536;

// Joins the components of a pathname into os_path_buffer.
class PathJoiner {
public:
    // The whole pathname is kept for the errors about limits; a component of the wrong type is
    // reported by itself.
    explicit PathJoiner(Value whole) : whole_(whole) { os_path_buffer[0] = 0; }

    // Recurses into elements but loops along the list, so a long list uses no depth. What remains
    // after the loop is nil or a last component: a plain string, a symbol or the tail of a dotted
    // pair. Nesting leaves no trace in the path: (("C:" "Docs") "a.txt") gives C:\Docs\a.txt.
    void append(Value p, int depth) {
        if (depth > MAX_PATHNAME_DEPTH) raise_error(ERR_TYPE, whole_);
        while (is_pair(p)) {
            if (++steps_ > MAX_PATHNAME_STEPS) raise_error(ERR_TYPE, whole_);
            append(car(p), depth + 1);
            p = cdr(p);
        }
        switch (tag_of(p)) {
        case T_LIST: return;  // nil
        case T_STRING: append_text(string_chars(p), string_length(p)); return;
        case T_SYMBOL: {
            Value v = symbol_value(p);
            if (v == no_value) raise_error(ERR_UNBOUND, p);
            // A symbol may stand for a string or a list but not directly for another symbol;
            // component_list does follow such chains.
            if (is_symbol(v)) raise_error(ERR_TYPE, p);
            append(v, depth + 1);
            return;
        }
        default: raise_error(ERR_TYPE, p);
        }
    }

    // The first non-empty component starts the path; every later one, and
    // an empty first one, follows a backslash.
    void append_text(const char* text, uint32_t n) {
        uint32_t slash = (length_ == 0 && n > 0) ? 0 : 1;
        // Checked before anything is written, so the buffer is not overrun and still has room for
        // the terminator.
        if (length_ + slash + n > MAX_OS_PATH) raise_error(ERR_TYPE, whole_);
        if (slash) os_path_buffer[length_++] = '\\';
        std::memcpy(os_path_buffer + length_, text, n);
        length_ += n;
        os_path_buffer[length_] = 0;
    }

    void finish() {
        if (length_ >= 2 && os_path_buffer[length_ - 1] == '\\' && os_path_buffer[length_ - 2] != ':')
            os_path_buffer[--length_] = 0;
    }

private:
    Value whole_;
    uint32_t length_ = 0;
    uint32_t steps_ = 0;
};

// Appends to a list under construction; the head stays in a local, where
// the collector's stack scan finds it.
class ListBuilder {
public:
    // Links each new cell behind the tail, which keeps the order without walking the list.
    void add(Value v) {
        Value cell = cons(v, nil);
        if (head_ == nil) head_ = cell;
        else set_cdr_raw(tail_, cell);
        tail_ = cell;
    }
    Value list() const { return head_; }

private:
    Value head_ = nil;
    Value tail_ = nil;
};

// Folds one byte of Windows-1252 to lower case, independent of the locale. Accented capitals lie
// 32 below their small letters, as 0xC4 and 0xE4 do; 0xD7 is the multiplication sign and has no
// case. The switch holds the pairs with another distance.
uint8_t fold_case(uint8_t c) {
    if (c >= 'A' && c <= 'Z') return static_cast<uint8_t>(c + 32);
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<uint8_t>(c + 32);
    switch (c) {
    case 0x8A: return 0x9A;  // S caron
    case 0x8C: return 0x9C;  // OE
    case 0x8E: return 0x9E;  // Z caron
    case 0x9F: return 0xFF;  // Y diaeresis
    default: return c;
    }
}

// Does not stop at a terminator: the caller makes sure that both texts have n bytes.
bool folded_equal(const char* a, const char* b, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        if (fold_case(static_cast<uint8_t>(a[i])) != fold_case(static_cast<uint8_t>(b[i]))) return false;
    }
    return true;
}

// A copy of a native path, which the next conversion would overwrite.
std::string os_path_of(Value pathname) { return pathname_to_os_path(pathname); }

// The flat component list of a pathname for the name, directory and volume
// questions: a list as it is, a symbol through its value, a string split
// into its components.
Value component_list(Value p) {
    // Bounds a chain of symbols that leads back to itself. A list is returned without looking
    // inside, so its elements may still be symbols or lists.
    for (int depth = 0; depth <= MAX_PATHNAME_DEPTH; ++depth) {
        switch (tag_of(p)) {
        case T_LIST: return p;
        case T_STRING: {
            // Making the components can move the string's body in the heap, so the split works on
            // a copy.
            std::string path(string_chars(p));
            return os_path_to_pathname(path.c_str());
        }
        case T_SYMBOL:
            if (symbol_value(p) == no_value) raise_error(ERR_UNBOUND, p);
            p = symbol_value(p);
            break;
        default: raise_error(ERR_TYPE, p);
        }
    }
    raise_error(ERR_TYPE, p);
}

// Builds new cells and leaves the given list untouched; an empty or one-element list gives nil.
Value list_without_last(Value list) {
    ListBuilder copy;
    for (; is_pair(list) && is_pair(cdr(list)); list = cdr(list)) copy.add(car(list));
    return copy.list();
}

Value last_element(Value list) {
    Value last = nil;
    for (; is_pair(list); list = cdr(list)) last = car(list);
    return last;
}

Value directory_listing(Value directory, const char* pattern, bool directories) {
    std::string path = os_path_of(directory);
    std::string search = path.empty() ? pattern
                         : path.back() == '\\' ? path + pattern
                                               : path + '\\' + pattern;
    if (search.size() > MAX_OS_PATH) raise_error(ERR_TYPE, directory);
    DirectorySearch find(search.c_str());
    ListBuilder names;
    while (const _finddata_t* entry = find.next()) {
        bool is_directory = (entry->attrib & _A_SUBDIR) != 0;
        if (is_directory != directories) continue;
        if (directories && (std::strcmp(entry->name, ".") == 0 || std::strcmp(entry->name, "..") == 0)) continue;
        names.add(make_string_from_c(entry->name));
    }
    return names.list();
}

}  // namespace

const char* pathname_to_os_path(Value pathname) {
    PathJoiner joiner(pathname);
    joiner.append(pathname, 0);
    joiner.finish();
    return os_path_buffer;
}

// Shifts the path up by one and puts its length in front, within the same buffer: C:\A becomes 4
// followed by its four characters. The terminator is not carried along, so the result must be read
// by its length.
uint8_t* pathname_to_os_string(Value pathname) {
    pathname_to_os_path(pathname);
    size_t n = std::strlen(os_path_buffer);
    std::memmove(os_path_buffer + 1, os_path_buffer, n);
    os_path_buffer[0] = static_cast<char>(n);
    return reinterpret_cast<uint8_t*>(os_path_buffer);
}

// C:\Docs\a.txt gives ("C:" "Docs" "a.txt"); C:a.txt has no backslash to split at, so its drive is
// cut off first. Of two leading backslashes the first is skipped and the second yields an empty
// component, from which append_text restores both. A final backslash adds no component.
Value os_path_to_pathname(const char* path) {
    size_t n = std::strlen(path);
    size_t at = 0;
    ListBuilder list;
    if (n >= 3 && path[1] == ':') {
        if (path[2] != '\\') {
            list.add(make_string_from_bytes(path, 2));
            at = 2;
        }
    } else if (n > 0 && path[0] == '\\') {
        at = 1;
    }
    while (at < n) {
        const char* slash = static_cast<const char*>(std::memchr(path + at, '\\', n - at));
        size_t end = slash ? static_cast<size_t>(slash - path) : n;
        list.add(make_string_from_bytes(path + at, static_cast<uint32_t>(end - at)));
        at = end + 1;
    }
    return list.list();
}

bool os_paths_equal(const char* a, const char* b) {
    size_t n = std::strlen(a);
    return n == std::strlen(b) && folded_equal(a, b, n);
}

// nil equals only itself and is not converted. The first path is copied because converting the
// second overwrites the buffer.
bool pathname_equal(Value a, Value b) {
    if (a == b) return true;
    if (a == nil || b == nil) return false;
    std::string first = os_path_of(a);
    return os_paths_equal(first.c_str(), pathname_to_os_path(b));
}

// Gives a list of three: drive, list of directories, file name. C:\Docs\Old\a.txt becomes ("C:"
// ("Docs" "Old") "a.txt"). A missing drive or name is an empty string, missing directories are
// nil.
Value make_pathname(Value pathname) {
    char drive[_MAX_DRIVE], dir[_MAX_DIR], name[_MAX_FNAME], ext[_MAX_EXT];
    _splitpath(pathname_to_os_path(pathname), drive, dir, name, ext);
    std::string file_name = std::string(name) + ext;
    ListBuilder components;
    for (const char* p = dir; *p;) {
        while (*p == '\\') ++p;
        const char* start = p;
        while (*p && *p != '\\') ++p;
        if (p > start) components.add(make_string_from_bytes(start, static_cast<uint32_t>(p - start)));
    }
    Value directories = components.list();
    ListBuilder result;
    result.add(make_string_from_c(drive));
    result.add(directories);
    result.add(make_string_from_c(file_name.c_str()));
    return result.list();
}

// A list whose single element is not a string is opened first, so (("C:" "a.txt")) answers
// "a.txt". The last element of a longer list is returned as it stands, even when it is a symbol or
// a list.
Value pathname_name(Value pathname) {
    Value list = component_list(pathname);
    for (int depth = 0; depth <= MAX_PATHNAME_DEPTH; ++depth) {
        if (!is_pair(list) || is_pair(cdr(list))) return last_element(list);
        Value only = car(list);
        if (is_string(only)) return only;
        list = component_list(only);
    }
    raise_error(ERR_TYPE, pathname);
}

// Unwraps as pathname_name does, so that the two split the same list; a lone name such as "a.txt"
// has no directory and gives nil.
Value pathname_directory(Value pathname) {
    Value list = component_list(pathname);
    for (int depth = 0; depth <= MAX_PATHNAME_DEPTH; ++depth) {
        if (!is_pair(list) || is_pair(cdr(list)) || is_string(car(list))) return list_without_last(list);
        list = component_list(car(list));
    }
    raise_error(ERR_TYPE, pathname);
}

// Follows first elements and symbol values down to a string, which need not look like a drive:
// "Docs\a.txt" answers "Docs".
Value pathname_volume(Value pathname) {
    Value list = component_list(pathname);
    if (!is_pair(list)) raise_error(ERR_TYPE, pathname);
    Value p = car(list);
    for (int depth = 0; depth <= MAX_PATHNAME_DEPTH; ++depth) {
        if (is_string(p)) return p;
        if (is_pair(p)) p = car(p);
        else if (is_symbol(p)) p = symbol_value(p);
        else break;
    }
    raise_error(ERR_TYPE, pathname);
}

// Compares text without regard to case and does not consult the disk; a directory includes itself.
bool pathname_inclusion(Value directory, Value pathname) {
    std::string dir = os_path_of(directory);
    const char* path = pathname_to_os_path(pathname);
    size_t n = dir.size();
    size_t length = std::strlen(path);
    if (length < n) return false;
    // A directory that ends in a backslash (a root) holds whatever follows.
    bool root = n > 0 && dir[n - 1] == '\\';
    // The match must end at a component boundary: C:\Doc does not include C:\Docs\a.txt, whose
    // next character is an s.
    if (length > n && path[n] != '\\' && !root) return false;
    return folded_equal(dir.c_str(), path, n);
}

// A pattern that is empty or no string means *.*, which on Windows also matches names without a
// dot.
Value dir_files(Value directory, Value pattern) {
    std::string chosen = is_string(pattern) && string_length(pattern) > 0 ? string_chars(pattern) : "*.*";
    return directory_listing(directory, chosen.c_str(), false);
}

Value dir_subdirs(Value directory) { return directory_listing(directory, "*.*", true); }

Value find_preference_folder() {
    char path[512];
    UINT n = GetWindowsDirectoryA(path, sizeof path);
    if (n == 0 || n >= sizeof path) raise_error(ERR_TYPE, nil);
    return os_path_to_pathname(path);
}

void define_directory_globals() {
    char path[257];
    DWORD n = GetModuleFileNameA(nullptr, path, 256);
    // A path that fills the 256 bytes is cut off and may lack its terminator, so one is set here;
    // the array has one byte more for it.
    path[n < 256 ? n : 256] = 0;
    _strupr(path);
    char* slash = std::strrchr(path, '\\');
    if (slash) slash[1] = 0;
    // define_global answers the symbol, so the two lists below begin with tolvar-dir itself, not
    // its value. Each conversion looks the value up again, and a later change of tolvar-dir
    // carries over to appl-dir and system-dir.
    Value tolvar_dir = define_global("tolvar-dir", os_path_to_pathname(path));
    Value appl = make_string_from_c("Appl");
    define_global("appl-dir", cons(tolvar_dir, cons(appl, nil)));
    Value system = make_string_from_c("System");
    define_global("system-dir", cons(tolvar_dir, cons(system, nil)));
}

}  // namespace tolvar
