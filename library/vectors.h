// The vector and array primitives (their bodies are core/vectors.h).
#pragma once

namespace tolvar {

void vectors_module_init();
void arrays_module_init();

}  // namespace tolvar
