// QT atom containers in QuickTime's published layout, the same bytes in a
// handle and in a sprite sample: a header of 10 reserved bytes and a 16-bit
// lock count, then the root atom ('sean', id 1); every atom a 20-byte
// big-endian header (size with the header, type, id, 16 reserved bits, the
// number of children, 32 reserved bits) followed by its data (a leaf) or
// its children, which fill it. An atom is named by its offset in the
// container; 0 names the root.
//
// The engine's atom calls (group 0x02, 0x020C to 0x021D) work on the
// bytes in place; the sprite media reads samples through the same view.
// A container is outside input: its atoms are checked against their
// parents and its bytes, to a bounded depth, before any is used, and a
// container that does not read whole is refused (-2107).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ui/movie/quicktime_calls.h"

namespace tolvar::engine {

constexpr uint32_t CONTAINER_HEADER = 12;
constexpr uint32_t ATOM_HEADER = 20;
constexpr qt::QTAtomType ROOT_ATOM_TYPE = qt::four_chars("sean");

struct AtomNode {
    uint32_t offset, size;  // of the header; size with it
    qt::QTAtomType type;
    qt::QTAtomID id;
    uint16_t child_count;
    int32_t parent = -1, first_child = -1, next_sibling = -1;  // node indexes
    uint32_t data_offset() const { return offset + ATOM_HEADER; }
    uint32_t data_size() const { return size - ATOM_HEADER; }
};

// The atoms of a container's bytes, root first (node 0), each before its
// children.
class AtomTree {
public:
    // False for bytes that are no container.
    bool read(const uint8_t* bytes, size_t size);
    const std::vector<AtomNode>& nodes() const { return nodes_; }
    // The node of an atom (0: the root), or -1.
    int node_of(qt::QTAtom atom) const;
    qt::QTAtom atom_of(int node) const { return node == 0 ? 0 : static_cast<qt::QTAtom>(nodes_[node].offset); }
    // The index-th child (from 1) of the type, or -1.
    int child(int parent, qt::QTAtomType type, int index) const;
    // The child of the type and id, or -1; its index among the type's.
    int child_by_id(int parent, qt::QTAtomType type, qt::QTAtomID id, int* index = nullptr) const;
    // A leaf's data; null (size 0) for an atom with children.
    const uint8_t* data(int node, uint32_t& size) const;

private:
    const uint8_t* bytes_ = nullptr;
    std::vector<AtomNode> nodes_;
};

// The bytes of a new, empty container.
std::vector<uint8_t> empty_container();

void fill_atom_entries(qt::Calls& calls);

}  // namespace tolvar::engine
