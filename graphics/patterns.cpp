#include "graphics/patterns.h"

#include <cstring>

#include "core/errors.h"
#include "core/handles.h"
#include "system/resource_manager.h"

namespace tolvar {

Pattern* black_pattern = nullptr;
Pattern* gray_pattern = nullptr;
Pattern* white_pattern = nullptr;

Pattern* new_pattern(const uint8_t bytes[8]) {
    Pattern* p = try_new_pattern(bytes);
    if (!p) raise_error(ERR_MEMORY, nil);
    return p;
}

Pattern* try_new_pattern(const uint8_t bytes[8]) {
    Pattern* p = reinterpret_cast<Pattern*>(NewPtr(sizeof(Pattern)));
    if (!p) return nullptr;
    std::memcpy(p->bytes, bytes, 8);
    // Rows padded to 16 bits.
    uint8_t rows[16];
    for (int i = 0; i < 8; ++i) {
        rows[2 * i] = static_cast<uint8_t>(~bytes[i]);
        rows[2 * i + 1] = 0;
    }
    p->bitmap = CreateBitmap(8, 8, 1, 1, rows);
    LOGBRUSH lb{BS_PATTERN, 0, reinterpret_cast<ULONG_PTR>(p->bitmap)};
    p->brush = CreateBrushIndirect(&lb);
    return p;
}

void dispose_pattern(Pattern* pattern) {
    if (!pattern) return;
    if (pattern->bitmap) DeleteObject(pattern->bitmap);
    if (pattern->brush) DeleteObject(pattern->brush);
    DisposePtr(reinterpret_cast<Ptr>(pattern));
}

Pattern* pattern_from_list(int16_t list, int16_t index) {
    uint8_t bytes[8];
    std::memset(bytes, 0xFF, 8);
    GetIndPattern(bytes, list, index);
    return new_pattern(bytes);
}

void make_global_patterns() {
    black_pattern = pattern_from_list(0, 1);
    gray_pattern = pattern_from_list(0, 4);
    white_pattern = pattern_from_list(0, 20);
}

void dispose_global_patterns() {
    dispose_pattern(white_pattern);
    dispose_pattern(black_pattern);
    dispose_pattern(gray_pattern);
    white_pattern = black_pattern = gray_pattern = nullptr;
}

}  // namespace tolvar
