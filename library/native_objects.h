// The native object chain: the part of a language object that lives outside
// the zones (a window, a control, a menu). Every native object belongs to
// one single-inheritance chain sharing one table of operations; these are
// its four bases. The classes above them extend the table after position 30.
//
// A native object is owned by exactly one pointer value of kind cpp object.
// When that value dies the collector calls the object's release; close-link
// calls it too; the exit clean-up frees the storage without it. A native
// structure that points to a native object (window tree, menus, focus and
// capture globals) keeps it reachable from a collector root.
#pragma once

#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "core/errors.h"
#include "core/rooted_value.h"
#include "core/value.h"

namespace tolvar {

// The operations, in the order of the shared table. ObjectCore's release
// and is_held belong to the owner of the object, not to the numbered table.
class ObjectCore {
public:
    virtual void mark();  // 0: gc_mark of every value the object holds
    // 1-16: the kind questions; each is true from its own class on.
    virtual bool is_static_data() const { return false; }
    virtual bool is_persistence() const { return false; }
    virtual bool is_interface() const { return false; }
    virtual bool is_graphic() const { return false; }
    virtual bool is_window() const { return false; }
    virtual bool is_button() const { return false; }
    virtual bool is_choice() const { return false; }
    virtual bool is_checkbox() const { return false; }
    virtual bool is_table() const { return false; }
    virtual bool is_caption() const { return false; }
    virtual bool is_text() const { return false; }
    virtual bool is_movie() const { return false; }
    virtual bool is_picture() const { return false; }
    virtual bool is_bitmap() const { return false; }
    virtual bool is_menu() const { return false; }
    virtual bool is_unused_kind() const { return false; }

    // Frees the object's storage. A class overrides it only to free first
    // what it alone owns outside the zones: it runs inside the collector's
    // sweep, so it runs no language code, allocates nothing, reads none of
    // its values and touches no other native object.
    virtual void release();
    // True while a native structure still points to the object (an open
    // window, a menu in the menu bar): close-link refuses to release it.
    virtual bool is_held() const { return false; }

    // The root object (obj-root's) is a plain ObjectCore.
    ObjectCore() = default;

protected:
    // Never run: the storage is freed by release or at exit.
    ~ObjectCore() = default;
};

class StaticDataObject : public ObjectCore {
public:
    Value name = nil;

    void mark() override;
    bool is_static_data() const override { return true; }
    virtual void setup_name(Value initargs);  // 17
};

class PersistenceObject : public StaticDataObject {
public:
    Value language_object = nil;   // the instance this object belongs to
    Value constructor_list = nil;  // the configurations its properties come from

    void mark() override;
    bool is_persistence() const override { return true; }
    void setup_name(Value initargs) override;
    virtual void open();                               // 18: records the name and self
    virtual void close() {}                            // 19
    virtual void show() {}                             // 20
    virtual void hide() {}                             // 21
    virtual void enable() {}                           // 22
    virtual void disable() {}                          // 23
    virtual bool is_enabled() { return true; }         // 24
    virtual void hilite() {}                           // 25
    virtual void dehilite() {}                         // 26
    virtual Value get_title();                         // 27: get_title_ref through resolve-string
    virtual Value get_title_ref() { return nil; }      // 28
    virtual void set_title(Value, int /*update*/) {}   // 29
    virtual Value setup_constructor(Value initargs);   // 30: builds the constructor list
};

// The base of MenuObject and GraphicObject.
class InterfaceBase : public PersistenceObject {
public:
    bool is_interface() const override { return true; }
};

inline StaticDataObject* as_static_data(ObjectCore* o) {
    return o && o->is_static_data() ? static_cast<StaticDataObject*>(o) : nullptr;
}
inline PersistenceObject* as_persistence(ObjectCore* o) {
    return o && o->is_persistence() ? static_cast<PersistenceObject*>(o) : nullptr;
}

// Storage of native objects, outside the zones; tests count and fail it.
extern void* (*native_storage_allocate)(uint32_t bytes);
extern void (*native_storage_free)(void* storage);

// A new T in storage of its own, owned by a new pointer value of kind cpp
// object, which is answered. Error 9 with nil when the storage cannot be
// had. T's constructor only sets fields: it allocates nothing. The chain
// is single inheritance, so the ObjectCore part starts the storage.
template <typename T, typename... A>
Value make_native_object(A&&... arguments) {
    static_assert(std::is_base_of_v<ObjectCore, T>);
    RootedValue pointer(make_pointer_value(nullptr, PK_CPP_OBJECT));
    void* storage = native_storage_allocate(sizeof(T));
    if (!storage) raise_error(ERR_MEMORY, nil);
    ObjectCore* object = new (storage) T(std::forward<A>(arguments)...);
    cell_of(pointer)->word1 = reinterpret_cast<uint32_t>(object);
    return pointer;
}

// The native object a pointer value of kind cpp object holds, or null.
inline ObjectCore* native_object_of(Value pointer) { return reinterpret_cast<ObjectCore*>(cell_data_word(pointer)); }

// The factories kept in class records: each answers a new pointer value.
using NativeFactory = Value (*)();
Value root_object_factory();
Value static_data_factory();
Value persistence_factory();
Value interface_factory();

// Gives the collector and the exit clean-up their ways into native objects.
void install_native_object_hooks();

}  // namespace tolvar
