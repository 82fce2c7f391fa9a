// Pen patterns: the three global patterns of the pen module.
#pragma once

namespace tolvar {

struct Pattern;

extern Pattern* white_pattern;
extern Pattern* black_pattern;
extern Pattern* gray_pattern;

// Deletes the pattern's bitmap and brush, then the record itself.
void dispose_pattern(Pattern* pattern);

}  // namespace tolvar
