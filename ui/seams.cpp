#include "ui/seams.h"

#include "core/host.h"
#include "core/seams.h"

namespace tolvar::seam {

static void end_process(int code) {
    process_exit_requested = true;
    exit_process(code);
}

void (*run_exit_sequence)(int) = end_process;

}  // namespace tolvar::seam
