#include "system/reference_numbers.h"

namespace tolvar {

namespace {

struct RefnumEntry {
    uint8_t used;
    OsFile* file;
};

RefnumEntry refnum_table[REFNUM_COUNT];
int refnum_cursor = 0;  // the entry after the last one handed out

}  // namespace

int16_t refnum_allocate(OsFile* file) {
    for (int n = 0; n < REFNUM_COUNT; ++n) {
        int i = (refnum_cursor + n) % REFNUM_COUNT;
        if (refnum_table[i].used) continue;
        refnum_table[i] = {1, file};
        refnum_cursor = (i + 1) % REFNUM_COUNT;
        return static_cast<int16_t>(i + 1);
    }
    return -1;
}

OsFile* refnum_file(int16_t refnum) {
    if (refnum < 1 || refnum > REFNUM_COUNT || !refnum_table[refnum - 1].used) return nullptr;
    return refnum_table[refnum - 1].file;
}

void refnum_free(int16_t refnum) {
    if (refnum < 1 || refnum > REFNUM_COUNT) return;
    refnum_table[refnum - 1] = {0, nullptr};
}

}  // namespace tolvar
