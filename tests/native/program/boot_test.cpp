// The boot of the program: the system globals after the master table.
#include "core/registration.h"
#include "core/strings.h"
#include "core/symbols.h"
#include "program/master_modules.h"
#include "tests/support/test_support.h"

using namespace tolvar;
using namespace tolvar::test;

// Reads the globals of a booted system and compares them with the values a standalone release
// starts with.
class Boot : public BootedTest {};

TEST_F(Boot, SystemGlobals) {
    EXPECT_EQ(symbol_global_value(sym_t), sym_t);
    EXPECT_EQ(t_object, sym_t);
    EXPECT_EQ(symbol_global_value(find_symbol("nil")), nil);
    EXPECT_STREQ(symbol_name(symbol_global_value(find_symbol("Machine"))), "ibm");
    EXPECT_STREQ(symbol_name(symbol_global_value(find_symbol("Development-Stage"))), "release");
    EXPECT_STREQ(symbol_name(symbol_global_value(find_symbol("Environment"))), "standalone");
    EXPECT_EQ(symbol_global_value(find_symbol("Load-File")), nil);
    // The name must exist, yet carry no value until something defines it.
    EXPECT_EQ(symbol_global_value(find_symbol("init-tolvar")), no_value);
    EXPECT_EQ(symbol_global_value(find_symbol("init-user")), no_value);
    EXPECT_EQ(string_length(shared_empty_string), 0u);
    // A fixed count, so adding or removing a master module means changing this number as well.
    EXPECT_EQ(master_module_count, 75);
}
