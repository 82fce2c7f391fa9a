// The rows of a list the table reads by row (its content, the selection
// matrix, the row and the cell property lists), reached without walking
// from the head each time. A RowTails keeps the tail of its list at every
// STRIDE-th row it has reached and the last row it answered: reaching a
// row walks on from the nearest of those before it, so that a walk over
// consecutive rows costs one step a row and any row costs at most STRIDE
// steps once the rows before it were reached once.
//
// The tails are those of the list the RowTails was last asked about: a
// different list (another head) starts it afresh, and the table forgets
// them whenever it changes the list's pairs. An image that rearranges the
// pairs of a list behind the table's back leaves them stale, as it leaves
// the table's counts.
#pragma once

#include <cstdint>
#include <vector>

#include "core/value.h"

namespace tolvar {

class RowTails {
public:
    static constexpr int32_t STRIDE = 256;

    // The tail of the list that starts at row r: the list itself for 0,
    // nil for a negative row or one past the pairs of the list.
    Value at(Value list, int32_t r);
    void forget();
    // The tails kept are values of the collector's: the owner marks them.
    void mark() const;
    // Gives the storage of the kept tails back (the owner's release).
    void release();

private:
    std::vector<Value> kept_;  // kept_[k]: the tail at row k * STRIDE; kept_[0] the list
    int32_t last_row_ = -1;
    Value last_tail_ = nil;
};

}  // namespace tolvar
