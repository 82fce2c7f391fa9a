#include "graphics/fonts.h"

#include <cstddef>
#include <cstring>

#include "core/memory.h"
#include "core/rooted_value.h"
#include "core/strings.h"
#include "core/symbols.h"
#include "graphics/current_port.h"
#include "graphics/geometry.h"
#include "graphics/graphic_object.h"
#include "library/lists.h"

namespace tolvar {

// The Windows faces of the Macintosh font numbers.
static const char* const face_table[25] = {
    "MS Sans Serif", "MS Sans Serif", "MS Sans Serif", "MS Sans Serif", "Courier New",     // 0-4
    "System",        "Roman",         "System",        "System",        "Times New Roman",  // 5-9
    "System",        "Wingdings",     "System",        "System",        "System",           // 10-14
    "System",        "Arial",         "System",        "System",        "System",           // 15-19
    "Times New Roman", "Arial",       "Courier New",   "Wingdings",     "System",           // 20-24
};

const char* face_for_number(int16_t number) { return face_table[number >= 0 && number <= 24 ? number : 1]; }

void set_font_record_face(FontRecord& record, const char* face) {
    size_t n = strnlen(face, MAX_FACE_LENGTH);
    std::memcpy(record.face, face, n);
    record.face[n] = 0;
    record.face_length = static_cast<uint8_t>(n);
}

void face_for_font_number(FontRecord& record, int16_t number) { set_font_record_face(record, face_for_number(number)); }

static Value element(Value list, int n) {
    for (; n > 0 && is_pair(list); --n) list = cdr(list);
    return is_pair(list) ? car(list) : nil;
}

FontRecord font_record_from_spec(Value spec) {
    FontRecord record{};
    Value face = element(spec, 0);
    if (is_string(face)) set_font_record_face(record, string_chars(face));
    else if (is_symbol(face)) set_font_record_face(record, symbol_name(face));
    else face_for_font_number(record, is_fixnum(face) ? short_coordinate(face) : 1);
    record.size = short_coordinate(element(spec, 1));
    record.style = short_coordinate(element(spec, 2));
    return record;
}

Value font_record_to_spec(const FontRecord& record) {
    char face[sizeof record.face];
    std::memcpy(face, record.face, sizeof face);
    face[sizeof face - 1] = 0;
    RootedValue name(make_string_from_c(face));
    return list_from_args(static_cast<Value>(name), make_fixnum(record.size), make_fixnum(record.style));
}

LOGFONTA logfont_from_font_record(const FontRecord& record) {
    LOGFONTA font{};
    font.lfHeight = -record.size;
    font.lfWeight = record.style & STYLE_BOLD ? FW_BOLD : FW_NORMAL;
    font.lfItalic = (record.style & STYLE_ITALIC) != 0;
    font.lfUnderline = (record.style & STYLE_UNDERLINE) != 0;
    font.lfStrikeOut = (record.style & STYLE_STRIKE_OUT) != 0;
    font.lfCharSet = DEFAULT_CHARSET;
    std::memcpy(font.lfFaceName, record.face, sizeof font.lfFaceName);
    font.lfFaceName[sizeof font.lfFaceName - 1] = 0;
    return font;
}

namespace {

// A font made for a description, with the selects of it not yet restored
// and when it was last selected (the least recent one not in use is the
// one replaced).
struct KeptFont {
    LOGFONTA description;
    HFONT font;
    uint32_t in_use;
    uint32_t last_selected;
};

KeptFont kept_fonts[KEPT_FONTS];
uint32_t selects_made = 0;

// Descriptions made by logfont_from_font_record: every field before the
// face, then the face up to its terminator.
bool same_description(const LOGFONTA& a, const LOGFONTA& b) {
    return std::memcmp(&a, &b, offsetof(LOGFONTA, lfFaceName)) == 0 &&
           std::strncmp(a.lfFaceName, b.lfFaceName, sizeof a.lfFaceName) == 0;
}

KeptFont* kept_font_of(HFONT font) {
    for (KeptFont& k : kept_fonts) {
        if (k.font == font) return &k;
    }
    return nullptr;
}

// The font of the description, in use once more: the kept one, else one
// made into a free place (or the least recently selected one not in use),
// else one made for this select alone.
HFONT use_font(const LOGFONTA& description) {
    for (KeptFont& k : kept_fonts) {
        if (k.font && same_description(k.description, description)) {
            ++k.in_use;
            k.last_selected = ++selects_made;
            return k.font;
        }
    }
    // Only a font to be made asks the DC which font it holds.
    KeptFont* place = nullptr;
    HGDIOBJ in_dc = current_port.dc ? GetCurrentObject(current_port.dc, OBJ_FONT) : nullptr;
    for (KeptFont& k : kept_fonts) {
        if (k.in_use || (k.font && k.font == in_dc)) continue;
        if (!place || !k.font || (place->font && k.last_selected < place->last_selected)) place = &k;
    }
    HFONT made = CreateFontIndirectA(&description);
    if (!place || !made) return made;
    if (place->font) DeleteObject(place->font);
    *place = KeptFont{description, made, 1, ++selects_made};
    return made;
}

void give_up_font(HFONT font) {
    if (KeptFont* k = kept_font_of(font)) --k->in_use;
    else DeleteObject(font);
}

}  // namespace

HFONT select_port_font(GraphicObject* port, HDC dc, const FontRecord& record) {
    HFONT previous = port->font;
    port->font = use_font(logfont_from_font_record(record));
    if (dc && port->font) select_if_other(dc, OBJ_FONT, port->font);
    return previous;
}

void restore_port_font(GraphicObject* port, HDC dc, HFONT previous) {
    if (dc) select_if_other(dc, OBJ_FONT, previous ? static_cast<HGDIOBJ>(previous) : GetStockObject(SYSTEM_FONT));
    if (port->font) give_up_font(port->font);
    port->font = previous;
}

void delete_kept_fonts() {
    for (KeptFont& k : kept_fonts) {
        if (k.font) DeleteObject(k.font);
        k = KeptFont{};
    }
}

PortFont::PortFont(GraphicObject* port, const FontRecord& record, HandOver how)
    : port_(port), previous_(select_port_font(port, current_port.dc, record)), how_(how) {}

// A font made for this select alone is never left in the DC: it is deleted.
PortFont::~PortFont() {
    bool leave = how_ == HandOver::lazy && port_->font && kept_font_of(port_->font);
    restore_port_font(port_, leave ? nullptr : current_port.dc, previous_);
}

int16_t line_height_in_dc(HDC dc) {
    TEXTMETRICA metrics{};
    if (dc) GetTextMetricsA(dc, &metrics);
    return static_cast<int16_t>(metrics.tmHeight);
}

int16_t text_ascent_in_dc(HDC dc) {
    TEXTMETRICA metrics{};
    if (dc) GetTextMetricsA(dc, &metrics);
    return static_cast<int16_t>(metrics.tmAscent);
}

int16_t port_line_height() { return line_height_in_dc(current_port.dc); }
int16_t port_text_ascent() { return text_ascent_in_dc(current_port.dc); }

}  // namespace tolvar
