/*
 * Fills the engine's call table and supplies the three calls that belong to no single module:
 * start-up, the version query and shutdown. Installing empties the table, then lets each module
 * write its own entries. Start-up opens the ports and clears the shared error; shutdown closes
 * what the modules still hold and only then sets the shared object count to zero.
 */
#include "ui/movie/engine/movie_engine.h"

#include "ui/movie/engine/atom_containers.h"
#include "ui/movie/engine/engine_compression.h"
#include "ui/movie/engine/engine_controller.h"
#include "ui/movie/engine/engine_editing.h"
#include "ui/movie/engine/engine_graphics.h"
#include "ui/movie/engine/engine_memory.h"
#include "ui/movie/engine/engine_movies.h"
#include "ui/movie/engine/engine_objects.h"

namespace tolvar {

namespace {

// The version the engine answers to the query 'qtim': that of the
// QuickTime whose calls it takes.
constexpr int32_t ENGINE_VERSION = 0x04008000;

int32_t initialize(int32_t) {
    engine::open_ports();
    engine::last_movies_error = 0;
    return 0;
}

qt::OSErr gestalt(qt::OSType selector, int32_t* response) {
    // A null response gets the same error as an unknown selector.
    if (selector != qt::four_chars("qtim") || !response) return -5551;  // gestaltUndefSelectorErr
    *response = ENGINE_VERSION;
    return 0;
}

// Everything still made is disposed of.
void terminate() {
    engine::close_controllers();
    engine::close_movies();
    engine::close_sequences();
    engine::close_ports();
    engine::close_memory();
    engine::live_objects = 0;
}

}  // namespace

void install_movie_engine(qt::Calls& calls) {
    // Entries that no module fills stay value-initialized instead of keeping those of an earlier
    // install.
    calls = qt::Calls{};
    calls.initialize = initialize;
    calls.gestalt = gestalt;
    calls.terminate = terminate;
    engine::fill_movie_entries(calls);
    engine::fill_editing_entries(calls);
    engine::fill_atom_entries(calls);
    engine::fill_compression_entries(calls);
    engine::fill_memory_entries(calls);
    engine::fill_controller_entries(calls);
    engine::fill_graphics_entries(calls);
}

int32_t movie_engine_live_objects() { return engine::live_objects; }

}  // namespace tolvar
