// Fonts: the language's font spec (face size style), the native
// FontRecord a window keeps, the face table of Macintosh font numbers, and
// the Windows font a record becomes in a port.
//
// A Windows font is made once for a record and kept for the next select of
// the same record (kept_fonts below); past that many at once in use, a
// select makes a font of its own that its restore deletes. A port's
// current font (GraphicObject::font) is null outside any select/restore
// pair; inside one it is the font of the innermost select, in use until
// its restore. Pairs nest last in, first out, on the same port object.
#pragma once

#include <windows.h>

#include <cstdint>

#include "core/value.h"
#include "graphics/current_port.h"

namespace tolvar {

class GraphicObject;

// Style bits; others are carried along without effect on the font.
constexpr int16_t STYLE_BOLD = 1;
constexpr int16_t STYLE_ITALIC = 2;
constexpr int16_t STYLE_UNDERLINE = 4;
constexpr int16_t STYLE_STRIKE_OUT = 128;

constexpr int MAX_FACE_LENGTH = 31;  // the longest face a LOGFONT takes

// A font by face name, size and style bits.
struct FontRecord {
    int16_t style;
    int16_t size;         // character height in pixels
    uint8_t face_length;
    char face[32];        // at most 31 characters, zero-terminated
};

// The face of a font spec's first element: a string (cut to 31
// characters; an empty one is kept), an integer (its low 16 bits through
// the face table), a symbol (its name); anything else is font number 1.
// Size and style are the low 16 bits of the second and third elements. A
// spec too short reads as nil where it falls short.
FontRecord font_record_from_spec(Value spec);
// A new spec whose face is always a string.
Value font_record_to_spec(const FontRecord& record);

// The face of the face table's entry for a Macintosh font number: 25
// entries, numbers outside 0..24 take entry 1.
const char* face_for_number(int16_t number);
void face_for_font_number(FontRecord& record, int16_t number);
void set_font_record_face(FontRecord& record, const char* face);
inline void set_font_record_size(FontRecord& record, int16_t size) { record.size = size; }
// word := (word and not mask) or bits.
inline void set_style_bits(int16_t& word, int16_t bits, int16_t mask) {
    word = static_cast<int16_t>((word & ~mask) | bits);
}

// Height minus the size (the character height without internal leading),
// weight, italic, underline and strike-out from the style, the default
// character set, every precision and the pitch at their defaults.
LOGFONTA logfont_from_font_record(const FontRecord& record);

// The fonts kept for the records: never more than this many, and one in
// use (selected by a port and not restored) or held by the current port's
// DC is never replaced.
constexpr int KEPT_FONTS = 16;

// Makes the Windows font of the record the port's current font and selects
// it into the DC, unless the DC holds it already; answers the font it
// replaces as the port's, for the matching restore.
HFONT select_port_font(GraphicObject* port, HDC dc, const FontRecord& record);
// Selects the previous font into the DC (the stock system font for none)
// unless the DC holds it already, gives up the port's current font
// (deleted when it was not kept) and makes the previous one current. With
// no DC (a port given back while unwinding) only the font changes.
void restore_port_font(GraphicObject* port, HDC dc, HFONT previous);
// Deletes the kept fonts (the exit, when no DC holds them any more).
void delete_kept_fonts();

// A select and its restore on the current port's DC for the life of a
// scope: the restore takes the DC the port has then, so it is sound on
// every exit. A lazy one (a walk's paint, current_port.h) leaves the font
// in the DC for the walk's next port.
class PortFont {
public:
    PortFont(GraphicObject* port, const FontRecord& record, HandOver how = HandOver::exact);
    ~PortFont();
    PortFont(const PortFont&) = delete;
    PortFont& operator=(const PortFont&) = delete;

private:
    GraphicObject* port_;
    HFONT previous_;
    HandOver how_;
};

// The metrics of the font selected in the DC (tmHeight, tmAscent), cut to
// 16 bits; 0 without a DC.
int16_t line_height_in_dc(HDC dc);
int16_t text_ascent_in_dc(HDC dc);
// The same on the current port's DC.
int16_t port_line_height();
int16_t port_text_ascent();

}  // namespace tolvar
