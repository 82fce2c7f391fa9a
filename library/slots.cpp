// Declaring slots and setting their attributes in a class and its
// subclasses. A slot block is shared by a class and its subclasses until
// one of them changes an attribute and gets its own copy.
#include "library/slots.h"

#include <cstring>

#include "core/current_object.h"
#include "core/errors.h"
#include "core/eval.h"
#include "core/memory.h"
#include "core/object_records.h"
#include "core/symbols.h"
#include "library/classes.h"

namespace tolvar {

// Attributes are recognised by comparing them with these words, so intern_slot_keywords must run
// before any slot is defined; until then all of them are nil and cannot be told apart.
Value kw_default = nil, kw_initform = nil, kw_initialize = nil, kw_allocate = nil, kw_link = nil, kw_linker = nil,
      kw_list = nil, kw_type = nil, kw_reader = nil, kw_writer = nil, kw_chooser = nil, kw_editable = nil,
      kw_invalidate = nil, kw_info = nil, kw_write = nil;
Value sym_boolean = nil, sym_byte = nil, sym_word = nil, sym_find_link = nil, sym_invalidate = nil,
      sym_configuration = nil, sym_config_pathname = nil, sym_auto_initialize = nil, sym_close = nil,
      sym_initialize = nil;

void intern_slot_keywords() {
    kw_default = intern_keyword(":default");
    kw_initform = intern_keyword(":initform");
    kw_initialize = intern_keyword(":initialize?");
    kw_allocate = intern_keyword(":allocate?");
    kw_link = intern_keyword(":link?");
    kw_linker = intern_keyword(":linker");
    kw_list = intern_keyword(":list?");
    kw_type = intern_keyword(":type");
    kw_reader = intern_keyword(":reader");
    kw_writer = intern_keyword(":writer");
    kw_chooser = intern_keyword(":chooser");
    kw_editable = intern_keyword(":editable?");
    kw_invalidate = intern_keyword(":invalidate?");
    kw_info = intern_keyword(":info");
    kw_write = intern_keyword(":write");
}

static Value make_slot_block(Value name, Value owner) {
    // Room is made before heap_top is read, and alloc_indirect claims the bytes only once every
    // field is filled in.
    ensure_heap_space(sizeof(SlotBlock));
    SlotBlock* b = reinterpret_cast<SlotBlock*>(heap_top);
    b->name = name;
    // unbound means that no class-level value has been given yet; propagate_slot_default and
    // fill_class_value test for exactly this word, so it must stay distinct from no_value.
    b->class_value = unbound;
    b->default_value = no_value;
    b->initform = no_value;
    b->initialize = nil;
    b->linker = nil;
    b->type = t_object;
    b->reader = nil;
    b->writer = nil;
    b->chooser = nil;
    b->owner = owner;
    b->info = nil;
    b->storage_kind = STORE_NONE;
    b->allocate = 1;
    b->link = 0;
    b->list = 0;
    b->editable = 0;
    b->invalidate = 0;
    return alloc_indirect(sizeof(SlotBlock), T_SLOT_BLOCK, H_SLOT_BLOCK);
}

static Value copy_slot_block(Value block, Value owner) {
    ensure_heap_space(sizeof(SlotBlock));
    // The source address is taken after the room is made, because making room may move the old
    // block. The copy differs from it only in its owner.
    std::memcpy(heap_top, cell_data_bytes(block), sizeof(SlotBlock));
    reinterpret_cast<SlotBlock*>(heap_top)->owner = owner;
    return alloc_indirect(sizeof(SlotBlock), T_SLOT_BLOCK, H_SLOT_BLOCK);
}

// A descriptor is a cons cell under another tag, with the block in its cdr. The block can
// therefore be exchanged while the descriptor, and whatever refers to it, stays the same.
static Value make_descriptor(Value block) { return make_value(T_SLOT_DESCRIPTOR, payload_of(cons(nil, block))); }

// Copy on write: a block that klass owns is left in place, any other is replaced by a copy in this
// descriptor alone. Code that kept a pointer to the old block must fetch it again afterwards.
void privatize_slot_descriptor(Value klass, Value descriptor) {
    if (slot_block(descriptor_block(descriptor))->owner == klass) return;
    Value copy = copy_slot_block(descriptor_block(descriptor), klass);
    set_cdr_raw(descriptor, copy);
}

static bool is_flag_attribute(Value a) {
    return a == kw_allocate || a == kw_link || a == kw_list || a == kw_editable || a == kw_invalidate;
}

static uint8_t* flag_field(SlotBlock* b, Value a) {
    if (a == kw_allocate) return &b->allocate;
    if (a == kw_link) return &b->link;
    if (a == kw_list) return &b->list;
    if (a == kw_editable) return &b->editable;
    // Everything that is not one of the four above lands here, so callers must have asked
    // is_flag_attribute first.
    return &b->invalidate;
}

// The offset of a word attribute in the block, or -1.
static int word_field(Value a) {
    if (a == kw_default) return offsetof(SlotBlock, default_value);
    if (a == kw_initform) return offsetof(SlotBlock, initform);
    if (a == kw_initialize) return offsetof(SlotBlock, initialize);
    if (a == kw_linker) return offsetof(SlotBlock, linker);
    if (a == kw_type) return offsetof(SlotBlock, type);
    if (a == kw_reader) return offsetof(SlotBlock, reader);
    if (a == kw_writer) return offsetof(SlotBlock, writer);
    if (a == kw_chooser) return offsetof(SlotBlock, chooser);
    if (a == kw_info) return offsetof(SlotBlock, info);
    return -1;
}

Value get_slot_attribute(Value attribute, Value descriptor) {
    SlotBlock* b = slot_block(descriptor_block(descriptor));
    if (is_flag_attribute(attribute)) return truth(*flag_field(b, attribute) != 0);
    int at = word_field(attribute);
    if (at < 0) raise_error(ERR_TYPE, attribute);
    return load_value(reinterpret_cast<uint8_t*>(b) + at);
}

// Writes into whatever block the descriptor holds at the moment. Unless the caller has privatized
// the descriptor, the change shows in every class that shares the block.
void put_slot_attribute(Value attribute, Value descriptor, Value value) {
    SlotBlock* b = slot_block(descriptor_block(descriptor));
    if (is_flag_attribute(attribute)) {
        *flag_field(b, attribute) = is_true_value(value) ? 1 : 0;
        return;
    }
    int at = word_field(attribute);
    if (at < 0) raise_error(ERR_TYPE, attribute);
    store_value(reinterpret_cast<uint8_t*>(b) + at, value);
}

// These values are evaluated before they are stored: the five flags, :default and :initialize?.
// The others, such as :initform, :type and :reader, are kept as written.
static bool attribute_is_evaluated(Value a) {
    return a == kw_default || a == kw_allocate || a == kw_initialize || a == kw_link || a == kw_list ||
           a == kw_editable || a == kw_invalidate;
}

// Sets the attribute in klass, then walks down the subclasses. old is what the top class held
// before the change and marks who still follows it: with blocks of their own, and 1 in A and B but
// 2 in C, setting 5 on A changes B and leaves C and everything below C alone.
static void set_slot_attribute(Value klass, Value name, Value attribute, Value value, Value old, Value shared,
                               bool inherited) {
    Value d = class_slot_descriptor(klass, name);
    Value current = nil;
    if (d != unbound) {
        current = get_slot_attribute(attribute, d);
        // A different value means that the subclass has its own setting, or that it shares the
        // block just written and already shows the new value. In both cases the walk ends on this
        // branch.
        if (inherited && current != old) return;
        // Once a class is inited, :allocate? and :type accept only the value they already have;
        // other attributes can still change.
        if (class_record(klass)->inited && (attribute == kw_allocate || attribute == kw_type) && value != current) {
            raise_error(ERR_SLOT_ATTRIBUTE_FIXED, attribute);
        }
        privatize_slot_descriptor(klass, d);
    } else {
        if (class_record(klass)->inited) raise_error(ERR_SLOT_LAYOUT_FIXED, name);
        // The top class gets a new block. A subclass without the slot gets its own descriptor on
        // its parent's block, so the two share it until one of them is privatized.
        Value block = shared != nil ? descriptor_block(shared) : make_slot_block(name, klass);
        d = make_descriptor(block);
        current = get_slot_attribute(attribute, d);
        set_object_slot_by_index(klass, name, d);
    }
    put_slot_attribute(attribute, d, value);
    // Only the top call takes old from its own block; the calls below must all compare with that
    // same value, so they pass it on unchanged.
    if (!inherited) old = current;
    for (Value s = class_record(klass)->subclasses; is_pair(s); s = cdr(s)) {
        set_slot_attribute(car(s), name, attribute, value, old, d, true);
    }
}

void add_slot_attribute(Value klass, Value name, Value attribute, Value value) {
    // An unknown keyword is refused before eval, so its value form never runs. The flags need no
    // test of their own, as all of them are among the evaluated attributes.
    if (!attribute_is_evaluated(attribute) && word_field(attribute) < 0) raise_error(ERR_TYPE, attribute);
    if (attribute_is_evaluated(attribute)) value = eval(value);
    set_slot_attribute(klass, name, attribute, value, nil, nil, false);
}

static void set_class_value(Value klass, Value descriptor, Value value) {
    // Without this step the value would also appear in the classes that share the block.
    privatize_slot_descriptor(klass, descriptor);
    slot_block(descriptor_block(descriptor))->class_value = value;
}

// Gives the value to subclasses that have none. One that already has a value, or lacks the slot,
// ends its branch: its own subclasses are not visited.
static void fill_class_value(Value klass, Value name, Value value) {
    for (Value s = class_record(klass)->subclasses; is_pair(s); s = cdr(s)) {
        Value sub = car(s);
        Value d = class_slot_descriptor(sub, name);
        if (d == unbound || slot_block(descriptor_block(d))->class_value != unbound) continue;
        set_class_value(sub, d, value);
        fill_class_value(sub, name, value);
    }
}

// The counterpart for a class that already had a value: it follows only subclasses whose class
// value is the very same word as old.
static void replace_class_value(Value klass, Value name, Value old, Value value) {
    for (Value s = class_record(klass)->subclasses; is_pair(s); s = cdr(s)) {
        Value sub = car(s);
        Value d = class_slot_descriptor(sub, name);
        if (d == unbound || slot_block(descriptor_block(d))->class_value != old) continue;
        set_class_value(sub, d, value);
        replace_class_value(sub, name, old, value);
    }
}

void propagate_slot_default(Value klass, Value name, Value value) {
    Value d = class_slot_descriptor(klass, name);
    if (d == unbound) return;
    // Read before set_class_value overwrites it, because it decides which walk runs and what that
    // walk looks for.
    Value old = slot_block(descriptor_block(d))->class_value;
    set_class_value(klass, d, value);
    if (old == unbound) fill_class_value(klass, name, value);
    else replace_class_value(klass, name, old, value);
}

void define_slot(Value klass, Value name, Value attributes) {
    ensure_selector_index(klass, name, false);
    symbol_record(name)->owner = OWNER_SEVERAL;
    // Keywords and values are taken in pairs; a last keyword without a value is ignored.
    for (Value a = attributes; is_pair(a) && is_pair(cdr(a)); a = cdr(cdr(a))) {
        add_slot_attribute(klass, name, car(a), car(cdr(a)));
    }
    // Without a complete pair nothing has created the slot yet; setting :default does so, through
    // the same path as any other attribute.
    if (class_slot_descriptor(klass, name) == unbound) add_slot_attribute(klass, name, kw_default, no_value);
    Value d = class_slot_descriptor(klass, name);
    // Done after all the pairs, so the order of :default and :allocate? in the list does not
    // matter. A new block starts with allocate set, so a slot gets its class value unless the flag
    // was turned off.
    if (slot_block(descriptor_block(d))->allocate) {
        propagate_slot_default(klass, name, slot_block(descriptor_block(d))->default_value);
    }
    if (name == sym_configuration) {
        set_symbol_value(sym_config_pathname, symbol_value(define_global("Load-File", no_value)));
        if (symbol_value(sym_auto_initialize) != nil && symbol_value(sym_auto_initialize) != no_value) {
            // A class that already has a native link is closed first, so that the initialization
            // starts afresh.
            if (class_record(klass)->native_link != nil) apply_value(sym_close);
            apply_value(sym_initialize);
        }
    }
}

}  // namespace tolvar
