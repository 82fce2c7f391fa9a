#include "system/time_date.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "core/clock_wait.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/memory.h"
#include "core/registration.h"
#include "core/seams.h"
#include "core/strings.h"
#include "system/modules.h"

namespace tolvar {

uint32_t TickCount() { return static_cast<uint32_t>(static_cast<uint64_t>(seam::tick_ms()) * 3 / 50); }
uint32_t get_tick_count() { return seam::tick_ms(); }
// The calendar clock read from the system time directly: the run-time's
// time() costs a few microseconds a call, and every record changed or
// added is stamped.
uint32_t current_mac_seconds() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    uint64_t ticks = (uint64_t(now.dwHighDateTime) << 32) | now.dwLowDateTime;  // 100 ns since 1601
    constexpr uint64_t UNIX_EPOCH = 116444736000000000ull;
    return static_cast<uint32_t>((ticks - UNIX_EPOCH) / 10000000u) + MAC_EPOCH_OFFSET;
}

uint32_t ms_until_tick(uint32_t tick) {
    uint64_t now = seam::tick_ms();
    // Tick t begins at the first millisecond m with m x 3 / 50 >= t; past
    // the wrap of the millisecond count the tick count starts again from 0.
    uint64_t begins = std::min((uint64_t(tick) * 50 + 2) / 3, uint64_t(1) << 32);
    return begins > now ? static_cast<uint32_t>(begins - now) : 0;
}

void wait_ticks(int32_t n) {
    if (n < 0) n = 0;
    uint32_t start = seam::tick_ms();
    uint32_t span = static_cast<uint32_t>(n) * 16 + (2 * static_cast<uint32_t>(n)) / 3;
    wait_milliseconds(start, span);
}

bool is_leap_year(int16_t year) {
    if (year % 4 != 0) return false;
    if (year < 1582) return true;
    return year % 400 == 0 || year % 100 != 0;
}

struct DateRecord {
    int16_t year, month, day, hour, minute, second;
};

static const uint8_t month_lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Up to six integers; missing ones default to January 1st, 00:00:00.
static DateRecord read_date_list(Value list) {
    int16_t fields[6] = {0, 1, 1, 0, 0, 0};
    for (int i = 0; i < 6 && is_pair(list); ++i, list = cdr(list)) {
        fields[i] = static_cast<int16_t>(value_to_long(car(list)));
    }
    return {fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]};
}

static Value make_date_list(const DateRecord& d) {
    int16_t fields[6] = {d.year, d.month, d.day, d.hour, d.minute, d.second};
    Value list = nil;
    for (int i = 5; i >= 0; --i) list = cons(make_fixnum(fields[i]), list);
    return list;
}

// The local time of seconds since 1904; those before 1970 or that the
// platform cannot convert read as the calendar clock's 0.
static std::tm local_time_of(uint32_t mac_seconds) {
    int32_t calendar = static_cast<int32_t>(mac_seconds - MAC_EPOCH_OFFSET);
    if (calendar < 0) calendar = 0;
    std::time_t t = calendar;
    std::tm* local = std::localtime(&t);
    if (!local) {
        t = 0;
        local = std::localtime(&t);
    }
    std::tm result{};
    if (local) result = *local;
    return result;
}

static DateRecord date_of(const std::tm& tm) {
    return {static_cast<int16_t>(tm.tm_year + 1900), static_cast<int16_t>(tm.tm_mon + 1), static_cast<int16_t>(tm.tm_mday),
            static_cast<int16_t>(tm.tm_hour),        static_cast<int16_t>(tm.tm_min),     static_cast<int16_t>(tm.tm_sec)};
}

static Value p_get_time() { return ulong_to_value(current_mac_seconds()); }
static Value p_get_date() { return make_date_list(date_of(local_time_of(current_mac_seconds()))); }
static Value p_tick_count() { return ulong_to_value(TickCount()); }
static Value p_milliseconds() { return ulong_to_value(get_tick_count()); }

static Value p_date_to_time(Value list) {
    DateRecord d = read_date_list(list);
    std::tm tm{};
    tm.tm_year = d.year - 1900;
    tm.tm_mon = d.month - 1;
    tm.tm_mday = d.day;
    tm.tm_hour = d.hour;
    tm.tm_min = d.minute;
    tm.tm_sec = d.second;
    tm.tm_isdst = -1;
    std::time_t t = std::mktime(&tm);
    return ulong_to_value(static_cast<uint32_t>(static_cast<int32_t>(t)) + MAC_EPOCH_OFFSET);
}

static Value p_time_to_date(Value seconds) { return make_date_list(date_of(local_time_of(value_to_ulong(seconds)))); }

static Value p_leap_year(Value year) { return truth(is_leap_year(static_cast<int16_t>(value_to_long(year)))); }

static Value p_week_day(Value list) {
    DateRecord d = read_date_list(list);
    int32_t n = d.day;
    if (d.month > 2 && is_leap_year(d.year)) n += 1;
    if (d.year < 1996) {
        if (d.year < 1582 || (d.year == 1582 && (d.month < 10 || (d.month == 10 && d.day < 5)))) n += 10;
        n += 6 * (1995 - d.year + 1);
        int32_t first = d.year % 4 == 0 ? d.year : d.year + (4 - ((d.year % 4) + 4) % 4);
        for (int32_t y = first; y <= 1992; y += 4) {
            if (is_leap_year(static_cast<int16_t>(y))) n += 6;
        }
    } else if (d.year > 1996) {
        n += d.year - 1995;
        int32_t last = d.year - 1 - ((d.year - 1) % 4);
        for (int32_t y = last; y >= 2000; y -= 4) {
            if (is_leap_year(static_cast<int16_t>(y))) n += 1;
        }
    }
    for (int m = 1; m < d.month && m <= 12; ++m) n += month_lengths[m - 1];
    return make_fixnum(((n % 7) + 7) % 7 + 1);
}

static Value p_end_of_month(Value list) {
    DateRecord d = read_date_list(list);
    if (d.month == 2 && is_leap_year(d.year)) d.day = 29;
    else if (d.month >= 1 && d.month <= 12) d.day = month_lengths[d.month - 1];
    return make_date_list(d);
}

static Value p_sleep(Value ticks) {
    wait_ticks(value_to_long(ticks));
    return no_value;
}

// The regional settings of the intl section of win.ini, read afresh.
struct Regional {
    int date_order;
    bool clock24;
    char date_separator[2];
    char time_separator[2];
    char morning[5];
    char afternoon[5];
};

static Regional read_regional() {
    Regional r{};
    r.date_order = static_cast<int>(GetProfileIntA("intl", "iDate", 0));
    r.clock24 = GetProfileIntA("intl", "iTime", 0) == 1;
    char text[32];
    GetProfileStringA("intl", "sDate", "/", text, sizeof text);
    r.date_separator[0] = text[0];
    GetProfileStringA("intl", "sTime", ":", text, sizeof text);
    r.time_separator[0] = text[0];
    GetProfileStringA("intl", "s1159", "AM", text, sizeof text);
    std::snprintf(r.morning, sizeof r.morning, "%.4s", text);
    GetProfileStringA("intl", "s2359", "PM", text, sizeof text);
    std::snprintf(r.afternoon, sizeof r.afternoon, "%.4s", text);
    return r;
}

// A day or month name of the user-interface language, English when the
// language has none.
static void name_string(int base, int index, char* out, int size) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    if (LoadStringA(instance, base + 100 * language + index, out, size) > 0) return;
    if (LoadStringA(instance, base + index, out, size) > 0) return;
    out[0] = 0;
}

static bool long_form(Value flag) { return flag != nil && (static_cast<uint8_t>(flag) != 0); }

static Value p_iudatestring(Value seconds, Value long_flag) {
    std::tm tm = local_time_of(value_to_ulong(seconds));
    Regional r = read_regional();
    char text[64];
    if (long_form(long_flag)) {
        char day[29], month[29];
        name_string(500, tm.tm_wday, day, sizeof day);
        name_string(510, tm.tm_mon, month, sizeof month);
        std::snprintf(text, sizeof text, "%s %02d %s %d", day, tm.tm_mday, month, tm.tm_year + 1900);
    } else {
        int year = (tm.tm_year + 1900) % 100, month = tm.tm_mon + 1, day = tm.tm_mday;
        int a = month, b = day, c = year;
        if (r.date_order == 1) a = day, b = month, c = year;
        if (r.date_order == 2) a = year, b = month, c = day;
        std::snprintf(text, sizeof text, r.date_order == 2 ? "%02d%s%02d%s%02d" : "%d%s%02d%s%02d", a,
                      r.date_separator, b, r.date_separator, c);
    }
    return make_string_from_c(text);
}

static Value p_iutimestring(Value seconds, Value with_seconds) {
    std::tm tm = local_time_of(value_to_ulong(seconds));
    Regional r = read_regional();
    char text[64];
    bool secs = long_form(with_seconds);
    const char* sep = r.time_separator;
    if (r.clock24) {
        if (secs) std::snprintf(text, sizeof text, "%02d%s%02d%s%02d", tm.tm_hour, sep, tm.tm_min, sep, tm.tm_sec);
        else std::snprintf(text, sizeof text, "%02d%s%02d", tm.tm_hour, sep, tm.tm_min);
    } else {
        int hour = tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12;
        const char* suffix = tm.tm_hour < 12 ? r.morning : r.afternoon;
        if (secs) {
            std::snprintf(text, sizeof text, " %d%s%02d%s%02d %s ", hour, sep, tm.tm_min, sep, tm.tm_sec, suffix);
        } else {
            std::snprintf(text, sizeof text, " %d%s%02d %s ", hour, sep, tm.tm_min, suffix);
        }
    }
    return make_string_from_c(text);
}

void time_module_init() {
    register_subr0("get-time", p_get_time);
    register_subr0("get-date", p_get_date);
    register_subr0("tick-count", p_tick_count);
    register_subr0("milliseconds", p_milliseconds);
    register_subr1("date->time", p_date_to_time);
    register_subr1("time->date", p_time_to_date);
    register_subr1("leap-year?", p_leap_year);
    register_subr1("week-day", p_week_day);
    register_subr1("end-of-month", p_end_of_month);
    register_subr1("sleep", p_sleep);
    register_subr_marked2("iudatestring", p_iudatestring);
    register_subr_marked2("iutimestring", p_iutimestring);
}

}  // namespace tolvar
