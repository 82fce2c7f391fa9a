// Record databases: the chain of open databases.
#pragma once

namespace tolvar {

// Closes every open database, each updated or compacted first.
void close_all_databases();

}  // namespace tolvar
