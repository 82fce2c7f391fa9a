// The three character-set tables and translate_bytes. A table maps a
// source byte to its target byte; 0 means the byte has no equivalent.
// In all three, 0x20-0x7E map to themselves and 0x7F and the control codes
// to 0, except 9, 10 and 13 (and 3 in the first two), which are kept.
#pragma once

#include <cstdint>

namespace tolvar {

// Macintosh Roman to Windows-1252 by the published mapping, with 0xDB (the
// currency sign of the older mapping) to 0xA4 and 0xD0 (the en dash) to
// 0xAD; the Macintosh characters Windows lacks map to 0.
extern const uint8_t mac_to_windows_table[256];
// The inverse: the euro (0x80) and the en dash (0x96) map to 0, 0xA4 to
// 0xDB and 0xAD to 0xD0.
extern const uint8_t windows_to_mac_table[256];
// ISO 8859-1 to Macintosh Roman: windows_to_mac_table without 0x03,
// 0x80-0x9F and twenty Latin-1 characters, with 0xBA to 0xA1.
extern const uint8_t iso_to_mac_table[256];

// Replaces each of count bytes by its table entry, in place. A byte the
// table maps to 0 is left as it is; the first such byte is answered, or -1
// when there was none. With escapes, a control byte (below 32) that the
// table maps to 0 starts an escape sequence of the reader's syntax, passed
// over unchanged and not reported: 2 bytes long for the reader classes 10
// and 12, 3 for 11, 13 and 14, else 1 (never past count).
int32_t translate_bytes(uint8_t* bytes, uint32_t count, bool escapes, const uint8_t table[256]);

}  // namespace tolvar
