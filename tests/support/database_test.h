// The fixture of the record database tests: databases in a scratch folder,
// made by the fixture writer and opened by the code under test, closed
// after each test; records by type and id; errors caught at the top level.
#pragma once

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/frames.h"
#include "core/rooted_value.h"
#include "core/strings.h"
#include "core/symbols.h"
#include "system/database_chain.h"
#include "system/database_records.h"
#include "system/databases.h"
#include "tests/support/database_writer.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/test_support.h"

namespace tolvar::test {

constexpr ResType TEXT = 0x54584554;  // "TEXT" in memory order
inline ResType code(const char* c) {
    ResType t;
    std::memcpy(&t, c, 4);
    return t;
}

// Runs f under a catch of the top level: true when it ran to its end, false
// when it raised (the error's code is then in last_error).
inline bool completes(const std::function<void()>& f) {
    CatchFrame top;
    top.tag = sym_toplevel;
    top.link();
    try {
        f();
        return true;
    } catch (const thrower&) {
        return false;
    }
}

// The language value of a text, kept where the collector sees it.
class Text {
public:
    explicit Text(const std::string& s) : value_(make_string_from_c(s.c_str())) {}
    operator Value() const { return value_; }

private:
    RootedValue value_;
};

class DatabaseTest : public BootedTest {
protected:
    void TearDown() override {
        close_all_databases();
        BootedTest::TearDown();
    }
    std::string make(const std::string& name, const std::vector<TestRecord>& records,
                     const DatabaseOptions& options = {}, DatabaseLayout* layout = nullptr) {
        std::string path = dir.file(name);
        write_whole_file(path, build_database_file(records, options, layout));
        return path;
    }
    DatabaseFile* open(const std::string& path, uint8_t mode = 2) { return open_database(Text(path), mode); }
    ScratchDir dir;
};

inline TestRecord rec(const std::string& type, int32_t id, const std::string& data, const std::string& name = "",
               uint8_t attributes = 0) {
    TestRecord r;
    r.type = type;
    r.id = id;
    r.name = name;
    r.attributes = attributes;
    r.data = bytes_of(data);
    return r;
}

inline std::vector<TestRecord> sample() {
    return {rec("TEXT", 128, "first text", "one"), rec("TEXT", 129, "second", "two"), rec("PICT", 501, "picture"),
            rec("TEXT", 130, "third text", "three"), rec("Prm1", 7, "param")};
}

inline Handle find(DatabaseFile* db, const char* type, int32_t id) { return database_find_by_id(code(type), id, db, false); }

}  // namespace tolvar::test
