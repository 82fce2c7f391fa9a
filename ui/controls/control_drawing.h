// What the controls share in drawing themselves: the system's colours read
// at each use, the port's foreground kept for a scope, the title as the
// text to draw, and the small numbers the image gives in slots.
#pragma once

#include <cstdint>

#include "core/value.h"
#include "graphics/colours.h"
#include "graphics/graphic_object.h"

namespace tolvar {

class WindowObject;

// GetSysColor of the index as an RGBColor.
RGBColor system_colour(int index);

// The port object's foreground colour, put back when the scope ends
// however it ends. Made after the focus it draws in, so that it goes first.
class ForeColorKept {
public:
    explicit ForeColorKept(GraphicObject* port) : port_(port), kept_(port->GetForeColor()) {}
    ~ForeColorKept() { port_->RGBForeColor(kept_); }
    ForeColorKept(const ForeColorKept&) = delete;
    ForeColorKept& operator=(const ForeColorKept&) = delete;

private:
    GraphicObject* port_;
    RGBColor kept_;
};

// The resolved title when it is a string, else nil (nothing to draw). It
// runs the image's resolve-string: the caller roots the answer and finds
// the window alive afterwards.
Value title_string(WindowObject* w);

// A number's low 16 bits, signed; anything that is no integer (an unbound
// name among them) is 0.
int16_t short_or_zero(Value v);

// The same for the value of a name in the object's context.
int16_t short_in_context(Value object, Value name);

}  // namespace tolvar
