// Characters are Latin-1 (Windows ANSI) codes 0..255 held in integers. The
// four tables fold accents and case; texts are zero-terminated.
#pragma once

#include <array>
#include <cstdint>

namespace tolvar {

using CharacterTable = std::array<uint8_t, 256>;

extern const CharacterTable no_accent_table;
extern const CharacterTable sort_key_table;  // no accent, then upper case for a-z
extern const CharacterTable upper_case_table;
extern const CharacterTable lower_case_table;

inline uint8_t upper_char(uint8_t c) { return upper_case_table[c]; }
inline uint8_t lower_char(uint8_t c) { return lower_case_table[c]; }
// Digits, ASCII letters and the Latin-1 letters (0xC0-0xFF but for 0xD7
// and 0xF7).
bool is_alphanumeric(uint8_t c);

// Equality under a folding: both flags, the bytes as they are; match_case
// only, accents folded; match_accents only, case folded; neither, both.
bool compare_strings_mode(const char* a, const char* b, bool match_case, bool match_accents);
// -1, 0 or 1: texts ordered by their sort keys, a prefix first; texts whose
// keys are all equal by the raw code of their first differing byte.
int compare_strings_order(const char* a, const char* b);

}  // namespace tolvar
