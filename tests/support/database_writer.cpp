#include "tests/support/database_writer.h"

#include <map>
#include <sstream>

namespace tolvar::test {

namespace {

void append32(Bytes& b, uint32_t n) {
    for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<uint8_t>(n >> shift));
}

void put_code(Bytes& b, uint32_t at, const std::string& code) {
    for (size_t i = 0; i < 4; ++i) b.at(at + i) = i < code.size() ? static_cast<uint8_t>(code[i]) : ' ';
}

std::string code_at(const Bytes& b, uint32_t at) { return std::string(b.begin() + at, b.begin() + at + 4); }

}  // namespace

Bytes build_database_file(const std::vector<TestRecord>& records, const DatabaseOptions& options,
                          DatabaseLayout* layout) {
    DatabaseLayout l;
    Bytes file(256, 0);
    put_code(file, 16, options.creator);
    put_code(file, 20, options.file_type);
    file[128] = options.version;
    for (uint32_t pair = 0; pair < 15; ++pair) {
        bool given = pair < options.slots.size();
        put_be32(file, 136 + 8 * pair, given ? options.slots[pair].first : 0xFFFFFFFF);
        put_be32(file, 140 + 8 * pair, given ? options.slots[pair].second : 0);
    }
    std::vector<int32_t> data_offsets;
    for (const TestRecord& r : records) {
        if (r.no_data) {
            data_offsets.push_back(-1);
            l.data.push_back(0);
            continue;
        }
        data_offsets.push_back(static_cast<int32_t>(file.size() - 256));
        l.data.push_back(static_cast<uint32_t>(file.size()));
        file.insert(file.end(), r.data.begin(), r.data.end());
    }
    const uint32_t data_end = static_cast<uint32_t>(file.size());
    file.resize(file.size() + options.gap_before_map, 0);
    const uint32_t map = static_cast<uint32_t>(file.size());

    std::vector<std::string> types;
    std::map<std::string, std::vector<size_t>> members;
    for (size_t i = 0; i < records.size(); ++i) {
        if (!members.count(records[i].type)) types.push_back(records[i].type);
        members[records[i].type].push_back(i);
    }
    Bytes names;
    std::vector<uint32_t> name_offsets;
    for (const TestRecord& r : records) {
        if (r.name.empty()) {
            name_offsets.push_back(0xFFFFFFFF);
            continue;
        }
        name_offsets.push_back(static_cast<uint32_t>(names.size()));
        Bytes c = counted(r.name);
        names.insert(names.end(), c.begin(), c.end());
    }

    Bytes m(16, 0);  // the header copy, filled in at the end
    append32(m, 0);
    append32(m, 0);
    m.push_back(static_cast<uint8_t>(options.map_attributes >> 8));
    m.push_back(static_cast<uint8_t>(options.map_attributes));
    append32(m, 34);
    uint32_t lists_start = 4 + 12 * static_cast<uint32_t>(types.size());
    uint32_t name_list = 34 + lists_start + 26 * static_cast<uint32_t>(records.size());
    append32(m, name_list);
    append32(m, static_cast<uint32_t>(types.size()) - 1);
    l.references.assign(records.size(), 0);
    uint32_t list = lists_start;
    for (const std::string& t : types) {
        l.type_entries.push_back(map + static_cast<uint32_t>(m.size()));
        m.insert(m.end(), t.begin(), t.begin() + 4);
        append32(m, static_cast<uint32_t>(members[t].size()) - 1);
        append32(m, list);
        list += 26 * static_cast<uint32_t>(members[t].size());
    }
    for (const std::string& t : types) {
        for (size_t i : members[t]) {
            const TestRecord& r = records[i];
            l.references[i] = map + static_cast<uint32_t>(m.size());
            append32(m, static_cast<uint32_t>(r.id));
            append32(m, name_offsets[i]);
            m.push_back(r.attributes);
            m.push_back(0);
            append32(m, static_cast<uint32_t>(data_offsets[i]));
            append32(m, r.no_data ? 0xFFFFFFFF : static_cast<uint32_t>(r.data.size()));
            append32(m, r.time);
            append32(m, 0);
        }
    }
    m.insert(m.end(), names.begin(), names.end());
    const uint32_t map_length = static_cast<uint32_t>(m.size());
    for (Bytes* b : {&file, &m}) {
        put_be32(*b, 0, 256);
        put_be32(*b, 4, map);
        put_be32(*b, 8, data_end - 256);
        put_be32(*b, 12, map_length);
    }
    file.insert(file.end(), m.begin(), m.end());
    l.map = map;
    l.type_list = map + 34;
    l.name_list = map + name_list;
    if (layout) *layout = l;
    return file;
}

std::string read_database_file(const Bytes& file, DatabaseContents& out) {
    out = {};
    if (file.size() < 256) return "shorter than the header block";
    if (be32_at(file, 0) != 256) return "data offset";
    out.map_offset = be32_at(file, 4);
    out.data_length = be32_at(file, 8);
    out.map_length = be32_at(file, 12);
    if (uint64_t(256) + out.data_length > out.map_offset) return "data area runs into the map";
    if (uint64_t(out.map_offset) + out.map_length != file.size()) return "the map does not end the file";
    if (out.map_length < 38) return "map too short";
    out.creator = code_at(file, 16);
    out.file_type = code_at(file, 20);
    out.header_block.assign(file.begin() + 128, file.begin() + 256);
    const uint32_t m = out.map_offset;
    for (uint32_t i = 0; i < 16; i += 4) {
        if (be32_at(file, m + i) != be32_at(file, i)) return "the map's header copy differs";
    }
    out.map_attributes = be16_at(file, m + 24);
    if (be32_at(file, m + 26) != 34) return "type-list offset";
    out.name_list_offset = be32_at(file, m + 30);
    if (out.name_list_offset > out.map_length) return "name list past the map";
    const uint32_t tl = m + 34;
    const int32_t types = static_cast<int32_t>(be32_at(file, tl)) + 1;
    if (types < 0 || 34 + 4 + 12 * uint64_t(types) > out.name_list_offset) return "type count";
    const uint32_t names = m + out.name_list_offset;
    out.name_list.assign(file.begin() + names, file.begin() + m + out.map_length);
    for (int32_t k = 0; k < types; ++k) {
        uint32_t e = tl + 4 + 12 * k;
        std::string type = code_at(file, e);
        int32_t count = static_cast<int32_t>(be32_at(file, e + 4)) + 1;
        uint32_t list = be32_at(file, e + 8);
        out.types.push_back(type);
        out.list_offsets.push_back(list);
        if (count < 0 || 34 + uint64_t(list) + 26 * uint64_t(count) > out.name_list_offset) return "reference list";
        for (int32_t i = 0; i < count; ++i) {
            uint32_t r = tl + list + 26 * i;
            ListedRecord rec{type,
                             static_cast<int32_t>(be32_at(file, r)),
                             "",
                             false,
                             file[r + 8],
                             static_cast<int32_t>(be32_at(file, r + 10)),
                             static_cast<int32_t>(be32_at(file, r + 14)),
                             be32_at(file, r + 18),
                             {}};
            uint32_t name = be32_at(file, r + 4);
            if (name != 0xFFFFFFFF) {
                if (name >= out.name_list.size() || name + 1u + out.name_list[name] > out.name_list.size())
                    return "name";
                rec.named = true;
                rec.name.assign(out.name_list.begin() + name + 1, out.name_list.begin() + name + 1 + out.name_list[name]);
            }
            if (rec.data_offset != -1) {
                if (rec.data_offset < 0 || rec.size < 0 || uint64_t(rec.data_offset) + rec.size > out.data_length)
                    return "record data";
                rec.data.assign(file.begin() + 256 + rec.data_offset, file.begin() + 256 + rec.data_offset + rec.size);
            }
            out.records.push_back(rec);
        }
    }
    return "";
}

std::string database_content(const Bytes& file) {
    DatabaseContents c;
    std::string problem = read_database_file(file, c);
    if (!problem.empty()) return "damaged: " + problem;
    std::ostringstream text;
    text << c.creator << c.file_type << "\n";
    for (const ListedRecord& r : c.records) {
        text << r.type << " " << r.id << " " << (r.named ? "\"" + r.name + "\"" : "-") << " "
             << int(r.attributes & ~0x02) << " ";
        for (uint8_t b : r.data) text << static_cast<char>("0123456789abcdef"[b >> 4]) << "0123456789abcdef"[b & 15];
        text << "\n";
    }
    return text.str();
}

}  // namespace tolvar::test
