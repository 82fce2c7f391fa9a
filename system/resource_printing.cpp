// Resource pointer values print by what the resource manager knows of them.
#include <cstring>

#include "core/printer.h"
#include "core/streams.h"
#include "system/resource_printing.h"
#include "system/resource_manager.h"

namespace tolvar {

// A resource by its id, type and name as the resource manager gives them;
// the name is written apart, whatever its length.
static void print_resource(Value pointer, const char* kind_name) {
    Handle h = cell_data_word(pointer);
    int16_t id = 0;
    ResType type = 0;
    uint8_t name[256] = {0};
    GetResInfo(h, &id, &type, name);
    if (ResError() != 0) {
        print_formatted("<%s disposed>", kind_name);
        return;
    }
    char code[5];
    std::memcpy(code, &type, 4);
    code[4] = 0;
    print_formatted("<%s %s %d \"", kind_name, code, static_cast<int>(id));
    for (uint32_t i = 1; i <= name[0]; ++i) output_char(name[i]);
    print_formatted("\" %lx of size %ld>", static_cast<unsigned long>(h), static_cast<long>(SizeResource(h)));
}

void install_resource_printer() { pointer_printers[PK_RESOURCE] = print_resource; }

}  // namespace tolvar
