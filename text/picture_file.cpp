#include "text/picture_file.h"

namespace tolvar {

// No styled text has opened a picture file yet.
static bool picture_file_open = false;

void close_picture_file() {
    if (!picture_file_open) return;
    picture_file_open = false;
}

}  // namespace tolvar
