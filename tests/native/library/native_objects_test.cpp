// Native objects: the collector releasing the object of a dead instance,
// close-link, factories whose storage fails, objects a native structure
// still holds, titles through resolve-string, methods refusing an object
// below their level, and the class walk of a class whose last parent is a
// mixin.
#include "core/collector.h"
#include "core/eval.h"
#include "core/strings.h"
#include "core/symbols.h"
#include "library/classes.h"
#include "library/equality.h"
#include "library/native_links.h"
#include "library/native_objects.h"
#include "library/persistence_classes.h"
#include "library/slots.h"
#include "tests/support/counted_native_object.h"
#include "tests/support/forms.h"
#include "tests/support/freed_storage.h"
#include "tests/support/test_support.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

class NativeObjects : public BootedTest {
protected:
    void SetUp() override {
        BootedTest::SetUp();
        counted = make_counted_class();
        eval_text("(obj-root (define (print-self) \"an object\"))");
    }

    Value linked() { return make_linked(counted); }
    static CountedObject* native(Value instance) { return static_cast<CountedObject*>(object_to_cpp_object(instance)); }

    Value counted = nil;
};

// Instances that die at once, made deeper in the stack than the caller.
__attribute__((noinline)) void make_dead_instances(Value klass, int n) {
    for (int i = 0; i < n; ++i) make_linked(klass);
}

}  // namespace

TEST_F(NativeObjects, TheCollectorReleasesTheObjectOfADeadInstance) {
    Value kept = linked();
    make_dead_instances(counted, 20);
    scrub_stack();
    collect_garbage(0);
    EXPECT_EQ(counted_releases, 20);
    // The live one and what its object holds are intact.
    EXPECT_EQ(native(kept)->language_object, kept);
    collect_garbage(0);
    EXPECT_EQ(counted_releases, 20);
}

TEST_F(NativeObjects, CloseLinkReleasesAndLeavesTheOldPointerAtAddressZero) {
    Value instance = linked();
    Value pointer = object_cpp_link(instance);
    ASSERT_NE(cell_data_word(pointer), 0u);
    send_to_object(instance, sym("close-link"));
    EXPECT_EQ(cell_data_word(pointer), 0u);
    EXPECT_EQ(counted_releases, 1);
    EXPECT_FALSE(object_opened(instance));
    // The dead pointer value is not released a second time.
    pointer = nil;
    collect_garbage(0);
    EXPECT_EQ(counted_releases, 1);
}

TEST_F(NativeObjects, CloseLinkRefusesAnObjectANativeStructureHolds) {
    Value instance = linked();
    native(instance)->held = true;
    expect_error(ERR_TYPE, instance, [&] { send_to_object(instance, sym("close-link")); });
    EXPECT_TRUE(object_opened(instance));
    EXPECT_EQ(counted_releases, 0);
    native(instance)->held = false;
    send_to_object(instance, sym("close-link"));
    EXPECT_EQ(counted_releases, 1);
}

TEST_F(NativeObjects, AFactoryWithoutStorageRaisesError9) {
    static void* (*const no_storage)(uint32_t) = [](uint32_t) -> void* { return nullptr; };
    Value instance = instantiate_class(counted);
    {
        seam::SeamGuard<void* (*)(uint32_t)> guard(native_storage_allocate, no_storage);
        expect_error(ERR_MEMORY, nil, [&] { send_to_object(instance, sym("link-object")); });
    }
    EXPECT_FALSE(object_opened(instance));
    send_to_object(instance, sym("link-object"));
    EXPECT_TRUE(object_opened(instance));
}

TEST_F(NativeObjects, TheTitleIsTheReferenceThroughResolveString) {
    eval_text("(define (resolve-string _reference) (string-append \"title of \" (string _reference)))");
    Value instance = linked();
    EXPECT_EQ(send_to_object(instance, sym("get-title")), nil);
    native(instance)->title_reference = sym("about");
    collect_garbage(0);
    EXPECT_STREQ(string_chars(send_to_object(instance, sym("get-title"))), "title of about");
    EXPECT_EQ(send_to_object(instance, sym("get-title-ref")), sym("about"));
}

// A class made natively with a mixin as its last parent: the walk up by
// last parents ends at the mixin, in both directions.
TEST_F(NativeObjects, TheClassWalkEndsAtAMixinAsLastParent) {
    eval_text("(define obj-view (new-class 'obj-view obj-interface))");
    eval_text("(obj-view (defslot configuration :default nil) (define (init-owners _c _owner) nil))");
    eval_text("(define mx (new-mixin 'mx))");
    eval_text("(mx (define configuration '(mx-config () ())) (define (init-owners _c _owner) nil))");
    Value parents = list({symbol_global_value(sym("obj-view")), symbol_global_value(sym("mx"))});
    make_language_class("obj-mixed", reinterpret_cast<Factory>(interface_factory), parents);
    eval_text("(obj-mixed (set! configuration '(mixed-config () ())))");
    eval_text("(define mixed (make-instance obj-mixed))");
    eval_text("(send mixed link-object)");
    eval_text("(obj-mixed (define inherit-configuration? t))");
    eval_text("(send mixed setup-constructor nil)");
    Value upward = eval_text("(map car (send mixed get-constructor))");
    EXPECT_TRUE(values_equal(upward, list({sym("mixed-config"), sym("mx-config")})));
    eval_text("(obj-mixed (define inherit-configuration? 'reverse))");
    eval_text("(send mixed setup-constructor nil)");
    Value downward = eval_text("(map car (send mixed get-constructor))");
    EXPECT_TRUE(values_equal(downward, list({sym("mx-config"), sym("mixed-config")})));
}

// An object bound natively to an object of a lower level than its class's
// methods use: each method refuses it instead of calling past its table.
TEST_F(NativeObjects, MethodsRefuseAnObjectBelowTheirLevel) {
    Value instance = instantiate_class(counted);
    bind_cpp_object(instance, root_object_factory());
    for (const char* method : {"setup-name", "setup-constructor", "open", "get-title", "search-property"}) {
        SCOPED_TRACE(method);
        expect_error(ERR_TYPE, instance, [&] { send_to_object(instance, sym(method), nil); });
    }
    send_to_object(instance, sym("close-link"));
    bind_cpp_object(instance, static_data_factory());
    send_to_object(instance, sym("setup-name"), list({sym(":name"), sym("named")}));
    EXPECT_EQ(static_cast<StaticDataObject*>(object_to_cpp_object(instance))->name, sym("named"));
    expect_error(ERR_TYPE, instance, [&] { send_to_object(instance, sym("get-constructor")); });
    send_to_object(instance, sym("close-link"));
    EXPECT_FALSE(object_opened(instance));
}
