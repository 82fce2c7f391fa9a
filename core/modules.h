// The module initialisations of the interpreter core. Each registers its
// primitives, special forms and globals; the master table (program/) calls
// them in the master order.
#pragma once

namespace tolvar {

void definitions_module_init();  // define, defslot
void streams_module_init();      // character streams
void errors_module_init();       // catch, throw, unwind-protect
void eval_module_init();         // special-form tags, special forms, evaluator primitives
void printer_module_init();
void reader_module_init();
void collector_module_init();    // recycle
void symbols_module_init();
void compiler_module_init();     // the form compiler
void memory_module_init();       // handles and memory
void memory_zones_module_init(); // the zones' primitives, the memory window
void profiler_module_init();     // the profiler switch, profile, wait-key
void prolog_module_init();       // clauses and the logical variables
void processes_module_init();    // cooperative processes

}  // namespace tolvar
