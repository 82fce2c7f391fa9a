// A directory search of the standard library (_findfirst, _findnext),
// closed with _findclose however the scope is left.
#pragma once

#include <io.h>

#include <cstdint>

namespace tolvar {

class DirectorySearch {
public:
    explicit DirectorySearch(const char* pattern) : find_(_findfirst(pattern, &entry_)), first_(true) {}
    ~DirectorySearch() {
        if (find_ != -1) _findclose(find_);
    }
    DirectorySearch(const DirectorySearch&) = delete;
    DirectorySearch& operator=(const DirectorySearch&) = delete;

    // The next entry, or null when there is none.
    const _finddata_t* next() {
        if (find_ == -1) return nullptr;
        if (first_) {
            first_ = false;
            return &entry_;
        }
        return _findnext(find_, &entry_) == 0 ? &entry_ : nullptr;
    }

private:
    _finddata_t entry_;
    intptr_t find_;
    bool first_;
};

}  // namespace tolvar
