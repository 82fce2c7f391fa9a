// Printing a table page by page.
#include "ui/controls/table_object.h"

namespace tolvar {

Value TableObject::print_window(int16_t, int16_t, bool) { return nil; }

}  // namespace tolvar
