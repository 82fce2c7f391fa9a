// The engine's atom containers through the call table: the published
// layout byte for byte, children found by index and id, data replaced,
// children inserted from another container and removed; and the
// containers and atoms it refuses (damaged bytes, foreign handles,
// duplicate ids, data under an atom with children).
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/test_support.h"
#include "tests/support/ui/movie_fixture.h"
#include "ui/movie/engine/atom_containers.h"
#include "ui/movie/engine/movie_engine.h"
#include "ui/movie/quicktime.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

using Bytes = std::vector<uint8_t>;

class AtomContainers : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_EQ(quicktime.qt_new_atom_container(&c), 0);
    }
    Bytes bytes() const {
        auto* p = reinterpret_cast<const uint8_t*>(*c);
        return Bytes(p, p + quicktime.get_handle_size(c));
    }
    qt::OSErr insert(qt::QTAtom parent, const char (&type)[5], qt::QTAtomID id, const std::string& data = "",
                     qt::QTAtom* atom = nullptr, int16_t index = 0) {
        return quicktime.qt_insert_child(c, parent, qt::four_chars(type), id, index, int32_t(data.size()),
                                         const_cast<char*>(data.data()), atom);
    }
    qt::QTAtomContainer c = nullptr;
};

void header(Bytes& b, uint32_t size, const char* type, uint32_t id, uint16_t children) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(size >> (24 - 8 * i)));
    b.insert(b.end(), type, type + 4);
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(id >> (24 - 8 * i)));
    b.push_back(0), b.push_back(0);
    b.push_back(uint8_t(children >> 8)), b.push_back(uint8_t(children));
    b.insert(b.end(), 4, 0);
}

TEST_F(AtomContainers, ThePublishedLayout) {
    Bytes empty(12, 0);
    header(empty, 20, "sean", 1, 0);
    EXPECT_EQ(bytes(), empty);
    // A leaf and a parent with a leaf under it.
    qt::QTAtom parent = 0, leaf = 0;
    ASSERT_EQ(insert(0, "dflt", 1, "", &parent), 0);
    ASSERT_EQ(insert(parent, "name", 7, "ab", &leaf), 0);
    ASSERT_EQ(insert(0, "sprt", 3, "xyz"), 0);
    Bytes expected(12, 0);
    header(expected, 20 + 42 + 23, "sean", 1, 2);
    header(expected, 42, "dflt", 1, 1);
    header(expected, 22, "name", 7, 0);
    expected.push_back('a'), expected.push_back('b');
    header(expected, 23, "sprt", 3, 0);
    expected.insert(expected.end(), {'x', 'y', 'z'});
    EXPECT_EQ(bytes(), expected);
    EXPECT_EQ(parent, 32) << "an atom is its offset";
    EXPECT_EQ(leaf, 52);
    // The bytes read back as the engine's sprite media reads them.
    engine::AtomTree tree;
    Bytes b = bytes();
    ASSERT_TRUE(tree.read(b.data(), b.size()));
    EXPECT_EQ(tree.nodes().size(), 4u);
}

TEST_F(AtomContainers, ChildrenByIndexAndIdDataReplacedAndRemoved) {
    qt::QTAtom a = 0, b = 0;
    ASSERT_EQ(insert(0, "sprt", 5, "first", &a), 0);
    ASSERT_EQ(insert(0, "sprt", 9, "second", &b), 0);
    ASSERT_EQ(insert(0, "sprt", 2, "front", nullptr, 1), 0) << "index 1: before the others of its type";
    qt::QTAtomID id = 0;
    EXPECT_EQ(quicktime.qt_find_child_by_index(c, 0, qt::four_chars("sprt"), 1, &id), 32);
    EXPECT_EQ(id, 2);
    int16_t index = 0;
    EXPECT_NE(quicktime.qt_find_child_by_id(c, 0, qt::four_chars("sprt"), 9, &index), 0);
    EXPECT_EQ(index, 3);
    EXPECT_EQ(quicktime.qt_find_child_by_index(c, 0, qt::four_chars("sprt"), 4, nullptr), 0);
    EXPECT_EQ(quicktime.qt_find_child_by_id(c, 0, qt::four_chars("imag"), 9, nullptr), 0);
    // An id already there, or an index past the end, is refused.
    EXPECT_EQ(insert(0, "sprt", 9, "again"), qt::DUPLICATE_ATOM);
    EXPECT_EQ(insert(0, "sprt", 11, "", nullptr, 9), -2104);
    // Id 0 asks for a new one.
    qt::QTAtom fresh = 0;
    ASSERT_EQ(insert(0, "sprt", 0, "", &fresh), 0);
    EXPECT_EQ(quicktime.qt_find_child_by_id(c, 0, qt::four_chars("sprt"), 10, nullptr), fresh);
    // Data replaced, longer then shorter.
    qt::QTAtom second = quicktime.qt_find_child_by_id(c, 0, qt::four_chars("sprt"), 9, nullptr);
    char longer[] = "a much longer value";
    EXPECT_EQ(quicktime.qt_set_atom_data(c, second, int32_t(std::strlen(longer)), longer), 0);
    char one[] = "z";
    EXPECT_EQ(quicktime.qt_set_atom_data(c, quicktime.qt_find_child_by_id(c, 0, qt::four_chars("sprt"), 5, nullptr), 1, one), 0);
    engine::AtomTree tree;
    Bytes all = bytes();
    ASSERT_TRUE(tree.read(all.data(), all.size()));
    uint32_t size;
    const uint8_t* data = tree.data(tree.child_by_id(0, qt::four_chars("sprt"), 9), size);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), size), longer);
    data = tree.data(tree.child_by_id(0, qt::four_chars("sprt"), 5), size);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), size), "z");
    // Removing the root's children leaves the empty container.
    EXPECT_EQ(quicktime.qt_remove_children(c, 0), 0);
    EXPECT_EQ(quicktime.get_handle_size(c), 32);
}

TEST_F(AtomContainers, ChildrenCopiedFromAnotherContainer) {
    qt::QTAtomContainer sprite = nullptr;
    ASSERT_EQ(quicktime.qt_new_atom_container(&sprite), 0);
    char layer[] = {0, 3};
    ASSERT_EQ(quicktime.qt_insert_child(sprite, 0, 5, 1, 0, 2, layer, nullptr), 0);
    ASSERT_EQ(quicktime.qt_insert_child(sprite, 0, 4, 1, 0, 2, layer, nullptr), 0);
    qt::QTAtom atom = 0;
    ASSERT_EQ(insert(0, "sprt", 1, "", &atom), 0);
    ASSERT_EQ(quicktime.qt_insert_children(c, atom, sprite), 0);
    EXPECT_NE(quicktime.qt_find_child_by_index(c, atom, 5, 1, nullptr), 0);
    EXPECT_NE(quicktime.qt_find_child_by_index(c, atom, 4, 1, nullptr), 0);
    EXPECT_EQ(quicktime.get_handle_size(c), 32 + 20 + 2 * 22);
    // Again: the same type and id under the same atom.
    EXPECT_EQ(quicktime.qt_insert_children(c, atom, sprite), qt::DUPLICATE_ATOM);
    // A container into itself: its children as they were, copied.
    qt::QTAtom other = 0;
    ASSERT_EQ(insert(0, "sprt", 2, "", &other), 0);
    int32_t before = quicktime.get_handle_size(c);
    EXPECT_EQ(quicktime.qt_insert_children(c, other, c), 0);
    EXPECT_EQ(quicktime.get_handle_size(c), before + before - 32);
    engine::AtomTree tree;
    Bytes b = bytes();
    ASSERT_TRUE(tree.read(b.data(), b.size()));
    EXPECT_EQ(quicktime.qt_dispose_atom_container(sprite), 0);
}

TEST_F(AtomContainers, WhatIsRefused) {
    int32_t live = movie_engine_live_objects();
    // Data under an atom with children, children under an atom with data.
    qt::QTAtom parent = 0, leaf = 0;
    ASSERT_EQ(insert(0, "dflt", 1, "", &parent), 0);
    ASSERT_EQ(insert(parent, "imct", 1, ""), 0);
    ASSERT_EQ(insert(0, "name", 1, "data", &leaf), 0);
    char x[] = "x";
    EXPECT_EQ(quicktime.qt_set_atom_data(c, parent, 1, x), qt::NOT_LEAF_ATOM);
    EXPECT_EQ(insert(leaf, "sprt", 1), qt::INVALID_ATOM_REFERENCE);
    EXPECT_EQ(quicktime.qt_set_atom_data(c, 0, 1, x), qt::INVALID_ATOM_REFERENCE) << "the root holds no data";
    EXPECT_EQ(quicktime.qt_set_atom_data(c, 33, 1, x), qt::INVALID_ATOM_REFERENCE) << "no atom begins there";
    // A handle that is no container, one that is damaged, one never made.
    qt::Handle plain = quicktime.new_handle(40);
    std::memset(*plain, 0, 40);
    EXPECT_EQ(quicktime.qt_remove_children(plain, 0), qt::INVALID_ATOM_CONTAINER);
    Bytes b = bytes();
    b[12 + 3] = uint8_t(b[12 + 3] + 200);  // the root's size beyond the bytes
    std::memcpy(*c, b.data(), b.size());
    EXPECT_EQ(insert(0, "sprt", 4), qt::INVALID_ATOM_CONTAINER);
    EXPECT_EQ(quicktime.qt_find_child_by_index(c, 0, qt::four_chars("dflt"), 1, nullptr), 0);
    char made_up[64] = {};
    char* master = made_up;
    EXPECT_EQ(quicktime.qt_dispose_atom_container(&master), qt::NIL_HANDLE);
    EXPECT_EQ(quicktime.qt_dispose_atom_container(plain), qt::INVALID_ATOM_CONTAINER);
    quicktime.dispose_handle(plain);
    EXPECT_EQ(movie_engine_live_objects(), live);
}

}  // namespace
