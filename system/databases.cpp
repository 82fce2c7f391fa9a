#include "system/databases.h"

namespace tolvar {

// No database has been opened yet.
void close_all_databases() {}

}  // namespace tolvar
