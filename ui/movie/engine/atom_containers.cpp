#include "ui/movie/engine/atom_containers.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/value.h"
#include "ui/movie/engine/engine_memory.h"

namespace tolvar::engine {

namespace {

// Deeper than any sprite sample nests.
constexpr int MAX_DEPTH = 32;
constexpr qt::OSErr ATOM_INDEX_INVALID = -2104;

void atom_header(uint8_t* p, uint32_t size, qt::QTAtomType type, qt::QTAtomID id, uint16_t children) {
    std::memset(p, 0, ATOM_HEADER);
    write_be32(p, size);
    write_be32(p + 4, type);
    write_be32(p + 8, static_cast<uint32_t>(id));
    write_be16(p + 14, children);
}

// Reads the atom at offset, inside [offset, end), and its children.
bool read_atom(const uint8_t* bytes, uint32_t offset, uint32_t end, int parent, int depth, std::vector<AtomNode>& nodes) {
    if (depth > MAX_DEPTH || end - offset < ATOM_HEADER) return false;
    const uint8_t* h = bytes + offset;
    AtomNode n;
    n.offset = offset;
    n.size = read_be32(h);
    n.type = read_be32(h + 4);
    n.id = static_cast<qt::QTAtomID>(read_be32(h + 8));
    n.child_count = read_be16(h + 14);
    n.parent = parent;
    if (n.size < ATOM_HEADER || n.size > end - offset) return false;
    int index = static_cast<int>(nodes.size());
    nodes.push_back(n);
    if (parent >= 0) {
        int last = nodes[parent].first_child;
        if (last < 0) {
            nodes[parent].first_child = index;
        } else {
            while (nodes[last].next_sibling >= 0) last = nodes[last].next_sibling;
            nodes[last].next_sibling = index;
        }
    }
    // The children fill the atom.
    uint32_t at = offset + ATOM_HEADER, atom_end = offset + n.size;
    for (uint16_t c = 0; c < n.child_count; ++c) {
        size_t child = nodes.size();
        if (!read_atom(bytes, at, atom_end, index, depth + 1, nodes)) return false;
        at += nodes[child].size;
    }
    return n.child_count == 0 || at == atom_end;
}

// The nodes from the root down to the node.
std::vector<int> path_to(const AtomTree& tree, int node) {
    std::vector<int> path;
    for (int n = node; n >= 0; n = tree.nodes()[n].parent) path.push_back(n);
    return path;
}

// A container handle read whole, or the code that refuses it.
struct Container {
    qt::Handle handle;
    uint8_t* bytes = nullptr;
    uint32_t size = 0;
    AtomTree tree;
    qt::OSErr read(qt::Handle h) {
        handle = h;
        if (!handle_bytes(h, bytes, size)) return qt::NIL_HANDLE;
        return tree.read(bytes, size) ? qt::NO_ERR : qt::INVALID_ATOM_CONTAINER;
    }
};

// The bytes put in at offset, inside the node's atom: the node and every
// atom above it grow by their length, and the node counts added_children
// more. The bytes are copied before the handle grows, as they may be its
// own.
qt::OSErr splice(Container& c, int node, uint32_t at, const uint8_t* inserted, uint32_t length, int added_children) {
    if (length > MAX_BLOCK - c.size) return qt::MEMORY_FULL;
    std::vector<uint8_t> copy;
    try {
        copy.assign(inserted, inserted + length);
    } catch (const std::bad_alloc&) {
        return qt::MEMORY_FULL;
    }
    std::vector<int> path = path_to(c.tree, node);
    uint32_t old_size = c.size;
    if (!resize_handle(c.handle, old_size + length)) return qt::MEMORY_FULL;
    handle_bytes(c.handle, c.bytes, c.size);
    std::memmove(c.bytes + at + length, c.bytes + at, old_size - at);
    if (length) std::memcpy(c.bytes + at, copy.data(), length);
    for (int n : path) {
        const AtomNode& a = c.tree.nodes()[n];
        write_be32(c.bytes + a.offset, a.size + length);
    }
    const AtomNode& target = c.tree.nodes()[node];
    write_be16(c.bytes + target.offset + 14, static_cast<uint16_t>(target.child_count + added_children));
    return qt::NO_ERR;
}

// The bytes [at, at + length) taken out of the node's atom, which then
// counts children children.
void cut(Container& c, int node, uint32_t at, uint32_t length, uint16_t children) {
    std::vector<int> path = path_to(c.tree, node);
    std::memmove(c.bytes + at, c.bytes + at + length, c.size - at - length);
    for (int n : path) {
        const AtomNode& a = c.tree.nodes()[n];
        write_be32(c.bytes + a.offset, a.size - length);
    }
    write_be16(c.bytes + c.tree.nodes()[node].offset + 14, children);
    resize_handle(c.handle, c.size - length);
}

// A leaf holds data; an atom with children, or none and no data, may take
// children.
bool may_have_children(const AtomNode& n) { return n.child_count > 0 || n.data_size() == 0; }

qt::OSErr qt_new_atom_container(qt::QTAtomContainer* container) {
    if (!container) return qt::PARAMETER_ERROR;
    *container = nullptr;
    try {
        std::vector<uint8_t> bytes = empty_container();
        *container = new_handle_of(bytes.data(), static_cast<uint32_t>(bytes.size()));
    } catch (const std::bad_alloc&) {
    }
    return *container ? qt::NO_ERR : qt::MEMORY_FULL;
}

qt::OSErr qt_dispose_atom_container(qt::QTAtomContainer container) {
    Container c;
    if (qt::OSErr e = c.read(container)) return e;
    free_handle(container);
    return qt::NO_ERR;
}

qt::QTAtom qt_find_child_by_index(qt::QTAtomContainer container, qt::QTAtom parent, qt::QTAtomType type,
                                  int16_t index, qt::QTAtomID* id) {
    Container c;
    if (c.read(container) != qt::NO_ERR) return 0;
    int p = c.tree.node_of(parent);
    int n = p < 0 ? -1 : c.tree.child(p, type, index);
    if (n < 0) return 0;
    if (id) *id = c.tree.nodes()[n].id;
    return c.tree.atom_of(n);
}

qt::QTAtom qt_find_child_by_id(qt::QTAtomContainer container, qt::QTAtom parent, qt::QTAtomType type,
                               qt::QTAtomID id, int16_t* index) {
    Container c;
    if (c.read(container) != qt::NO_ERR) return 0;
    int p = c.tree.node_of(parent);
    int i = 0;
    int n = p < 0 ? -1 : c.tree.child_by_id(p, type, id, &i);
    if (n < 0) return 0;
    if (index) *index = static_cast<int16_t>(i);
    return c.tree.atom_of(n);
}

qt::OSErr qt_set_atom_data(qt::QTAtomContainer container, qt::QTAtom atom, int32_t size, void* data) {
    Container c;
    if (qt::OSErr e = c.read(container)) return e;
    int n = c.tree.node_of(atom);
    if (n <= 0) return qt::INVALID_ATOM_REFERENCE;  // the root holds atoms, never data
    if (size < 0 || (size > 0 && !data) || size > int32_t(MAX_BLOCK)) return qt::PARAMETER_ERROR;
    AtomNode a = c.tree.nodes()[n];
    if (a.child_count > 0) return qt::NOT_LEAF_ATOM;
    uint32_t old_data = a.data_size();
    qt::OSErr e = splice(c, n, a.data_offset(), static_cast<const uint8_t*>(data), uint32_t(size), 0);
    if (e) return e;
    // The new data now lies before the old, which goes.
    Container after;
    if (after.read(container) != qt::NO_ERR) return qt::INVALID_ATOM_CONTAINER;
    cut(after, n, a.data_offset() + uint32_t(size), old_data, 0);
    return qt::NO_ERR;
}

qt::OSErr qt_insert_child(qt::QTAtomContainer container, qt::QTAtom parent, qt::QTAtomType type, qt::QTAtomID id,
                          int16_t index, int32_t size, void* data, qt::QTAtom* atom) {
    if (atom) *atom = 0;
    Container c;
    if (qt::OSErr e = c.read(container)) return e;
    int p = c.tree.node_of(parent);
    if (p < 0) return qt::INVALID_ATOM_REFERENCE;
    if (size < 0 || (size > 0 && !data) || size > int32_t(MAX_BLOCK)) return qt::PARAMETER_ERROR;
    const AtomNode& under = c.tree.nodes()[p];
    if (!may_have_children(under)) return qt::INVALID_ATOM_REFERENCE;
    int of_type = 0;
    qt::QTAtomID largest = 0;
    for (int n = under.first_child; n >= 0; n = c.tree.nodes()[n].next_sibling) {
        if (c.tree.nodes()[n].type != type) continue;
        ++of_type;
        largest = std::max(largest, c.tree.nodes()[n].id);
    }
    if (id == 0) id = largest + 1;  // a new id of the type
    if (c.tree.child_by_id(p, type, id) >= 0) return qt::DUPLICATE_ATOM;
    if (index < 0 || index > of_type + 1) return ATOM_INDEX_INVALID;
    // Before the index-th of the type, or after the last child.
    uint32_t at = under.offset + under.size;
    if (index > 0 && index <= of_type) at = c.tree.nodes()[c.tree.child(p, type, index)].offset;
    std::vector<uint8_t> bytes;
    try {
        bytes.resize(ATOM_HEADER + size_t(size));
    } catch (const std::bad_alloc&) {
        return qt::MEMORY_FULL;
    }
    atom_header(bytes.data(), ATOM_HEADER + uint32_t(size), type, id, 0);
    if (size > 0) std::memcpy(bytes.data() + ATOM_HEADER, data, size_t(size));
    if (qt::OSErr e = splice(c, p, at, bytes.data(), static_cast<uint32_t>(bytes.size()), 1)) return e;
    if (atom) *atom = static_cast<qt::QTAtom>(at);
    return qt::NO_ERR;
}

qt::OSErr qt_insert_children(qt::QTAtomContainer container, qt::QTAtom parent, qt::QTAtomContainer children) {
    Container source;
    if (qt::OSErr e = source.read(children)) return e;
    Container c;
    if (qt::OSErr e = c.read(container)) return e;
    int p = c.tree.node_of(parent);
    if (p < 0) return qt::INVALID_ATOM_REFERENCE;
    if (!may_have_children(c.tree.nodes()[p])) return qt::INVALID_ATOM_REFERENCE;
    const AtomNode& root = source.tree.nodes()[0];
    for (int n = root.first_child; n >= 0; n = source.tree.nodes()[n].next_sibling) {
        const AtomNode& a = source.tree.nodes()[n];
        if (c.tree.child_by_id(p, a.type, a.id) >= 0) return qt::DUPLICATE_ATOM;
    }
    const AtomNode& under = c.tree.nodes()[p];
    return splice(c, p, under.offset + under.size, source.bytes + root.data_offset(), root.data_size(),
                  root.child_count);
}

qt::OSErr qt_remove_children(qt::QTAtomContainer container, qt::QTAtom atom) {
    Container c;
    if (qt::OSErr e = c.read(container)) return e;
    int n = c.tree.node_of(atom);
    if (n < 0) return qt::INVALID_ATOM_REFERENCE;
    const AtomNode& a = c.tree.nodes()[n];
    if (a.child_count == 0) return qt::NO_ERR;  // a leaf keeps its data
    cut(c, n, a.data_offset(), a.data_size(), 0);
    return qt::NO_ERR;
}

}  // namespace

bool AtomTree::read(const uint8_t* bytes, size_t size) {
    bytes_ = bytes;
    nodes_.clear();
    if (!bytes || size < CONTAINER_HEADER + ATOM_HEADER || size > MAX_BLOCK) return false;
    try {
        if (!read_atom(bytes, CONTAINER_HEADER, static_cast<uint32_t>(size), -1, 0, nodes_)) return false;
    } catch (const std::bad_alloc&) {
        nodes_.clear();
        return false;
    }
    return nodes_[0].type == ROOT_ATOM_TYPE;
}

int AtomTree::node_of(qt::QTAtom atom) const {
    if (nodes_.empty()) return -1;
    if (atom == 0) return 0;
    for (size_t i = 1; i < nodes_.size(); ++i) {
        if (nodes_[i].offset == static_cast<uint32_t>(atom)) return static_cast<int>(i);
    }
    return -1;
}

int AtomTree::child(int parent, qt::QTAtomType type, int index) const {
    if (parent < 0 || index < 1) return -1;
    for (int n = nodes_[parent].first_child; n >= 0; n = nodes_[n].next_sibling) {
        if (nodes_[n].type == type && --index == 0) return n;
    }
    return -1;
}

int AtomTree::child_by_id(int parent, qt::QTAtomType type, qt::QTAtomID id, int* index) const {
    if (parent < 0) return -1;
    int i = 0;
    for (int n = nodes_[parent].first_child; n >= 0; n = nodes_[n].next_sibling) {
        if (nodes_[n].type != type) continue;
        ++i;
        if (nodes_[n].id != id) continue;
        if (index) *index = i;
        return n;
    }
    return -1;
}

const uint8_t* AtomTree::data(int node, uint32_t& size) const {
    size = 0;
    if (node < 0 || nodes_[node].child_count > 0) return nullptr;
    size = nodes_[node].data_size();
    return bytes_ + nodes_[node].data_offset();
}

std::vector<uint8_t> empty_container() {
    std::vector<uint8_t> bytes(CONTAINER_HEADER + ATOM_HEADER, 0);
    atom_header(bytes.data() + CONTAINER_HEADER, ATOM_HEADER, ROOT_ATOM_TYPE, 1, 0);
    return bytes;
}

void fill_atom_entries(qt::Calls& calls) {
    calls.qt_new_atom_container = qt_new_atom_container;
    calls.qt_dispose_atom_container = qt_dispose_atom_container;
    calls.qt_find_child_by_index = qt_find_child_by_index;
    calls.qt_find_child_by_id = qt_find_child_by_id;
    calls.qt_set_atom_data = qt_set_atom_data;
    calls.qt_insert_child = qt_insert_child;
    calls.qt_insert_children = qt_insert_children;
    calls.qt_remove_children = qt_remove_children;
}

}  // namespace tolvar::engine
