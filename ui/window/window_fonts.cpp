#include "ui/window/window_fonts.h"

#include <cstring>
#include <optional>

#include "core/current_object.h"
#include "core/eval.h"
#include "core/value_text.h"
#include "graphics/current_port.h"
#include "graphics/geometry.h"
#include "graphics/palette.h"
#include "graphics/text_box.h"
#include "library/classes.h"
#include "ui/window/window_object.h"
#include "ui/window/window_port.h"

namespace tolvar {

namespace {

// A DC of the display standing in for a port that has none, with the
// window's port font selected as prepare_port_dc would select it.
class DisplayDc {
public:
    explicit DisplayDc(const WindowObject* window) : dc_(get_display_dc()) {
        if (window->font) previous_font_ = SelectObject(dc_, window->font);
    }
    ~DisplayDc() {
        if (previous_font_) SelectObject(dc_, previous_font_);
        release_display_dc(dc_);
    }
    DisplayDc(const DisplayDc&) = delete;
    DisplayDc& operator=(const DisplayDc&) = delete;
    HDC dc() const { return dc_; }

private:
    HDC dc_;
    HGDIOBJ previous_font_ = nullptr;
};

// The DC a window is measured on, for the life of a scope.
class WindowMeasure {
public:
    explicit WindowMeasure(WindowObject* window) : window_(window) {
        focused_ = current_port.port_object != window || !current_port.dc;
        if (focused_) focus_port(window, saved_, nullptr);
        if (!current_port.dc) display_.emplace(window);
    }
    ~WindowMeasure() {
        display_.reset();
        if (focused_) restore_port(window_, saved_);
    }
    WindowMeasure(const WindowMeasure&) = delete;
    WindowMeasure& operator=(const WindowMeasure&) = delete;
    HDC dc() const { return display_ ? display_->dc() : current_port.dc; }

private:
    WindowObject* window_;
    PortRecord saved_;
    bool focused_;
    std::optional<DisplayDc> display_;
};

// A record's font selected on the measuring DC for the life of a scope.
class MeasureFont {
public:
    MeasureFont(WindowObject* window, const WindowMeasure& measure, const FontRecord& record)
        : window_(window), dc_(measure.dc()), previous_(select_port_font(window, dc_, record)) {}
    ~MeasureFont() { restore_port_font(window_, dc_, previous_); }
    MeasureFont(const MeasureFont&) = delete;
    MeasureFont& operator=(const MeasureFont&) = delete;

private:
    WindowObject* window_;
    HDC dc_;
    HFONT previous_;
};

// The current port's DC as it is, or the display's while there is none.
class CurrentDc {
public:
    explicit CurrentDc(const WindowObject* window) {
        if (!current_port.dc) display_.emplace(window);
    }
    HDC dc() const { return display_ ? display_->dc() : current_port.dc; }

private:
    std::optional<DisplayDc> display_;
};

int32_t text_width_in_dc(HDC dc, const char* text, uint32_t count) {
    SIZE size{0, 0};
    if (count) GetTextExtentPointA(dc, text, static_cast<int>(count), &size);
    return size.cx;
}

}  // namespace

int16_t line_height_for_font(WindowObject* window, const FontRecord& record) {
    WindowMeasure measure(window);
    MeasureFont font(window, measure, record);
    return line_height_in_dc(measure.dc());
}

int16_t line_ascent_for_font(WindowObject* window, const FontRecord& record) {
    WindowMeasure measure(window);
    MeasureFont font(window, measure, record);
    return text_ascent_in_dc(measure.dc());
}

int16_t char_width_in_view(WindowObject* window, uint8_t character) {
    WindowMeasure measure(window);
    INT width = 0;
    GetCharWidthA(measure.dc(), character, character, &width);
    return static_cast<int16_t>(width);
}

int16_t string_width_in_font(WindowObject* window, const char* text, uint32_t count, Value spec) {
    if (spec == nil) {
        CurrentDc dc(window);
        return static_cast<int16_t>(text_width_in_dc(dc.dc(), text, count));
    }
    FontRecord record = font_record_from_spec(spec);
    WindowMeasure measure(window);
    MeasureFont font(window, measure, record);
    return static_cast<int16_t>(text_width_in_dc(measure.dc(), text, count));
}

int32_t text_box_height(WindowObject* window, const char* text, uint32_t length, int32_t width) {
    WindowMeasure measure(window);
    MeasureFont font(window, measure, window->window_font);
    return line_height_in_dc(measure.dc()) * wrapped_line_count(measure.dc(), text, length, width);
}

Value with_font_do(WindowObject* window, Value spec, Value function) {
    PortFont font(window, font_record_from_spec(spec));
    return send_to_object(window->language_object, function);
}

static Value m_with_font(Value spec, Value function) { return with_font_do(window_of(self), spec, function); }

static Value m_get_line_height(Value spec) {
    WindowObject* window = window_of(self);
    if (spec == nil) {
        CurrentDc dc(window);
        return make_fixnum(line_height_in_dc(dc.dc()));
    }
    return make_fixnum(line_height_for_font(window, font_record_from_spec(spec)));
}

static Value m_get_line_ascent(Value spec) {
    WindowObject* window = window_of(self);
    if (spec == nil) {
        CurrentDc dc(window);
        return make_fixnum(text_ascent_in_dc(dc.dc()));
    }
    return make_fixnum(line_ascent_for_font(window, font_record_from_spec(spec)));
}

static Value m_char_width(Value character) {
    return make_fixnum(char_width_in_view(window_of(self), static_cast<uint8_t>(character & 0xFF)));
}

// The text of a value lies at the heap top until the next allocation;
// nothing below allocates.
static Value m_string_width(Value string, Value spec) {
    WindowObject* window = window_of(self);
    const char* text = value_to_text(string);
    return make_fixnum(string_width_in_font(window, text, static_cast<uint32_t>(std::strlen(text)), spec));
}

static Value m_get_text_height(Value text, Value width) {
    WindowObject* window = window_of(self);
    const char* chars = value_to_text(text);
    int32_t height = text_box_height(window, chars, static_cast<uint32_t>(std::strlen(chars)), short_coordinate(width));
    return make_fixnum(static_cast<int16_t>(height));
}

static Value m_text_box(Value text, Value rect, Value alignment, Value single_line) {
    WindowObject* window = window_of(self);
    RECT r = rect_from_value(rect);
    const char* chars = value_to_text(text);
    draw_text_box(window, chars, static_cast<uint32_t>(std::strlen(chars)), r, short_coordinate(alignment),
                  is_true_value(single_line));
    return no_value;
}

void register_window_font_methods(Value window_class) {
    register_method2(window_class, "with-font", m_with_font);
    register_method1(window_class, "get-line-height", m_get_line_height);
    register_method1(window_class, "get-line-ascent", m_get_line_ascent);
    register_method1(window_class, "char-width", m_char_width);
    register_method2(window_class, "string-width", m_string_width);
    register_method2(window_class, "get-text-height", m_get_text_height);
    register_method4(window_class, "text-box", m_text_box);
}

}  // namespace tolvar
