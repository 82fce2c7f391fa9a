#include "graphics/regions.h"

#include <unordered_map>

#include "core/errors.h"

namespace tolvar {

// The regions made here and not deleted, each with its mark: held by a
// drag.
static std::unordered_map<HRGN, bool>& live_regions() {
    static std::unordered_map<HRGN, bool> regions;
    return regions;
}

Value make_region_value(HRGN region) {
    if (region) live_regions().emplace(region, false);
    return make_plain_pointer(region);
}

HRGN region_from_value(Value region) {
    if (tag_of(region) != T_POINTER || pointer_kind(region) != PK_POINTER) raise_error(ERR_TYPE, region);
    HRGN handle = cell_data_pointer<HRGN__>(region);
    if (!handle || !live_regions().contains(handle)) raise_error(ERR_TYPE, region);
    return handle;
}

void dispose_region_value(Value region) {
    HRGN handle = region_from_value(region);
    if (region_is_held(handle)) raise_error(ERR_TYPE, region);
    dispose_region(handle);
    cell_of(region)->word1 = 0;
}

void dispose_region(HRGN region) {
    if (live_regions().erase(region)) DeleteObject(region);
}

HRGN hold_region(Value region) {
    HRGN handle = region_from_value(region);
    bool& held = live_regions()[handle];
    if (held) raise_error(ERR_TYPE, region);
    held = true;
    return handle;
}

void release_region(HRGN region) {
    if (auto i = live_regions().find(region); i != live_regions().end()) i->second = false;
}

bool region_is_held(HRGN region) {
    auto i = live_regions().find(region);
    return i != live_regions().end() && i->second;
}

bool region_is_empty(HRGN region) {
    HRGN empty = CreateRectRgn(0, 0, 0, 0);
    bool equal = EqualRgn(region, empty);
    DeleteObject(empty);
    return equal;
}

RECT region_bounds(HRGN region) {
    RECT r{0, 0, 0, 0};
    GetRgnBox(region, &r);
    return r;
}

void set_rect_region(HRGN region, const RECT& r) { SetRectRgn(region, r.left, r.top, r.right, r.bottom); }

}  // namespace tolvar
