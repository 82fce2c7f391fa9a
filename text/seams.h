// The styled text's test seam: how a style entry's font is measured. Left
// at its platform default (the view's port, measure_font_in_view); a test
// swaps it for fixed metrics with seam::SeamGuard (core/seams.h).
#pragma once

#include "graphics/fonts.h"

namespace tolvar {
class TextObject;
struct FontMeasure;
}  // namespace tolvar

namespace tolvar::seam {

extern void (*measure_text_font)(TextObject& t, const FontRecord& font, FontMeasure& out);

}  // namespace tolvar::seam
