// The methods over undo records, and the primitive that frees one.
#include "core/registration.h"
#include "library/classes.h"
#include "text/text_buffer.h"
#include "text/text_methods.h"
#include "text/undo_replay.h"

namespace tolvar {

namespace {

Value m_execute_undo(Value record) {
    text_execute_undo(self_text(), record);
    return no_value;
}

Value m_redo_undo(Value record) {
    text_redo_undo(self_text(), record);
    return no_value;
}

Value m_can_undo() { return truth(text_can_undo(self_text())); }

Value m_stop_current_undo() {
    text_end_edit_run(self_text());
    return no_value;
}

Value p_dispose_undo(Value record) {
    dispose_undo_record(record);
    return no_value;
}

}  // namespace

void register_text_undo_methods(Value c) {
    register_method1(c, "execute-undo", m_execute_undo);
    register_method1(c, "redo-undo", m_redo_undo);
    register_method0(c, "can-undo?", m_can_undo);
    register_method0(c, "stop-current-undo", m_stop_current_undo);
    register_subr1("dispose-undo", p_dispose_undo);
}

}  // namespace tolvar
