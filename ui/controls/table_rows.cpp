#include "ui/controls/table_rows.h"

#include "core/collector.h"

namespace tolvar {

Value RowTails::at(Value list, int32_t r) {
    if (r < 0) return nil;
    if (kept_.empty() || kept_[0] != list) {
        forget();
        kept_.push_back(list);
    }
    size_t k = static_cast<size_t>(r / STRIDE);
    if (k >= kept_.size()) k = kept_.size() - 1;
    int32_t row = static_cast<int32_t>(k) * STRIDE;
    Value tail = kept_[k];
    if (last_row_ >= row && last_row_ <= r) {
        row = last_row_;
        tail = last_tail_;
    }
    while (row < r && is_pair(tail)) {
        tail = cdr(tail);
        ++row;
        if (row % STRIDE == 0 && static_cast<size_t>(row / STRIDE) == kept_.size()) kept_.push_back(tail);
    }
    if (row < r) return nil;
    last_row_ = r;
    last_tail_ = tail;
    return tail;
}

void RowTails::forget() {
    kept_.clear();
    last_row_ = -1;
    last_tail_ = nil;
}

void RowTails::mark() const {
    for (Value tail : kept_) gc_mark(tail);
    gc_mark(last_tail_);
}

void RowTails::release() {
    std::vector<Value>().swap(kept_);
    last_row_ = -1;
    last_tail_ = nil;
}

}  // namespace tolvar
