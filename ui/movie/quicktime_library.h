// QuickTime for Windows as the provider of the call table: its library,
// QuickTime.qts, loaded by its full path only (never by bare name, which
// would also find a library planted beside the image or in the current
// folder): the system folder first, then the folder its installation
// records (the QuickTime key's QTSysDir). Each entry is resolved by its
// exported name; the accessors of a port's bottleneck record, which older
// libraries do not export, then read and write the port's field.
#pragma once

#include <windows.h>

#include "ui/movie/quicktime_calls.h"

namespace tolvar {

// The library, with every entry of the table filled from it; null (the
// table untouched) when it is not installed, cannot be loaded or lacks an
// entry point.
HMODULE load_quicktime_library(qt::Calls& calls);

// The full path of the library in a folder (with or without its final
// backslash); false when it would not fit MAX_PATH.
bool quicktime_library_path(const char* folder, char (&path)[MAX_PATH]);

// The folder the installation records, read from the registry; false when
// there is none, or it is no absolute path that fits.
bool recorded_quicktime_folder(char (&folder)[MAX_PATH]);

}  // namespace tolvar
