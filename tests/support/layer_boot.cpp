// The boot of a layer's native tests (TOLVAR_TEST_LAYER: 1 core, 2 library,
// 3 system, 4 graphics, 5 ui, 6 text, 7 program): the master order's rows of
// that layer and of those below it. The program's tests boot as the program
// does, with its services in place.
#include "core/boot.h"
#include "core/modules.h"
#include "tests/support/test_support.h"
#if TOLVAR_TEST_LAYER >= 2
#include "library/modules.h"
#endif
#if TOLVAR_TEST_LAYER >= 3
#include "system/modules.h"
#endif
#if TOLVAR_TEST_LAYER >= 4
#include "graphics/modules.h"
#include "graphics/palette.h"
#include "graphics/patterns.h"
#endif
#if TOLVAR_TEST_LAYER >= 5
#include "ui/modules.h"
#endif
#if TOLVAR_TEST_LAYER >= 6
#include "text/modules.h"
#endif
#if TOLVAR_TEST_LAYER >= 7
#include "program/master_modules.h"
#include "program/services.h"
#include "ui/events/boot_pictures.h"
#endif

namespace tolvar::test {

#if TOLVAR_TEST_LAYER >= 7

void prepare_test_layers() { install_program_services(); }
void boot_test_layers() { boot_init(master_modules, register_boot_primitives); }

#else

#define ROW_none(name, init)
#define ROW_core(name, init) {name, init},
#if TOLVAR_TEST_LAYER >= 2
#define ROW_library(name, init) {name, init},
#else
#define ROW_library(name, init)
#endif
#if TOLVAR_TEST_LAYER >= 3
#define ROW_system(name, init) {name, init},
#else
#define ROW_system(name, init)
#endif
#if TOLVAR_TEST_LAYER >= 4
#define ROW_graphics(name, init) {name, init},
#else
#define ROW_graphics(name, init)
#endif
#if TOLVAR_TEST_LAYER >= 5
#define ROW_ui(name, init) {name, init},
#else
#define ROW_ui(name, init)
#endif
#if TOLVAR_TEST_LAYER >= 6
#define ROW_text(name, init) {name, init},
#else
#define ROW_text(name, init)
#endif
#define ROW_program(name, init)

static const ModuleEntry layer_modules[] = {
#define MODULE(name, layer, init) ROW_##layer(name, init)
#include "program/master_modules.def"
#undef MODULE
};

void prepare_test_layers() {}
void boot_test_layers() { boot_init(layer_modules); }

#endif

// The drawing objects the graphics modules made.
void end_test_layers() {
#if TOLVAR_TEST_LAYER >= 4
    dispose_global_patterns();
    delete_application_palette();
#endif
}

}  // namespace tolvar::test
