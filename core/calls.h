// The apply handlers of every callable value but the special-form words and
// objects.
#pragma once

#include <cstdint>

#include "core/eval.h"

namespace tolvar {

Value apply_lambda(Value function, uint32_t arguments, uint32_t mode, Value form);
Value apply_lexical_closure(Value closure, uint32_t arguments, uint32_t mode, Value form);
Value apply_gamma_closure(Value closure, uint32_t arguments, uint32_t mode, Value form);
Value apply_syntax(Value function, uint32_t arguments, uint32_t mode, Value form);
Value apply_closed_syntax(Value closure, uint32_t arguments, uint32_t mode, Value form);
Value apply_primitive(Value primitive, uint32_t arguments, uint32_t mode, Value form);
Value apply_special(Value special, uint32_t arguments, uint32_t mode, Value form);
Value apply_predicate(Value predicate, uint32_t arguments, uint32_t mode, Value form);
Value apply_object(Value object, uint32_t arguments, uint32_t mode, Value form);

// What apply_primitive does for a call from eval (mode 1, the rest of the
// form as the arguments) once the primitive's frame is linked.
[[gnu::regparm(2)]] Value call_primitive_linked(Value primitive, Value forms);
// What apply_lambda does for a call from eval.
[[gnu::regparm(2)]] Value call_lambda_with_forms(Value function, Value forms);
// The same for an argument vector (mode 2), as send calls a method.
[[gnu::regparm(2)]] Value call_lambda_with_vector(Value function, const Value* arguments);

}  // namespace tolvar
