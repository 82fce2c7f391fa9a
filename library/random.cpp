// The program's random generator and the random primitive.
#include "core/errors.h"
#include "core/registration.h"
#include "core/seams.h"
#include "library/number_arguments.h"
#include "library/numbers.h"

namespace tolvar {

uint32_t random_state = 1;

uint32_t random_draw() {
    random_state = random_state * 214013u + 2531011u;
    return (random_state >> 16) & 0x7FFF;
}

uint32_t random_below(uint32_t n) {
    for (uint32_t k = (seam::tick_ms() >> 6) & 3; k > 0; --k) random_draw();
    uint32_t bucket = 32767 / n;
    uint32_t q;
    do {
        q = random_draw() / bucket;
    } while (q >= n);
    return q;
}

// n is the low 16 bits of its word, a signed count that must lie in
// 1..32,767.
static Value p_random(Value n) {
    int16_t count = static_cast<int16_t>(n & 0xFFFF);
    if (count < 1) raise_error(ERR_TYPE, n);
    return make_fixnum(static_cast<int32_t>(random_below(static_cast<uint32_t>(count))));
}

void register_random() { register_subr1("random", p_random); }

}  // namespace tolvar
