#include "graphics/patterns.h"

#include <windows.h>

namespace tolvar {

struct Pattern {
    HBITMAP bitmap;
    HBRUSH brush;
};

Pattern* white_pattern = nullptr;
Pattern* black_pattern = nullptr;
Pattern* gray_pattern = nullptr;

void dispose_pattern(Pattern* pattern) {
    if (!pattern) return;
    if (pattern->bitmap) DeleteObject(pattern->bitmap);
    if (pattern->brush) DeleteObject(pattern->brush);
    delete pattern;
}

}  // namespace tolvar
