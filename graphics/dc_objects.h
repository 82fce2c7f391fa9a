// A GDI object or ROP2 mode selected into a DC for one drawing call, and
// the previous one selected back when the scope ends.
#pragma once

#include <windows.h>

namespace tolvar {

class Selected {
public:
    Selected(HDC dc, HGDIOBJ object) : dc_(dc), previous_(object ? SelectObject(dc, object) : nullptr) {}
    ~Selected() {
        if (previous_) SelectObject(dc_, previous_);
    }
    Selected(const Selected&) = delete;
    Selected& operator=(const Selected&) = delete;

private:
    HDC dc_;
    HGDIOBJ previous_;
};

class Rop2 {
public:
    Rop2(HDC dc, int mode) : dc_(dc), previous_(SetROP2(dc, mode)) {}
    ~Rop2() {
        if (previous_) SetROP2(dc_, previous_);
    }
    Rop2(const Rop2&) = delete;
    Rop2& operator=(const Rop2&) = delete;

private:
    HDC dc_;
    int previous_;
};

}  // namespace tolvar
