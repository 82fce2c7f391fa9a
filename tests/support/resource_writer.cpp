#include "tests/support/resource_writer.h"

#include <map>

namespace tolvar::test {

uint16_t be16_at(const Bytes& b, uint32_t at) { return static_cast<uint16_t>(b.at(at) << 8 | b.at(at + 1)); }
uint32_t be32_at(const Bytes& b, uint32_t at) { return uint32_t(be16_at(b, at)) << 16 | be16_at(b, at + 2); }
void put_be16(Bytes& b, uint32_t at, uint16_t n) {
    b.at(at) = static_cast<uint8_t>(n >> 8);
    b.at(at + 1) = static_cast<uint8_t>(n);
}
void put_be32(Bytes& b, uint32_t at, uint32_t n) {
    put_be16(b, at, static_cast<uint16_t>(n >> 16));
    put_be16(b, at + 2, static_cast<uint16_t>(n));
}

Bytes bytes_of(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes counted(const std::string& text) {
    Bytes b(text.size() + 1);
    b[0] = static_cast<uint8_t>(text.size());
    for (size_t i = 0; i < text.size(); ++i) b[i + 1] = static_cast<uint8_t>(text[i]);
    return b;
}

std::vector<TestResource> sample_resources() {
    return {
        {"STR ", 128, "first", 0, counted("alpha"), false},
        {"STR ", 129, "", 0, counted("beta"), false},
        {"PICT", 501, "boot", 0, Bytes(40, 7), false},
        {"STR ", 130, "third", 0, counted("gamma"), false},
    };
}

static void append_be16(Bytes& b, uint16_t n) {
    b.push_back(static_cast<uint8_t>(n >> 8));
    b.push_back(static_cast<uint8_t>(n));
}

static void append_be32(Bytes& b, uint32_t n) {
    append_be16(b, static_cast<uint16_t>(n >> 16));
    append_be16(b, static_cast<uint16_t>(n));
}

static void append_code(Bytes& b, const std::string& code) {
    for (size_t i = 0; i < 4; ++i) b.push_back(i < code.size() ? static_cast<uint8_t>(code[i]) : ' ');
}

Bytes build_resource_file(const std::vector<TestResource>& resources, const BuildOptions& options, Layout* layout) {
    Layout l;
    Bytes file(256, 0);
    std::vector<uint32_t> data_offsets;
    for (const TestResource& r : resources) {
        if (r.no_data) {
            data_offsets.push_back(0xFFFFFF);
            l.records.push_back(0);
            continue;
        }
        data_offsets.push_back(static_cast<uint32_t>(file.size() - 256));
        l.records.push_back(static_cast<uint32_t>(file.size()));
        append_be32(file, static_cast<uint32_t>(r.data.size()));
        file.insert(file.end(), r.data.begin(), r.data.end());
    }
    uint32_t map_offset = static_cast<uint32_t>(file.size());

    std::vector<std::string> types;
    std::map<std::string, std::vector<size_t>> members;
    for (size_t i = 0; i < resources.size(); ++i) {
        if (!members.count(resources[i].type)) types.push_back(resources[i].type);
        members[resources[i].type].push_back(i);
    }
    Bytes names;
    std::vector<uint16_t> name_offsets;
    for (const TestResource& r : resources) {
        if (r.name.empty()) {
            name_offsets.push_back(0xFFFF);
            continue;
        }
        name_offsets.push_back(static_cast<uint16_t>(names.size()));
        Bytes c = counted(r.name);
        names.insert(names.end(), c.begin(), c.end());
    }

    Bytes map(28, 0);
    append_be16(map, static_cast<uint16_t>(types.size() - 1));
    uint32_t list = 2 + 8 * static_cast<uint32_t>(types.size());
    for (const std::string& t : types) {
        l.type_entries.push_back(map_offset + static_cast<uint32_t>(map.size()));
        append_code(map, t);
        append_be16(map, static_cast<uint16_t>(members[t].size() - 1));
        append_be16(map, static_cast<uint16_t>(list));
        list += 12 * static_cast<uint32_t>(members[t].size());
    }
    l.references.resize(resources.size());
    for (const std::string& t : types) {
        for (size_t i : members[t]) {
            const TestResource& r = resources[i];
            l.references[i] = map_offset + static_cast<uint32_t>(map.size());
            append_be16(map, static_cast<uint16_t>(r.id));
            append_be16(map, name_offsets[i]);
            append_be32(map, uint32_t(r.attributes) << 24 | data_offsets[i]);
            append_be32(map, 0);
        }
    }
    uint32_t name_list = static_cast<uint32_t>(map.size());
    map.insert(map.end(), names.begin(), names.end());

    uint32_t data_length = map_offset - 256;
    uint32_t map_length = static_cast<uint32_t>(map.size());
    for (Bytes* header : {&file, &map}) {
        put_be32(*header, 0, 256);
        put_be32(*header, 4, map_offset);
        put_be32(*header, 8, data_length);
        put_be32(*header, 12, map_length);
    }
    if (options.blank_header_copy) std::fill(map.begin(), map.begin() + 16, 0);
    put_be16(map, 22, options.map_attributes);
    put_be16(map, 24, 28);
    put_be16(map, 26, static_cast<uint16_t>(name_list));
    for (size_t i = 0; i < 4; ++i) {
        file[82 + i] = i < options.file_type.size() ? static_cast<uint8_t>(options.file_type[i]) : ' ';
        file[86 + i] = i < options.creator.size() ? static_cast<uint8_t>(options.creator[i]) : ' ';
    }
    file.insert(file.end(), map.begin(), map.end());

    l.map = map_offset;
    l.type_list = map_offset + 28;
    l.name_list = map_offset + name_list;
    if (layout) *layout = l;
    return file;
}

static std::string code_at(const Bytes& b, uint32_t at) { return std::string(b.begin() + at, b.begin() + at + 4); }

std::string read_resource_file(const Bytes& file, ResourceFileContents& out) {
    out = {};
    if (file.size() < 256) return "shorter than 256 bytes";
    if (be32_at(file, 0) != 256) return "data offset is not 256";
    out.map_offset = be32_at(file, 4);
    out.data_length = be32_at(file, 8);
    out.map_length = be32_at(file, 12);
    if (uint64_t(out.map_offset) + out.map_length != file.size()) return "the map does not end the file";
    if (256 + uint64_t(out.data_length) > out.map_offset) return "the data area runs into the map";
    if (out.map_length < 30) return "map too short";
    const uint32_t m = out.map_offset;
    for (uint32_t i = 0; i < 16; ++i) {
        if (file[m + i] != file[i]) return "the map's header copy differs";
    }
    out.file_type = code_at(file, 82);
    out.creator = code_at(file, 86);
    out.map_attributes = be16_at(file, m + 22);
    if (be16_at(file, m + 24) != 28) return "type list not at 28";
    out.name_list_offset = be16_at(file, m + 26);
    if (out.name_list_offset > out.map_length) return "name list outside the map";
    out.name_list.assign(file.begin() + m + out.name_list_offset, file.end());
    int types = static_cast<int16_t>(be16_at(file, m + 28)) + 1;
    for (int t = 0; t < types; ++t) {
        uint32_t e = m + 30 + 8 * static_cast<uint32_t>(t);
        if (e + 8 > m + out.name_list_offset) return "type list overruns";
        std::string type = code_at(file, e);
        out.types.push_back(type);
        int count = static_cast<int16_t>(be16_at(file, e + 4)) + 1;
        uint32_t list = m + 28 + be16_at(file, e + 6);
        for (int i = 0; i < count; ++i) {
            uint32_t r = list + 12 * static_cast<uint32_t>(i);
            if (r + 12 > m + out.name_list_offset) return "reference list overruns";
            ListedResource res{type, static_cast<int16_t>(be16_at(file, r)), false, "", file[r + 4],
                             be32_at(file, r + 4) & 0xFFFFFF, {}};
            uint16_t name = be16_at(file, r + 2);
            if (name != 0xFFFF) {
                uint32_t at = m + out.name_list_offset + name;
                if (at >= file.size() || at + 1 + file[at] > file.size()) return "name outside the map";
                res.named = true;
                res.name.assign(file.begin() + at + 1, file.begin() + at + 1 + file[at]);
            }
            if (res.data_offset != 0xFFFFFF) {
                uint32_t at = 256 + res.data_offset;
                if (uint64_t(res.data_offset) + 4 > out.data_length) return "record outside the data area";
                uint32_t length = be32_at(file, at);
                if (uint64_t(res.data_offset) + 4 + length > out.data_length) return "record runs past the data area";
                res.data.assign(file.begin() + at + 4, file.begin() + at + 4 + length);
            }
            out.resources.push_back(res);
        }
    }
    return "";
}

}  // namespace tolvar::test
