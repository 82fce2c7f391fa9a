// The event primitives: the image's own pump and the events-off depth.
#include "core/eval.h"
#include "core/event_poll.h"
#include "core/registration.h"
#include "core/symbols.h"
#include "graphics/window_class.h"
#include "ui/events/menu_commands.h"
#include "ui/events/event_pump.h"
#include "ui/events/frame_window.h"
#include "ui/modules.h"

namespace tolvar {

static Value s_without_event(Value forms) {
    EventsOff off;
    return eval_sequence(forms);
}

// The mask's low 16 bits, nil meaning every event.
static Value p_process_events(Value mask, Value) {
    process_events(mask == nil ? 0xFFFF : static_cast<int32_t>(mask & 0xFFFF));
    return no_value;
}

static Value p_get_event_flag() { return make_fixnum(events_off_depth); }

static Value p_set_event_flag(Value n) {
    events_off_depth = fixnum_payload(n);
    return no_value;
}

void events_module_init() {
    register_window_classes();
    define_global("Appl", nil);
    register_special("without-event", s_without_event);
    register_subr2("process-events", p_process_events);
    register_subr_marked0("get-event-flag", p_get_event_flag);
    register_subr_marked1("set-event-flag", p_set_event_flag);
    register_popup_select(window_class());
}

}  // namespace tolvar
