#include "tests/support/ui/quicktime_recorder.h"

#include <map>
#include <tuple>
#include <sstream>
#include <type_traits>

namespace tolvar::test {

namespace {

qt::Calls wrapped{};
std::vector<std::string> log_lines;
std::map<const void*, int> labels;
struct Failure {
    std::string entry;
    int calls_left;
    int code;
};
std::vector<Failure> failures;
int pending_error = 0;         // for the next get_movies_error
int pending_memory_error = 0;  // for the next mem_error
bool recording = false;

std::string label_of(const void* p) {
    if (!p) return "0";
    auto it = labels.find(p);
    if (it == labels.end()) it = labels.emplace(p, static_cast<int>(labels.size()) + 1).first;
    return "#" + std::to_string(it->second);
}

std::string rect_text(const qt::QdRect* r) {
    if (!r) return "0";
    std::ostringstream s;
    s << "(" << r->top << " " << r->left << " " << r->bottom << " " << r->right << ")";
    return s.str();
}

std::string counted_text(const uint8_t* p) {
    return p ? std::string(reinterpret_cast<const char*>(p + 1), p[0]) : std::string("0");
}

template <typename T>
std::string describe(T v) {
    if constexpr (std::is_same_v<T, qt::Handle>) {
        return label_of(v);
    } else if constexpr (std::is_same_v<T, const qt::RGBColor*>) {
        return v ? "{" + std::to_string(v->red) + " " + std::to_string(v->green) + " " + std::to_string(v->blue) + "}"
                 : "0";
    } else if constexpr (std::is_same_v<T, qt::QDBitsProc>) {
        return v ? "proc" : "0";
    } else if constexpr (std::is_same_v<T, const qt::QdRect*>) {
        return rect_text(v);
    } else if constexpr (std::is_same_v<T, const uint8_t*>) {
        return counted_text(v);
    } else if constexpr (std::is_same_v<T, const qt::FSSpec*>) {
        return v ? counted_text(v->name) : "0";
    } else if constexpr (std::is_same_v<T, const qt::EventRecord*>) {
        return v ? "event" + std::to_string(v->what) : "0";
    } else if constexpr (std::is_same_v<T, const MSG*>) {
        return v ? "message" + std::to_string(v->message) : "0";
    } else if constexpr (std::is_pointer_v<T>) {
        using Pointee = std::remove_pointer_t<T>;
        // Opaque references and native handles are labelled; what QuickTime
        // writes into is &.
        if constexpr (std::is_class_v<Pointee> && !std::is_same_v<Pointee, qt::QdRect> &&
                      !std::is_same_v<Pointee, qt::TimeRecord> && !std::is_same_v<Pointee, qt::FSSpec> &&
                      !std::is_same_v<Pointee, qt::EventRecord> && !std::is_same_v<Pointee, qt::RGBColor> &&
                      !std::is_same_v<Pointee, qt::MatrixRecord> && !std::is_same_v<Pointee, qt::CQDProcs>) {
            return label_of(v);
        } else if constexpr (std::is_void_v<Pointee> || std::is_pointer_v<Pointee> || std::is_same_v<T, char*>) {
            return std::is_same_v<T, void*> ? label_of(v) : (v ? "&" : "0");
        } else {
            return v ? "&" : "0";
        }
    } else {
        return std::to_string(static_cast<long long>(v));
    }
}

// The controller's action, with its parameter as the action reads it.
std::string action_text(int16_t action, void* parameter) {
    std::string text = std::to_string(action) + " ";
    switch (action) {
    case qt::MC_ACTION_GO_TO_TIME: {
        auto* t = static_cast<const qt::TimeRecord*>(parameter);
        if (!t) return text + "0";
        return text + "{" + std::to_string(t->value_lo) + " " + std::to_string(t->scale) + "}";
    }
    case qt::MC_ACTION_SET_GROW_BOX_BOUNDS: return text + rect_text(static_cast<const qt::QdRect*>(parameter));
    case qt::MC_ACTION_GET_VOLUME:
    case qt::MC_ACTION_GET_LOOPING: return text + "&";
    default: return text + std::to_string(reinterpret_cast<intptr_t>(parameter));
    }
}

// Whether this call fails, and with which code.
bool failing(const std::string& entry, int& code) {
    for (auto it = failures.begin(); it != failures.end(); ++it) {
        if (it->entry != entry || --it->calls_left > 0) continue;
        code = it->code;
        failures.erase(it);
        pending_error = pending_memory_error = code;
        return true;
    }
    return false;
}

template <auto A, auto B>
struct SameEntry : std::false_type {};
template <auto A>
struct SameEntry<A, A> : std::true_type {};

template <auto Member>
struct Recorded;

template <typename R, typename... A, R (*qt::Calls::*Member)(A...)>
struct Recorded<Member> {
    static inline const char* name = "";
    static R call(A... arguments) {
        std::string line = name;
        if constexpr (SameEntry<Member, &qt::Calls::mc_do_action>::value) {
            auto values = std::make_tuple(arguments...);
            line += " " + describe(std::get<0>(values)) + " " + action_text(std::get<1>(values), std::get<2>(values));
        } else {
            ((line += " " + describe(arguments)), ...);
        }
        log_lines.push_back(line);
        int code;
        if (failing(name, code)) {
            if constexpr (std::is_void_v<R>) return;
            else if constexpr (std::is_integral_v<R>) return static_cast<R>(code);
            else return R{};
        }
        if constexpr (SameEntry<Member, &qt::Calls::get_movies_error>::value) {
            if (pending_error) {
                int code_then = pending_error;
                pending_error = 0;
                return static_cast<R>(code_then);
            }
        }
        if constexpr (SameEntry<Member, &qt::Calls::mem_error>::value) {
            if (pending_memory_error) {
                int code_then = pending_memory_error;
                pending_memory_error = 0;
                return static_cast<R>(code_then);
            }
        }
        return (wrapped.*Member)(arguments...);
    }
};

}  // namespace

QuickTimeRecorder::QuickTimeRecorder() {
    wrapped = quicktime;
    log_lines.clear();
    labels.clear();
    failures.clear();
    pending_error = pending_memory_error = 0;
    recording = true;
#define QUICKTIME_CALL(entry, number, exported, result, parameters) \
    Recorded<&qt::Calls::entry>::name = #entry;                     \
    quicktime.entry = Recorded<&qt::Calls::entry>::call;
#include "ui/movie/quicktime_calls.def"
#undef QUICKTIME_CALL
}

QuickTimeRecorder::~QuickTimeRecorder() {
    quicktime = wrapped;
    recording = false;
}

std::vector<std::string> QuickTimeRecorder::take() {
    std::vector<std::string> lines;
    lines.swap(log_lines);
    return lines;
}

std::string QuickTimeRecorder::take_names() {
    std::string names;
    for (const std::string& line : take()) {
        if (!names.empty()) names += " ";
        names += line.substr(0, line.find(' '));
    }
    return names;
}

void QuickTimeRecorder::fail(const std::string& entry, int k, int code) { failures.push_back(Failure{entry, k, code}); }

std::string QuickTimeRecorder::label(const void* reference) { return label_of(reference); }

}  // namespace tolvar::test
