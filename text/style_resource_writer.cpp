// Writing the version-14 StyleResource of a range.
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/errors.h"
#include "text/picture_file.h"
#include "text/picture_table.h"
#include "text/style_resource.h"
#include "text/style_runs.h"
#include "text/style_tables.h"

namespace tolvar {

namespace {

constexpr uint32_t RUN_RECORD_SIZE = 92;
constexpr uint32_t PICTURE_HEADER_SIZE = 9;   // position, size, alignment
constexpr uint32_t REPEATED_PICTURE_SIZE = 11;
constexpr int32_t RESOURCE_IDS = 32768;

// A picture record to write: the data of the first record of its
// resource, or the index of that record.
struct PictureRecord {
    uint32_t position;
    uint8_t valign;
    int32_t data;    // index into the data kept, or -1 for a repeat
    uint16_t first;  // for a repeat: the record holding the data
};

void write_run(uint8_t* r, const TextObject& t, const StyleRun& run, int32_t start, bool with_colors) {
    write_be32(r, static_cast<uint32_t>(std::max(run.start - start, 0)));
    RGBColor c = with_colors ? run.color : RGBColor{0, 0, 0};
    write_be16(r + 4, c.red);
    write_be16(r + 6, c.green);
    write_be16(r + 8, c.blue);
    const FontRecord& font = t.styles[run.style].font;
    write_be16(r + 10, static_cast<uint16_t>(font.style));
    write_be16(r + 12, static_cast<uint16_t>(font.size));
    size_t n = strnlen(font.face, MAX_FACE_LENGTH);
    r[14] = static_cast<uint8_t>(n);
    std::memcpy(r + 15, font.face, n);  // the rest of the 32 bytes and the pad stay 0
    const ParagraphFormat& p = t.paragraphs[run.paragraph];
    write_be16(r + 48, static_cast<uint16_t>(std::min<uint32_t>(p.refcount, 0xFFFF)));
    write_be16(r + 50, static_cast<uint16_t>(p.justification));
    write_be16(r + 52, static_cast<uint16_t>(p.interline));
    for (int i = 0; i < TAB_STOPS; ++i) {
        write_be16(r + 54 + 2 * i, static_cast<uint16_t>(p.tab_stops[i]));
        r[74 + i] = p.tab_kinds[i];
    }
    write_be16(r + 84, static_cast<uint16_t>(p.default_tab));
    write_be16(r + 86, static_cast<uint16_t>(p.first_margin));
    write_be16(r + 88, static_cast<uint16_t>(p.left_margin));
    write_be16(r + 90, static_cast<uint16_t>(p.right_margin));
}

}  // namespace

Handle text_write_style_res(TextObject& t, int32_t start, int32_t end, bool with_colors) {
    start = std::clamp(start, 0, t.length);
    end = std::clamp(end, start, t.length);
    int32_t first = text_run_of_offset(t, start);
    int32_t runs = std::max(text_run_of_offset(t, end - 1) - first + 1, 0);

    // The pictures of the range, each resource's data read once (copied:
    // a resource may be purged while the handle is made).
    std::vector<PictureRecord> pictures;
    std::vector<std::vector<uint8_t>> data;
    std::vector<int32_t> record_of_id(RESOURCE_IDS, -1);
    uint64_t size = STYLE_RESOURCE_HEADER_SIZE + uint64_t(RUN_RECORD_SIZE) * runs;
    for (int32_t k = 0; k < t.picture_count; ++k) {
        const PictureEntry e = t.pictures[k];
        if ((e.flags & PICTURE_LINKED) || e.position < start || e.position >= end || e.resource_id < 0) continue;
        PictureRecord record{static_cast<uint32_t>(e.position - start), e.valign, -1, 0};
        int32_t& met = record_of_id[e.resource_id];
        if (met >= 0) {
            record.first = static_cast<uint16_t>(met);
            size += REPEATED_PICTURE_SIZE;
        } else {
            Handle stored = stored_picture(e.resource_id);
            if (!stored) continue;
            int32_t n = GetHandleSize(stored);
            std::vector<uint8_t> bytes(static_cast<size_t>(std::max(n, 0)));
            if (n > 0) {
                HandleLock lock(stored);
                std::memcpy(bytes.data(), lock.bytes(), bytes.size());
            }
            met = static_cast<int32_t>(pictures.size());
            record.data = static_cast<int32_t>(data.size());
            size += PICTURE_HEADER_SIZE + ((bytes.size() + 1) & ~uint64_t{1});
            data.push_back(std::move(bytes));
        }
        pictures.push_back(record);
        if (pictures.size() == 0x7FFF) break;
    }
    if (size > 0x7FFFFFF0) raise_error(ERR_MEMORY, nil);

    Handle h = new_handle_or_fail(static_cast<uint32_t>(size));
    HandleLock lock(h);
    uint8_t* out = lock.bytes();
    std::memset(out, 0, static_cast<size_t>(size));
    write_be16(out, STYLE_RESOURCE_VERSION);
    write_be32(out + 2, static_cast<uint32_t>(runs));
    write_be16(out + 6, static_cast<uint16_t>(pictures.size()));
    uint8_t* at = out + STYLE_RESOURCE_HEADER_SIZE;
    for (int32_t r = first; r < first + runs; ++r, at += RUN_RECORD_SIZE) write_run(at, t, t.runs[r], start, with_colors);
    for (const PictureRecord& p : pictures) {
        write_be32(at, p.position);
        at[8] = p.valign;
        if (p.data < 0) {
            write_be32(at + 4, STYLE_RESOURCE_REPEATED);
            write_be16(at + 9, p.first);
            at += REPEATED_PICTURE_SIZE;
            continue;
        }
        const std::vector<uint8_t>& bytes = data[p.data];
        write_be32(at + 4, static_cast<uint32_t>(bytes.size()));
        if (!bytes.empty()) std::memcpy(at + PICTURE_HEADER_SIZE, bytes.data(), bytes.size());
        at += PICTURE_HEADER_SIZE + ((bytes.size() + 1) & ~size_t{1});
    }
    return h;
}

}  // namespace tolvar
