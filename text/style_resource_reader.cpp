// Reading a StyleResource of any version into a range of the text. The
// records are read first, each through the fixed offsets of its layout
// and only while it lies inside the bytes; then the runs of the range are
// made from them, and last the pictures added.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/eval.h"
#include "core/registration.h"
#include "core/strings.h"
#include "library/classes.h"
#include "text/picture_table.h"
#include "text/style_resource.h"
#include "text/style_runs.h"
#include "text/style_tables.h"
#include "text/text_buffer.h"
#include "text/text_symbols.h"

namespace tolvar {

namespace {

// What a run record gives.
struct RunRecord {
    uint32_t start;
    RGBColor color;
    FontRecord font;
};

RGBColor color_at(const uint8_t* p) { return RGBColor{read_be16(p), read_be16(p + 2), read_be16(p + 4)}; }

int16_t size_of(uint16_t raw, bool converts) { return converts ? convert_mac_font_size(raw) : static_cast<int16_t>(raw); }

void numbered_face(RunRecord& r, uint16_t number) { face_for_font_number(r.font, static_cast<int16_t>(number)); }

// A face of 32 bytes after its length byte, cut at 31 characters and at
// a NUL, and terminated.
void named_face(RunRecord& r, const uint8_t* length_byte) {
    size_t n = std::min<size_t>(length_byte[0], MAX_FACE_LENGTH);
    size_t k = 0;
    while (k < n && length_byte[1 + k] != 0) ++k;
    std::memcpy(r.font.face, length_byte + 1, k);
    r.font.face[k] = 0;
    r.font.face_length = static_cast<uint8_t>(k);
}

void tabs_at(const uint8_t* p, ParagraphFormat& f) {
    for (int i = 0; i < TAB_STOPS; ++i) f.tab_stops[i] = static_cast<int16_t>(read_be16(p + 2 * i));
}

// The four 16-bit fields from default tab to right margin.
void grid_and_margins_at(const uint8_t* p, ParagraphFormat& f) {
    f.default_tab = static_cast<int16_t>(read_be16(p));
    f.first_margin = static_cast<int16_t>(read_be16(p + 2));
    f.left_margin = static_cast<int16_t>(read_be16(p + 4));
    f.right_margin = static_cast<int16_t>(read_be16(p + 6));
}

void justification_at(const uint8_t* p, ParagraphFormat& f) {
    f.justification = static_cast<int16_t>(read_be16(p));
    f.interline = static_cast<int16_t>(read_be16(p + 2));
}

// The run and paragraph readers of each layout.
void run_v0(const uint8_t* r, RunRecord& out, bool) {
    out.start = read_be16(r);
    numbered_face(out, read_be16(r + 2));
    out.font.style = r[4];
    out.font.size = convert_mac_font_size(read_be16(r + 6));
    out.color = color_at(r + 8);
}
void run_v2(const uint8_t* r, RunRecord& out, bool) {
    out.start = read_be16(r);
    numbered_face(out, read_be16(r + 8));
    out.font.style = r[10];
    out.font.size = convert_mac_font_size(read_be16(r + 12));
    out.color = color_at(r + 14);
}
void run_v5(const uint8_t* r, RunRecord& out, bool) {
    out.start = read_be16(r);
    numbered_face(out, read_be16(r + 8));
    out.font.size = convert_mac_font_size(read_be16(r + 12));
    out.color = color_at(r + 14);
    out.font.style = static_cast<int16_t>(read_be16(r + 20));
}
void run_v6(const uint8_t* r, RunRecord& out, bool converts) {
    out.start = read_be32(r) & 0xFFFF;
    numbered_face(out, read_be16(r + 10));
    out.font.size = size_of(read_be16(r + 14), converts);
    out.color = color_at(r + 16);
    out.font.style = static_cast<int16_t>(read_be16(r + 22));
}
void run_v8(const uint8_t* r, RunRecord& out, bool converts) {
    out.start = read_be32(r);
    out.color = color_at(r + 4);
    numbered_face(out, read_be16(r + 10));
    out.font.size = size_of(read_be16(r + 14), converts);
    out.font.style = static_cast<int16_t>(read_be16(r + 22));
}
void run_v12(const uint8_t* r, RunRecord& out, bool) {
    out.start = read_be32(r);
    out.color = color_at(r + 4);
    out.font.style = static_cast<int16_t>(read_be16(r + 10));
    out.font.size = static_cast<int16_t>(read_be16(r + 12));
    named_face(out, r + 14);
}

void paragraph_none(const uint8_t*, ParagraphFormat&) {}
void paragraph_v2(const uint8_t* r, ParagraphFormat& f) { justification_at(r + 20, f); }
void paragraph_v5(const uint8_t* r, ParagraphFormat& f) { justification_at(r + 22, f); }
void paragraph_v6(const uint8_t* r, ParagraphFormat& f) { justification_at(r + 24, f); }
void paragraph_v8(const uint8_t* r, ParagraphFormat& f) {
    justification_at(r + 26, f);
    tabs_at(r + 30, f);
    grid_and_margins_at(r + 50, f);
}
void paragraph_v10(const uint8_t* r, ParagraphFormat& f) {
    justification_at(r + 28, f);
    tabs_at(r + 32, f);
    grid_and_margins_at(r + 52, f);
}
void paragraph_v12(const uint8_t* r, ParagraphFormat& f) {
    justification_at(r + 52, f);
    tabs_at(r + 56, f);
    grid_and_margins_at(r + 76, f);
}
void paragraph_v14(const uint8_t* r, ParagraphFormat& f) {
    justification_at(r + 50, f);
    tabs_at(r + 54, f);
    std::memcpy(f.tab_kinds, r + 74, TAB_STOPS);
    grid_and_margins_at(r + 84, f);
}

enum class PictureRecords { NONE, WITHOUT_ALIGNMENT, WITH_ALIGNMENT };

struct Layout {
    int16_t version;
    uint32_t record_size;
    uint32_t first_record;  // 8 after the header of the counted layouts
    bool counted;           // run and picture counts in a header
    bool converts;          // sizes through the old conversion
    bool named;             // faces by name, substituted when not installed
    void (*run)(const uint8_t*, RunRecord&, bool);
    void (*paragraph)(const uint8_t*, ParagraphFormat&);
    PictureRecords pictures;
};

constexpr Layout layouts[] = {
    {0, 14, 0, false, true, false, run_v0, paragraph_none, PictureRecords::NONE},
    {2, 24, 2, false, true, false, run_v2, paragraph_v2, PictureRecords::NONE},
    {5, 26, 2, false, true, false, run_v5, paragraph_v5, PictureRecords::NONE},
    {6, 28, 2, false, true, false, run_v6, paragraph_v6, PictureRecords::NONE},
    {7, 28, 2, false, false, false, run_v6, paragraph_v6, PictureRecords::NONE},
    {8, 58, STYLE_RESOURCE_HEADER_SIZE, true, true, false, run_v8, paragraph_v8, PictureRecords::WITHOUT_ALIGNMENT},
    {9, 58, STYLE_RESOURCE_HEADER_SIZE, true, false, false, run_v8, paragraph_v8, PictureRecords::WITHOUT_ALIGNMENT},
    {10, 60, STYLE_RESOURCE_HEADER_SIZE, true, true, false, run_v8, paragraph_v10, PictureRecords::WITHOUT_ALIGNMENT},
    {11, 60, STYLE_RESOURCE_HEADER_SIZE, true, false, false, run_v8, paragraph_v10, PictureRecords::WITHOUT_ALIGNMENT},
    {12, 84, STYLE_RESOURCE_HEADER_SIZE, true, false, true, run_v12, paragraph_v12, PictureRecords::WITHOUT_ALIGNMENT},
    {14, 92, STYLE_RESOURCE_HEADER_SIZE, true, false, true, run_v12, paragraph_v14, PictureRecords::WITH_ALIGNMENT},
};

const Layout* layout_of(int16_t version) {
    for (const Layout& l : layouts) {
        if (l.version == version) return &l;
    }
    return nullptr;
}

// A face name not among the installed Fonts takes the one Font-Alist
// (seen from the text's object) gives it, else the one of its t entry;
// an entry that is no pair of a string and a string is passed over.
// Each face is looked up once a read.
class FaceSubstitution {
public:
    explicit FaceSubstitution(TextObject& t)
        : fonts_(symbol_value(tsym.fonts)), alist_(value_in_object_context(t.language_object, tsym.font_alist)) {}

    void apply(FontRecord& font) {
        auto known = faces_.find(font.face);
        if (known == faces_.end()) known = faces_.emplace(font.face, substitute(font.face)).first;
        set_font_record_face(font, known->second.c_str());
    }

private:
    bool installed(const char* face) const {
        for (Value rest = fonts_; is_pair(rest); rest = cdr(rest)) {
            Value f = car(rest);
            if (is_string(f) && std::strcmp(string_chars(f), face) == 0) return true;
        }
        return false;
    }
    // The cdr of the first well-formed entry whose key matches.
    const char* entry_for(bool (*matches)(Value key, const char* face), const char* face) const {
        for (Value rest = alist_; is_pair(rest); rest = cdr(rest)) {
            Value entry = car(rest);
            if (!is_pair(entry) || !is_string(cdr(entry))) continue;
            if (matches(car(entry), face)) return string_chars(cdr(entry));
        }
        return nullptr;
    }
    static bool named(Value key, const char* face) { return is_string(key) && std::strcmp(string_chars(key), face) == 0; }
    static bool default_entry(Value key, const char*) { return key == t_object; }

    std::string substitute(const char* face) const {
        if (installed(face)) return face;
        const char* other = entry_for(named, face);
        if (!other) other = entry_for(default_entry, face);
        if (!other) return face;
        return std::string(other, strnlen(other, MAX_FACE_LENGTH));
    }

    Value fonts_, alist_;
    std::map<std::string, std::string> faces_;
};

bool starts_paragraph(const TextObject& t, int32_t offset) {
    return offset <= 0 || ends_paragraph(text_byte(t, offset - 1));
}

// The extra references the reader holds on the first style and the
// current paragraph while it moves runs' references, given back however
// the reading ends.
class Placeholders {
public:
    Placeholders(TextObject& t, int32_t style, int32_t paragraph) : t_(t), style_(style), paragraph_(paragraph) {
        text_retain_style(t, style);
        text_retain_paragraph(t, paragraph);
    }
    ~Placeholders() {
        text_release_style(t_, style_);
        text_release_paragraph(t_, paragraph_);
    }
    Placeholders(const Placeholders&) = delete;
    Placeholders& operator=(const Placeholders&) = delete;
    int32_t style() const { return style_; }
    int32_t paragraph() const { return paragraph_; }
    // The current paragraph becomes that of run r.
    void take_paragraph_of(int32_t r) {
        int32_t p = t_.runs[r].paragraph;
        text_retain_paragraph(t_, p);
        text_release_paragraph(t_, paragraph_);
        paragraph_ = p;
    }

private:
    TextObject& t_;
    int32_t style_, paragraph_;
};

void give_paragraph(TextObject& t, int32_t r, int32_t paragraph) {
    if (t.runs[r].paragraph == paragraph) return;
    text_retain_paragraph(t, paragraph);
    text_release_paragraph(t, t.runs[r].paragraph);
    t.runs[r].paragraph = paragraph;
}

// The runs of [start, end) made from the records: each record's run at
// start + its start (within [the previous one, end]; of records at the
// same place the later one), styled by its font and colour; a run that
// starts a paragraph gives it the paragraph format read so far.
void apply_runs(TextObject& t, const std::vector<RunRecord>& records, const std::vector<ParagraphFormat>& formats,
                int32_t start, int32_t end) {
    std::vector<int32_t> starts, which;
    int64_t previous = start;
    for (size_t i = 0; i < records.size(); ++i) {
        int64_t s = std::clamp<int64_t>(int64_t(start) + records[i].start, previous, end);
        if (!starts.empty() && starts.back() == s) {
            which.back() = static_cast<int32_t>(i);
        } else {
            starts.push_back(static_cast<int32_t>(s));
            which.push_back(static_cast<int32_t>(i));
        }
        previous = s;
    }
    int32_t m = static_cast<int32_t>(starts.size());
    // Room for the cut at the end and the new runs, before anything changes.
    text_reserve_runs(t, m + 1);

    if (end < t.length) {
        int32_t r = text_run_of_offset(t, end);
        if (t.runs[r].start != end) {
            StyleRun run = t.runs[r];
            text_grow_runs(t, r + 1, 1);
            text_fill_run(t, r + 1, end, run.style, run.paragraph, run.color);
        }
    }
    // The run holding start covers the range: the runs inside it go.
    int32_t r0 = text_run_of_offset(t, start);
    int32_t inside = 0;
    while (r0 + 1 + inside < t.run_count && t.runs[r0 + 1 + inside].start < end) ++inside;
    if (inside > 0) text_delete_runs(t, r0 + 1, inside);
    bool reused = t.runs[r0].start == start;
    int32_t first = reused ? r0 : r0 + 1;
    Placeholders held(t, t.runs[0].style, first > 0 ? t.runs[first - 1].paragraph : t.runs[0].paragraph);
    if (reused) {
        text_delete_runs(t, r0, 1);
        starts[0] = start;
    }
    text_grow_runs(t, first, m);
    for (int32_t i = 0; i < m; ++i) {
        text_fill_run(t, first + i, starts[i], held.style(), held.paragraph(), records[which[i]].color);
    }

    for (int32_t i = 0; i < m; ++i) {
        int32_t r = first + i;
        text_intern_style(t, r, records[which[i]].font);
        if (starts_paragraph(t, starts[i])) {
            text_intern_paragraph(t, r, formats[which[i]]);
            held.take_paragraph_of(r);
        } else {
            give_paragraph(t, r, held.paragraph());
        }
    }
    // The last paragraph read covers the rest of its paragraph.
    for (int32_t r = first + m; r < t.run_count && !starts_paragraph(t, t.runs[r].start); ++r) {
        give_paragraph(t, r, held.paragraph());
    }
    int32_t last_start = starts[m - 1];
    text_merge_runs(t, first);
    text_merge_runs(t, text_run_of_offset(t, last_start));
}

struct PictureRecord {
    uint32_t position;
    uint8_t valign;
    bool repeat;
    uint16_t index;       // of the record holding the data, for a repeat
    const uint8_t* data;
    uint32_t size;
};

// The picture records that lie wholly inside the bytes, in order.
std::vector<PictureRecord> picture_records(const Layout& layout, const uint8_t* bytes, uint64_t size, uint64_t offset,
                                           int32_t count) {
    std::vector<PictureRecord> out;
    uint64_t header = layout.pictures == PictureRecords::WITH_ALIGNMENT ? 9 : 8;
    for (int32_t j = 0; j < count; ++j) {
        if (offset + header > size) break;
        const uint8_t* p = bytes + offset;
        PictureRecord r{read_be32(p), 0, false, 0, nullptr, 0};
        if (header == 9) r.valign = p[8];
        uint32_t data_size = read_be32(p + 4);
        if (data_size == STYLE_RESOURCE_REPEATED) {
            if (offset + header + 2 > size) break;
            r.repeat = true;
            r.index = read_be16(p + header);
            offset += header + 2;
        } else {
            if (offset + header + data_size > size) break;
            r.data = p + header;
            r.size = data_size;
            offset += header + ((uint64_t(data_size) + 1) & ~uint64_t{1});
        }
        out.push_back(r);
    }
    return out;
}

// An entry already takes the offset.
bool offset_taken(const TextObject& t, int32_t offset) {
    for (int32_t k = 0; k < t.picture_count; ++k) {
        if (t.pictures[k].position <= offset && offset < t.pictures[k].end) return true;
    }
    return false;
}

// Each picture on a free placeholder of the range: its data added (one
// resource per distinct picture), or a repeat showing the picture of an
// earlier record that was added.
void add_pictures(TextObject& t, const std::vector<PictureRecord>& records, int32_t start, int32_t end) {
    std::vector<PictureShown> shown(records.size());
    std::vector<bool> added(records.size(), false);
    for (size_t j = 0; j < records.size(); ++j) {
        const PictureRecord& r = records[j];
        int64_t at = int64_t(start) + r.position;
        if (at >= end || at >= t.length || text_byte(t, static_cast<int32_t>(at)) != CH_TAB) continue;
        int32_t position = static_cast<int32_t>(at);
        if (offset_taken(t, position)) continue;
        if (r.repeat) {
            if (r.index >= j || !added[r.index]) continue;
            text_place_picture(t, shown[r.index], position, position + 1, r.valign, 0);
            continue;
        }
        Handle data = new_handle_or_fail(r.size);
        struct Disposed {
            Handle h;
            ~Disposed() { DisposeHandle(h); }
        } disposed{data};
        if (r.size > 0) {
            HandleLock lock(data);
            std::memcpy(lock.bytes(), r.data, r.size);
        }
        int32_t k = text_add_picture(t, data, position, position + 1, r.valign);
        shown[j] = PictureShown{t.pictures[k].resource_id, t.pictures[k].height, t.pictures[k].width};
        added[j] = true;
    }
}

}  // namespace

int16_t convert_mac_font_size(uint16_t size) {
    switch (size) {
    case 0:
    case 12: return 9;
    case 9: return 7;
    case 10: return 8;
    case 14: return 12;
    default: return static_cast<int16_t>(int32_t(size) * 7 / 10);
    }
}

void read_style_resource(TextObject& t, const uint8_t* bytes, uint64_t size, int32_t start, int32_t end) {
    if (!text_has_storage(t) || size < 2) return;
    int16_t version = static_cast<int16_t>(read_be16(bytes));
    const Layout* layout = layout_of(version);
    if (!layout) raise_error_message("Bad version (%d) in set_style_res", version);
    start = std::clamp(start, 0, t.length);
    end = std::clamp(end, start, t.length);

    uint64_t runs = 0, pictures_at = size;
    int32_t pictures = 0;
    if (!layout->counted) {
        runs = (size - layout->first_record) / layout->record_size;
    } else if (size >= STYLE_RESOURCE_HEADER_SIZE) {
        uint64_t declared = read_be32(bytes + 2);
        runs = std::min(declared, (size - STYLE_RESOURCE_HEADER_SIZE) / layout->record_size);
        pictures = std::max<int32_t>(static_cast<int16_t>(read_be16(bytes + 6)), 0);
        pictures_at = STYLE_RESOURCE_HEADER_SIZE + declared * layout->record_size;
    }

    std::vector<RunRecord> records;
    std::vector<ParagraphFormat> formats;
    records.reserve(static_cast<size_t>(runs));
    formats.reserve(static_cast<size_t>(runs));
    FaceSubstitution faces(t);
    ParagraphFormat paragraph = text_default_paragraph();
    for (uint64_t i = 0; i < runs; ++i) {
        const uint8_t* r = bytes + layout->first_record + i * layout->record_size;
        RunRecord record{};
        layout->run(r, record, layout->converts);
        if (layout->named) faces.apply(record.font);
        layout->paragraph(r, paragraph);
        records.push_back(record);
        formats.push_back(paragraph);
    }
    if (!records.empty()) apply_runs(t, records, formats, start, end);
    if (pictures > 0 && pictures_at < size) {
        add_pictures(t, picture_records(*layout, bytes, size, pictures_at, pictures), start, end);
    }
}

void set_style_res(TextObject& t, Handle resource, int32_t start, int32_t end) {
    if (!resource) return;
    int32_t size = GetHandleSize(resource);
    if (size <= 0) return;
    HandleLock lock(resource);
    read_style_resource(t, lock.bytes(), static_cast<uint64_t>(size), start, end);
}

}  // namespace tolvar
