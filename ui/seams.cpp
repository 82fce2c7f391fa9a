#include "ui/seams.h"

#include "core/host.h"
#include "core/seams.h"
#include "ui/events/printer_calls.h"

namespace tolvar::seam {

static void end_process(int code) {
    process_exit_requested = true;
    exit_process(code);
}

const PrinterCalls* printer = &platform_printer;
void (*run_exit_sequence)(int) = end_process;

}  // namespace tolvar::seam
