// The pens and patterns module: the global patterns, and the pen and
// pattern methods of windows.
#include "core/current_object.h"
#include "core/eval.h"
#include "graphics/graphic_object.h"
#include "graphics/modules.h"
#include "graphics/patterns.h"
#include "graphics/window_class.h"
#include "library/classes.h"

namespace tolvar {

Value run_with_pattern(GraphicObject* object, int16_t list, int16_t index, Value function) {
    class Installed {
    public:
        Installed(GraphicObject* object, Pattern* pattern) : object_(object), kept_(object->pattern), own_(pattern) {
            object_->pattern = own_;
        }
        ~Installed() {
            object_->pattern = kept_;
            dispose_pattern(own_);
        }
        Installed(const Installed&) = delete;
        Installed& operator=(const Installed&) = delete;

    private:
        GraphicObject* object_;
        Pattern* kept_;
        Pattern* own_;
    };
    Installed installed(object, pattern_from_list(list, index));
    return apply_value(function);
}

static Value m_pen_size(Value size) {
    port_of(self)->PenSize(static_cast<int16_t>(fixnum_payload(size)));
    return no_value;
}

static Value m_pen_mode(Value mode) {
    port_of(self)->PenMode(static_cast<int16_t>(fixnum_payload(mode)));
    return no_value;
}

static Value m_with_pattern(Value list, Value index, Value function) {
    return run_with_pattern(port_of(self), static_cast<int16_t>(fixnum_payload(list)),
                            static_cast<int16_t>(fixnum_payload(index)), function);
}

void pens_and_patterns_module_init() {
    make_global_patterns();
    if (Value window = window_class(); window != nil) {
        register_method1(window, "pen-size", m_pen_size);
        register_method1(window, "pen-mode", m_pen_mode);
        register_method3(window, "with-pattern", m_with_pattern);
    }
}

}  // namespace tolvar
