// Sets as plain lists, and position over lists, strings and vectors. The
// elements are compared through an optional key function and an optional
// test called as (test a b), equal? without one.
#pragma once

namespace tolvar {

void sets_module_init();
void position_module_init();

}  // namespace tolvar
