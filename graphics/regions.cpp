#include "graphics/regions.h"

#include "core/errors.h"

namespace tolvar {

HRGN region_from_value(Value region) {
    if (tag_of(region) != T_POINTER) raise_error(ERR_TYPE, region);
    return cell_data_pointer<HRGN__>(region);
}

}  // namespace tolvar
