// Reference numbers of open resource files: 1 to 256, handed out in a
// circle so that a freed number is not reused until the cursor comes round
// again. 0 and -1 name no file.
#pragma once

#include <cstdint>

#include "system/file_layer.h"

namespace tolvar {

constexpr int REFNUM_COUNT = 256;

int16_t refnum_allocate(OsFile* file);  // -1 when all 256 are in use
OsFile* refnum_file(int16_t refnum);    // none for a number not in use
void refnum_free(int16_t refnum);       // ignores numbers outside 1..256

}  // namespace tolvar
