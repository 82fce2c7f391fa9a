// The composition of the layers: fills the seams through which the lower
// layers call the higher ones (core/seams.h, system/seams.h, ui/seams.h,
// the resource reader of library/format.h) with the Windows versions. Both
// entry programs call it first.
#pragma once

namespace tolvar {

void install_program_services();

}  // namespace tolvar
