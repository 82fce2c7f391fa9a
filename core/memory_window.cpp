// The memory window: a bar 8 pixels high across one of the image's windows
// that shows each zone, in its own colour, split into its used part and its
// free part (the free part's upper half in the free colour). The bar is
// repainted incrementally: a zone that kept its place has only the change
// of its used part painted, as a strip 4 pixels high.
#include "core/memory_window.h"

#include <cmath>

#include "core/collector.h"
#include "core/current_object.h"
#include "core/registration.h"
#include "core/seams.h"
#include "core/zone_report.h"

namespace tolvar {

namespace {

constexpr uint16_t zone_colours[ZONE_COUNT][3] = {
    {23297, 50000, 23675},  // symbols
    {23297, 50000, 40788},  // lisp stack
    {38722, 23297, 50000},  // Prolog stack
    {23297, 42099, 50000},  // cells
    {23297, 24985, 50000},  // heap
    {50000, 23297, 44165},  // reserve
    {50000, 23297, 27052},  // native stack
};

// The language object whose window shows the bar (a root of the
// collector), no_value before setup-memory-window.
Value memory_window = no_value;
uint16_t free_colour[3] = {};
// For each zone, the end of its used part and its end, in pixels from the
// bar's left edge, as last painted.
int32_t used_ends[ZONE_COUNT] = {};
int32_t zone_ends[ZONE_COUNT] = {};

void mark_memory_window() { gc_mark(memory_window); }

void fill(int32_t left, int32_t top, int32_t right, int32_t bottom, const uint16_t* rgb) {
    seam::paint_memory_strip(left, top, right, bottom, rgb);
}

void paint_bar() {
    if (memory_window == no_value) return;
    ZoneReport report = zone_report();
    double total = 0;
    for (int i = 0; i < ZONE_COUNT; ++i) total += double(report.size[i]) * zone_unit_sizes[i];
    if (total <= 0) return;
    int32_t width = seam::begin_memory_bar(memory_window);
    if (width < 0) return;
    double scale = width / total;
    double start = 0;
    int32_t previous_end = 0;  // the previous zone's end at the last painting
    for (int i = 0; i < ZONE_COUNT; ++i) {
        double size = double(report.size[i]) * zone_unit_sizes[i];
        double used = double(report.size[i] - report.free[i]) * zone_unit_sizes[i];
        auto x0 = static_cast<int32_t>(std::floor(start));
        auto used_end = static_cast<int32_t>(std::floor(start + std::ceil(used * scale)));
        start += size * scale;
        auto end = static_cast<int32_t>(std::floor(start));
        const uint16_t* colour = zone_colours[i];
        if (x0 == previous_end && end == zone_ends[i]) {
            if (used_end > used_ends[i]) fill(used_ends[i], 0, used_end, 4, colour);
            else if (used_end < used_ends[i]) fill(used_end, 0, used_ends[i], 4, free_colour);
        } else {
            fill(x0, 0, used_end, 8, colour);
            fill(used_end, 0, end, 4, free_colour);
            fill(used_end, 4, end, 8, colour);
        }
        previous_end = zone_ends[i];
        used_ends[i] = used_end;
        zone_ends[i] = end;
    }
    seam::end_memory_bar(free_colour);
}

Value p_update_memory() {
    paint_bar();
    return no_value;
}

Value p_paint_memory() {
    for (int i = 0; i < ZONE_COUNT; ++i) used_ends[i] = zone_ends[i] = 0;
    paint_bar();
    return no_value;
}

// The zone under the horizontal coordinate (the cdr of a point) in the
// last painted bar; 6, the native stack, beyond its end and left of it.
Value p_find_zone(Value point) {
    int32_t x = is_pair(point) ? fixnum_payload(cdr(point)) : 0;
    if (x < 0) return make_fixnum(6);
    for (int i = 0; i < ZONE_COUNT - 1; ++i) {
        if (x < zone_ends[i]) return make_fixnum(i);
    }
    return make_fixnum(6);
}

// A colour value's channels: each element's low 16 bits, 0 for a missing
// one.
void read_colour(Value colour, uint16_t (&rgb)[3]) {
    for (uint16_t& channel : rgb) {
        channel = is_pair(colour) ? static_cast<uint16_t>(car(colour) & 0xFFFF) : 0;
        colour = is_pair(colour) ? cdr(colour) : nil;
    }
}

// The window of self becomes the memory window, colour2 its free colour;
// colour1 and n have no effect.
Value p_setup_memory_window(Value, Value colour2, Value) {
    Value object = self;
    seam::check_memory_window(object);
    read_colour(colour2, free_colour);
    memory_window = object;
    return no_value;
}

}  // namespace

void register_memory_window_primitives() {
    memory_window = no_value;
    for (int i = 0; i < ZONE_COUNT; ++i) used_ends[i] = zone_ends[i] = 0;
    add_root_marker(mark_memory_window);
    register_subr0("update-memory", p_update_memory);
    register_subr0("paint-memory", p_paint_memory);
    register_subr1("find-zone", p_find_zone);
    register_subr3("setup-memory-window", p_setup_memory_window);
}

}  // namespace tolvar
