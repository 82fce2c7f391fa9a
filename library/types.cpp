// type-of and type?: a type name for every tag that values carry, and the
// class names of objects.
#include "library/types.h"

#include <array>

#include "core/errors.h"
#include "core/library_services.h"
#include "core/object_records.h"
#include "core/registration.h"
#include "core/symbols.h"
#include "library/classes.h"

namespace tolvar {

// The type names; no_value until the module has interned them.
static Value sym_object = no_value, sym_class = no_value, sym_instance = no_value;

// Type names by tag; 0 where the tag has none (arrays, internal cells,
// headers). Instances and classes answer their class's name instead.
static std::array<Value, 64> names_by_tag{};

Value type_of(Value v) {
    uint32_t tag = tag_of(v);
    if (tag == T_INSTANCE) return instance_class_name(v);
    if (tag == T_CLASS) return v == no_current_object ? v : instance_class_name(v);
    Value name = names_by_tag[tag];
    if (name == 0) raise_error(ERR_TYPE, v);
    return name;
}

bool type_match(Value v, Value type) {
    if (type == sym_t) return true;
    uint32_t tag = tag_of(v);
    bool klass = tag == T_CLASS;
    bool instance = tag == T_INSTANCE;
    if (type == sym_object) return klass || instance;
    if (type == sym_class) return klass;
    if (type == sym_instance) return instance;
    if (!klass && !instance) return type_of(v) == type;
    // The no-object word has no class to match.
    if (v == no_current_object) return false;
    return class_inherits_name(class_of(v), type);
}

static Value p_type_of(Value v) { return type_of(v); }
static Value p_type_p(Value v, Value type) { return truth(type_match(v, type)); }

void types_module_init() {
    struct Row {
        uint32_t tag;
        const char* name;
    };
    static const Row rows[] = {
        {T_ADDRESS, "address"},     {T_ULONG, "unsigned-long"}, {T_INTEGER, "integer"},   {T_REAL, "real"},
        {T_VARIABLE, "variable"},   {T_NO_VALUE, "no-value"},   {T_VECTOR, "vector"},     {T_STRING, "string"},
        {T_SYMBOL, "symbol"},       {T_SYNTAX, "syntax"},       {T_FUNCTION, "function"}, {T_PRIMITIVE, "primitive"},
        {T_SPECIAL, "special"},     {T_PREDICATE, "predicate"}, {T_HASH_TABLE, "hash-table"},
        {T_LEXICAL, "lexical"},     {T_GAMMA, "gamma"},         {T_LONG, "long"},         {T_POINTER, "pointer"},
        {T_CLOSED, "closed"},       {T_SYNTAX_GAMMA, "syntax-gamma"}, {T_CLOSED_SYNTAX, "closed-syntax"},
        {T_LIST, "list"},
    };
    names_by_tag.fill(0);
    for (const Row& r : rows) names_by_tag[r.tag] = define_global(r.name, no_value);
    // The special-form words.
    Value keyword = define_global("keyword", no_value);
    for (uint32_t tag = T_FORM_FIRST; tag <= T_FORM_LAST; ++tag) {
        if (tag != T_SYNTAX_GAMMA && tag != T_CLOSED_SYNTAX && tag != H_POINTER) names_by_tag[tag] = keyword;
    }
    sym_object = define_global("object", no_value);
    sym_class = define_global("class", no_value);
    sym_instance = define_global("instance", no_value);
    register_subr1("type-of", p_type_of);
    register_subr2("type?", p_type_p);
    library_services.type_match = type_match;
}

}  // namespace tolvar
