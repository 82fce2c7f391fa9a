/*
 * Builds four folding tables at compile time and compares zero-terminated texts through them. Each
 * table grows out of the identity, so a code that no range names stays itself; the sort-key table
 * is built on the accent-free one. compare_strings_mode picks a table and leaves the byte loop to
 * equal_through, while compare_strings_order goes by sort keys and uses raw codes only to break a
 * tie.
 */
#include "library/characters.h"

namespace tolvar {

static constexpr CharacterTable identity() {
    CharacterTable t{};
    for (int i = 0; i < 256; ++i) t[i] = static_cast<uint8_t>(i);
    return t;
}

static constexpr void map_range(CharacterTable& t, int first, int last, int to) {
    for (int i = first; i <= last; ++i) t[i] = static_cast<uint8_t>(to);
}

static constexpr void shift_range(CharacterTable& t, int first, int last, int delta) {
    for (int i = first; i <= last; ++i) t[i] = static_cast<uint8_t>(i + delta);
}

// Entries not listed map a code to itself (0xC6, 0xD0, 0xD1, 0xD8, 0xDD-0xDF,
// 0xE6, 0xF0, 0xF1, 0xF8, 0xFD-0xFF keep their accents).
static constexpr CharacterTable make_no_accent() {
    CharacterTable t = identity();
    map_range(t, 0xC0, 0xC5, 'A');
    map_range(t, 0xC7, 0xC7, 'C');
    map_range(t, 0xC8, 0xCB, 'E');
    map_range(t, 0xCC, 0xCF, 'I');
    map_range(t, 0xD2, 0xD6, 'O');
    map_range(t, 0xD9, 0xDC, 'U');
    map_range(t, 0xE0, 0xE5, 'a');
    map_range(t, 0xE7, 0xE7, 'c');
    map_range(t, 0xE8, 0xEB, 'e');
    map_range(t, 0xEC, 0xEF, 'i');
    map_range(t, 0xF2, 0xF6, 'o');
    map_range(t, 0xF9, 0xFC, 'u');
    return t;
}

// Accents go first, so 0xE9 becomes 'e' and then 'E'. Only a-z are raised, so 0xE6 and 0xC6 keep
// different keys.
static constexpr CharacterTable make_sort_key() {
    CharacterTable t = make_no_accent();
    for (uint8_t& c : t) {
        if (c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 'a' + 'A');
    }
    return t;
}

// 0xF0, 0xF7 and 0xFD-0xFF stay themselves, as do 0xD0, 0xD7 and 0xDD-0xDF in make_lower; keep the
// two functions mirrored.
static constexpr CharacterTable make_upper() {
    CharacterTable t = identity();
    shift_range(t, 'a', 'z', 'A' - 'a');
    shift_range(t, 0xE0, 0xEF, -0x20);
    shift_range(t, 0xF1, 0xF6, -0x20);
    shift_range(t, 0xF8, 0xFC, -0x20);
    return t;
}

static constexpr CharacterTable make_lower() {
    CharacterTable t = identity();
    shift_range(t, 'A', 'Z', 'a' - 'A');
    shift_range(t, 0xC0, 0xCF, 0x20);
    shift_range(t, 0xD1, 0xD6, 0x20);
    shift_range(t, 0xD8, 0xDC, 0x20);
    return t;
}

// constexpr alone would give these internal linkage; the extern declarations in characters.h make
// them visible to other units.
constexpr CharacterTable no_accent_table = make_no_accent();
constexpr CharacterTable sort_key_table = make_sort_key();
constexpr CharacterTable upper_case_table = make_upper();
constexpr CharacterTable lower_case_table = make_lower();

bool is_alphanumeric(uint8_t c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
           (c >= 0xC0 && c != 0xD7 && c != 0xF7);
}

// A null table compares raw bytes. No table maps a nonzero code to 0, so a text that ends early
// differs there and neither pointer runs past its end.
static bool equal_through(const uint8_t* a, const uint8_t* b, const CharacterTable* table) {
    for (;; ++a, ++b) {
        uint8_t x = table ? (*table)[*a] : *a, y = table ? (*table)[*b] : *b;
        if (x != y) return false;
        if (*a == 0) return *b == 0;
    }
}

bool compare_strings_mode(const char* a, const char* b, bool match_case, bool match_accents) {
    const CharacterTable* table = match_case ? (match_accents ? nullptr : &no_accent_table)
                                             : (match_accents ? &upper_case_table : &sort_key_table);
    return equal_through(reinterpret_cast<const uint8_t*>(a), reinterpret_cast<const uint8_t*>(b), table);
}

int compare_strings_order(const char* a_text, const char* b_text) {
    const uint8_t* a = reinterpret_cast<const uint8_t*>(a_text);
    const uint8_t* b = reinterpret_cast<const uint8_t*>(b_text);
    while (*a != 0 && *a == *b) ++a, ++b;
    if (*a == 0) return *b == 0 ? 0 : -1;
    if (*b == 0) return 1;
    // Kept for a tie only: "a" against "B" gives 1 here, but the keys 'A' and 'B' answer -1.
    int raw = *a < *b ? -1 : 1;
    for (;; ++a, ++b) {
        // Length outranks the raw difference: "ab" comes before "ABc" although raw is 1.
        if (*a == 0) return *b != 0 ? -1 : raw;
        if (*b == 0) return 1;
        uint8_t ka = sort_key_table[*a], kb = sort_key_table[*b];
        if (ka != kb) return ka > kb ? 1 : -1;
    }
}

}  // namespace tolvar
