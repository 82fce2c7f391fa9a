// A native object class above the bases for tests: it counts its releases,
// holds a title reference and may say that a native structure holds it,
// with the language class obj-counted over obj-interface.
#pragma once

#include "core/collector.h"
#include "core/eval.h"
#include "library/classes.h"
#include "library/native_objects.h"
#include "library/persistence_classes.h"
#include "library/slots.h"
#include "tests/support/forms.h"

namespace tolvar::test {

inline int counted_releases = 0;

class CountedObject : public InterfaceBase {
public:
    Value title_reference = nil;
    bool held = false;

    void mark() override {
        PersistenceObject::mark();
        gc_mark(title_reference);
    }
    Value get_title_ref() override { return title_reference; }
    bool is_held() const override { return held; }
    void release() override {
        ++counted_releases;
        InterfaceBase::release();
    }
};

inline Value counted_factory() { return make_native_object<CountedObject>(); }

// The class obj-counted; the release count starts again from 0.
inline Value make_counted_class() {
    counted_releases = 0;
    return make_language_class("obj-counted", reinterpret_cast<Factory>(counted_factory), obj_interface_class);
}

// A new instance of the class, linked to its native object.
inline Value make_linked(Value klass) {
    Value instance = instantiate_class(klass);
    send_to_object(instance, sym("link-object"));
    return instance;
}

}  // namespace tolvar::test
