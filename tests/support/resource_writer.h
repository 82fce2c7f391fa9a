// Resource files for tests, written and read here from the published layout
// alone (nothing is shared with the code under test): a builder of whole
// files, with the offsets a test needs to damage one, and a reader that
// lists what a file holds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tolvar::test {

using Bytes = std::vector<uint8_t>;

struct TestResource {
    std::string type;  // four characters
    int16_t id = 0;
    std::string name;  // "" for none
    uint8_t attributes = 0;
    Bytes data;
    bool no_data = false;  // data offset 0xFFFFFF
};

struct BuildOptions {
    std::string file_type = "rsrc";
    std::string creator = "RSED";
    uint16_t map_attributes = 0;
    bool blank_header_copy = false;  // as some Macintosh tools leave it
};

// Where the parts of a built file lie (file offsets).
struct Layout {
    uint32_t map = 0;        // start of the map
    uint32_t type_list = 0;  // map + 28
    uint32_t name_list = 0;  // start of the name list
    std::vector<uint32_t> type_entries;  // one per type, in order
    std::vector<uint32_t> references;    // one per resource, in the order given
    std::vector<uint32_t> records;       // one per resource: its record's file offset (0 when none)
};

// Types in the order they first appear; resources of a type in the order
// given; records in the order given; names in the order given.
Bytes build_resource_file(const std::vector<TestResource>& resources, const BuildOptions& options = {},
                          Layout* layout = nullptr);

struct ListedResource {
    std::string type;
    int16_t id;
    bool named;
    std::string name;
    uint8_t attributes;
    uint32_t data_offset;  // 0xFFFFFF: none
    Bytes data;
};

struct ResourceFileContents {
    uint32_t map_offset, data_length, map_length;
    uint16_t map_attributes;
    uint32_t name_list_offset;
    std::string file_type, creator;
    std::vector<std::string> types;  // every type entry, in order
    std::vector<ListedResource> resources;
    Bytes name_list;
};

// Reads a file, checking everything it reads against the file's size;
// answers an empty string or what is wrong.
std::string read_resource_file(const Bytes& file, ResourceFileContents& out);

// Big-endian numbers, for tests that patch bytes.
uint16_t be16_at(const Bytes& b, uint32_t at);
uint32_t be32_at(const Bytes& b, uint32_t at);
void put_be16(Bytes& b, uint32_t at, uint16_t n);
void put_be32(Bytes& b, uint32_t at, uint32_t n);

Bytes bytes_of(const std::string& text);
// A counted string (length byte first).
Bytes counted(const std::string& text);

// Four resources of two types, named and not, in this order: STR 128
// "first" (alpha), STR 129 unnamed (beta), PICT 501 "boot" (40 bytes of 7),
// STR 130 "third" (gamma).
std::vector<TestResource> sample_resources();

}  // namespace tolvar::test
