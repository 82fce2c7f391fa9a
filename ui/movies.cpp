#include "ui/movies.h"

#include "ui/event_pump.h"

namespace tolvar {

void stop_all_movies() { process_events(0); }

}  // namespace tolvar
