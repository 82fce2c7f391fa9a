// The collector: reclaiming cells and bodies, sliding bodies down with
// every reference fixed, the conservative stack scan, permanent cells.
#include <cstring>
#include <string>

#include "core/collector.h"
#include "core/definitions.h"
#include "core/eval.h"
#include "core/object_records.h"
#include "core/reals.h"
#include "core/registration.h"
#include "core/strings.h"
#include "core/symbols.h"
#include "library/classes.h"
#include "library/slots.h"
#include "tests/support/forms.h"
#include "tests/support/test_support.h"

using namespace tolvar;
using namespace tolvar::test;

// Drives collections by hand or by sheer allocation, then inspects both the surviving values and
// the collector's own structures. Survivors are held in native locals, in other cells or in a
// permanent cell, and are read again after collect_garbage may have moved their bodies. Two chains
// are walked directly: the indirect cells, linked through word0 in the order of their bodies, and
// the free cells, linked through word1. Tests that compare heap_top or chain lengths need to
// control when a collection happens.
class Collector : public BootedTest {};

static uint32_t live_cells() { return cell_count - free_cell_count; }

TEST_F(Collector, LongRunsReuseCellsAndBodies) {
    Value kept = make_string_from_c("kept");
    // Many times the cell zone and the heap.
    for (int i = 0; i < 200000; ++i) {
        // Each round drops one string and one pair, so 200,000 rounds can finish only if dead
        // cells and bodies are reused.
        Value s = make_string_from_c("a string that dies at once, again and again");
        cons(s, nil);
    }
    EXPECT_GT(collection_count, 1u);
    EXPECT_STREQ(string_chars(kept), "kept");
}

TEST_F(Collector, BodiesSlideDownAndReferencesFollow) {
    // The garbage must still lie in the heap when top is read below; an earlier collection would
    // leave nothing for the explicit one to reclaim.
    NoGcStress no_stress;
    std::string texts[50];
    Value strings[50];
    for (int i = 0; i < 50; ++i) {
        texts[i] = "string number " + std::to_string(i);
        strings[i] = make_string_from_c(texts[i].c_str());
        // A dead body after each live one leaves a gap, so the later strings have to move and
        // their cells must be given new addresses.
        make_string_from_c("garbage between the live bodies");
    }
    Value real = make_float(2.5);
    Value klass = make_language_class("collected-class", nullptr, nil);
    set_symbol_global_value(find_symbol("collected-class"), nil);  // held by the local only
    Value instance = instantiate_class(klass);
    Value in_list = list({make_string_from_c("inside a list"), real});
    uint8_t* top = heap_top;
    collect_garbage(0);
    EXPECT_LT(heap_top, top);
    for (int i = 0; i < 50; ++i) EXPECT_STREQ(string_chars(strings[i]), texts[i].c_str());
    EXPECT_EQ(real_value(real), 2.5);
    EXPECT_EQ(class_of(instance), klass);
    EXPECT_EQ(class_record(klass)->klass, klass);
    EXPECT_STREQ(string_chars(car(in_list)), "inside a list");
    EXPECT_EQ(real_value(car(cdr(in_list))), 2.5);
    // Bodies lie one after the other from the head's body on.
    Cell* head = cell_at(indirect_chain_head);
    uint8_t* expected = reinterpret_cast<uint8_t*>(head->word1);
    for (uint32_t c = indirect_chain_head; c != indirect_sentinel; c = payload_of(cell_at(c)->word0)) {
        EXPECT_EQ(reinterpret_cast<uint8_t*>(cell_at(c)->word1), expected);
        // Bodies start on even addresses, so an odd size is rounded up: a body of 5 bytes moves
        // the expected address on by 6.
        expected += (indirect_body_size(cell_at(c)) + 1) & ~1u;
    }
    EXPECT_EQ(heap_top, expected);
}

TEST_F(Collector, AValueInANativeLocalSurvives) {
    volatile int spin = 0;
    Value local = make_string_from_c("only in a local");
    for (int i = 0; i < 3; ++i) {
        collect_garbage(0);
        spin = spin + 1;
    }
    EXPECT_STREQ(string_chars(local), "only in a local");
}

TEST_F(Collector, FreeCountIsTheCellsNeitherLiveNorPermanent) {
    collect_garbage(0);
    uint32_t permanent = 0;
    // Cells are 8 bytes apart and the walk starts at offset 8, past the reserved cell at 0; three
    // cells would be visited at 8, 16 and 24.
    for (uint32_t offset = 8; offset < 8 + 8 * cell_count; offset += 8) {
        if (cell_at(offset)->word0 & PERMANENT_BIT) ++permanent;
    }
    EXPECT_GT(permanent, 100u);  // the primitive cells and symbol names
    EXPECT_GE(live_cells(), permanent);
    EXPECT_EQ(free_cell_count + live_cells(), cell_count);
    uint32_t n = 0;
    // Offset 0 can end the list because the reserved cell there is not one of the counted cells.
    for (uint32_t c = free_list; c != 0; c = payload_of(cell_at(c)->word1)) ++n;
    EXPECT_EQ(n, free_cell_count);
}

TEST_F(Collector, WhatAPermanentCellHoldsIsNeverFreed) {
    // A quoted constant of defined code, made permanent, then changed.
    Value code = list({num(1), num(2)});
    protect_value(code);
    // The store comes after the pair was made permanent, so the new string is an ordinary one
    // reachable through a permanent cell. A collector that skipped the contents of permanent cells
    // would free it.
    set_car_raw(code, make_string_from_c("stored later"));
    Value code_cell = code;
    code = nil;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 1000; ++j) make_string_from_c("churn");
        collect_garbage(0);
    }
    EXPECT_STREQ(string_chars(car(code_cell)), "stored later");
}

TEST_F(Collector, WhenEveryBodyDiesOnlyTheHeadAndTheSentinelRemain) {
    NoGcStress no_stress;
    for (int i = 0; i < 100; ++i) make_string_from_c("dies");
    collect_garbage(0);
    collect_garbage(0);
    // Everything made at boot is permanent or reachable; what is left in the
    // chain after the boot bodies holds no dead body.
    uint32_t chain = 0;
    for (uint32_t c = indirect_chain_head; c != indirect_sentinel; c = payload_of(cell_at(c)->word0)) ++chain;
    uint8_t* top = heap_top;
    for (int i = 0; i < 100; ++i) make_string_from_c("dies too");
    collect_garbage(0);
    uint32_t again = 0;
    for (uint32_t c = indirect_chain_head; c != indirect_sentinel; c = payload_of(cell_at(c)->word0)) ++again;
    // The second batch of garbage must leave the same chain length and the same heap top as the
    // first; one leaked body would raise both.
    EXPECT_EQ(again, chain);
    EXPECT_EQ(heap_top, top);
}

class MillionCells : public ZonesTest {
    MemoryProfile profile() override { return {1000, 10000, 1000, 1048000, 100000, 10000, 1000000, 0, 0}; }
    uint32_t total_bytes() override { return 9u << 20; }
};

TEST_F(MillionCells, AMillionCellListIsMarkedWithoutDeepRecursion) {
    NoGcStress no_stress;
    Value list_value = nil;
    for (int i = 0; i < 1000000; ++i) list_value = cons(make_fixnum(i), list_value);
    // And a deep nesting along the car.
    Value deep = nil;
    // Each cons puts the previous value in the car, giving (nil), ((nil)) and so on, so following
    // the cdr alone does not reach the depth.
    for (int i = 0; i < 20000; ++i) deep = cons(deep, nil);
    collect_garbage(0);
    uint32_t n = 0;
    for (Value l = list_value; is_pair(l); l = cdr(l)) ++n;
    EXPECT_EQ(n, 1000000u);
    // Consing at the front puts the last number made, 999999, at the head.
    EXPECT_EQ(car(list_value), make_fixnum(999999));
    EXPECT_TRUE(is_pair(deep));
}
