// The styled text's temporary picture resource file.
#pragma once

namespace tolvar {

// Closes and deletes the temporary picture file when it is open.
void close_picture_file();

}  // namespace tolvar
