// gdi32 and the painting part of user32: stock objects, brushes, and device
// contexts on the top-level windows' pixels. Text is in text.cpp.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "internal.h"

namespace user32 {
namespace {

enum class GdiKind { Brush, Pen, Font, Palette };

// A GDI handle is a pointer to one of these. Stock objects live in stockObjects, others on the
// heap (DeleteObject frees them). A hollow object paints nothing.
struct GdiObject {
    GdiKind kind;
    COLORREF colour;  // brushes and pens
    bool stock;
    bool hollow;
};

// Indexed by the stock-object constant, so GetStockObject returns &stockObjects[index]. Slot 9
// only keeps the later indices aligned.
GdiObject stockObjects[18] = {
    {GdiKind::Brush, RGB(255, 255, 255), true, false},  // WHITE_BRUSH
    {GdiKind::Brush, RGB(192, 192, 192), true, false},  // LTGRAY_BRUSH
    {GdiKind::Brush, RGB(128, 128, 128), true, false},  // GRAY_BRUSH
    {GdiKind::Brush, RGB(64, 64, 64), true, false},     // DKGRAY_BRUSH
    {GdiKind::Brush, RGB(0, 0, 0), true, false},        // BLACK_BRUSH
    {GdiKind::Brush, 0, true, true},                    // NULL_BRUSH
    {GdiKind::Pen, RGB(255, 255, 255), true, false},    // WHITE_PEN
    {GdiKind::Pen, RGB(0, 0, 0), true, false},          // BLACK_PEN
    {GdiKind::Pen, 0, true, true},                      // NULL_PEN
    {GdiKind::Brush, 0, true, true},                    // (9 is not a stock object)
    {GdiKind::Font, 0, true, false},                    // OEM_FIXED_FONT
    {GdiKind::Font, 0, true, false},                    // ANSI_FIXED_FONT
    {GdiKind::Font, 0, true, false},                    // ANSI_VAR_FONT
    {GdiKind::Font, 0, true, false},                    // SYSTEM_FONT
    {GdiKind::Font, 0, true, false},                    // DEVICE_DEFAULT_FONT
    {GdiKind::Palette, 0, true, false},                 // DEFAULT_PALETTE
    {GdiKind::Font, 0, true, false},                    // SYSTEM_FIXED_FONT
    {GdiKind::Font, 0, true, false},                    // DEFAULT_GUI_FONT
};

// Holds just the window handle. Each drawing call looks the window up again, so a context of a
// destroyed window draws nothing.
struct Dc {
    HWND window;
};

uint32_t FromColorRef(COLORREF c) {
    // COLORREF is 0x00BBGGRR and the surface is 0x00RRGGBB. For example, RGB(255, 0, 0) = 0x0000FF
    // becomes 0xFF0000.
    return (static_cast<uint32_t>(GetRValue(c)) << 16) | (static_cast<uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
}

bool IsStock(HGDIOBJ object) {
    auto* o = static_cast<GdiObject*>(object);
    // A handle counts as stock only if its address lies inside the array.
    return o >= stockObjects && o < stockObjects + 18;
}

// The colour a brush paints with; false for the hollow brush. A handle of 1
// to 31 is a system colour's index plus one, as window classes give their
// background (COLOR_BTNFACE + 1): Windows paints such a "brush" in that
// system colour.
bool BrushColour(HBRUSH brush, uint32_t* colour) {
    const uintptr_t value = reinterpret_cast<uintptr_t>(brush);
    // Checked before the handle is dereferenced, so these small values are never read as objects.
    // For example, COLOR_BTNFACE + 1 = 16 gives index 15, which is 0xF0F0F0.
    if (value >= 1 && value <= 31) {
        *colour = SystemColour(static_cast<int>(value - 1));
        return true;
    }
    if (brush == nullptr) return false;
    auto* o = reinterpret_cast<GdiObject*>(brush);
    // A pen or font passed as a brush paints nothing, like the hollow brush.
    if (o->kind != GdiKind::Brush || o->hollow) return false;
    *colour = FromColorRef(o->colour);
    return true;
}

RECT Intersect(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    // An empty overlap collapses to zero size instead of going negative. {0,0,10,10} and
    // {20,0,30,10} give {20,0,20,10}, and Fill's loops then run zero times.
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}

// Right and bottom edges are excluded, as in RECT.
bool Inside(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

struct Clip {
    RECT bounds;               // in top-level client coordinates
    std::vector<RECT> holes;   // visible children, which paint themselves
    POINT origin;              // the window's client origin in top-level client coordinates
};

// Bounds are the client area, cut by every ancestor's client area and then by the surface size.
// Holes are the window's visible direct children.
Clip ClipFor(Window* window) {
    Clip clip{};
    const RECT client = ClientInTopLevel(window);
    clip.origin = POINT{client.left, client.top};
    clip.bounds = client;
    for (Window* a = window->parent; a; a = a->parent) clip.bounds = Intersect(clip.bounds, ClientInTopLevel(a));
    Window* top = TopLevelOf(window);
    // The surface can be smaller than the client area (0 by 0 after a failed allocation). This cut
    // keeps Fill's writes inside the pixels.
    clip.bounds = Intersect(clip.bounds, RECT{0, 0, top->surface.width, top->surface.height});
    for (Window* child : window->children) {
        if (!(child->style & WS_VISIBLE)) continue;
        clip.holes.push_back(RECT{client.left + child->rect.left, client.top + child->rect.top,
                                  client.left + child->rect.right, client.top + child->rect.bottom});
    }
    return clip;
}

void Fill(Window* top, const Clip& clip, RECT r, uint32_t colour) {
    r = Intersect(r, clip.bounds);
    Surface& s = top->surface;
    // Every pixel is tested against every hole, so the cost is pixels times visible children.
    for (int y = r.top; y < r.bottom; ++y) {
        uint32_t* row = s.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(s.width);
        for (int x = r.left; x < r.right; ++x) {
            bool hidden = false;
            for (const RECT& h : clip.holes)
                if (Inside(h, x, y)) {
                    hidden = true;
                    break;
                }
            if (!hidden) row[x] = colour;
        }
    }
}

}  // namespace

// Returns 0x00RRGGBB values; any index not listed is light grey.
uint32_t SystemColour(int index) {
    switch (index) {
        case COLOR_WINDOW:
        case COLOR_BTNHIGHLIGHT: return 0xFFFFFF;
        case COLOR_WINDOWTEXT:
        case COLOR_BTNTEXT:
        case COLOR_WINDOWFRAME: return 0x000000;
        case COLOR_BTNFACE: return 0xF0F0F0;
        case COLOR_BTNSHADOW: return 0xA0A0A0;
        case COLOR_3DDKSHADOW: return 0x696969;
        case COLOR_3DLIGHT: return 0xE3E3E3;
        case COLOR_GRAYTEXT: return 0x6D6D6D;
        case COLOR_HIGHLIGHT: return 0x3399FF;
        case COLOR_ACTIVECAPTION: return 0x99B4D1;
        case COLOR_BACKGROUND: return 0x000000;
        default: return 0xC0C0C0;
    }
}

void ResizeSurface(Window* window) {
    const RECT client = ClientRectOf(window);
    Surface& s = window->surface;
    // Reallocated only when the size changes. A resize then resets every pixel to the button face,
    // so the window has to be painted again.
    if (s.width == client.right && s.height == client.bottom) return;
    try {
        // Multiplied as size_t so a large client area cannot overflow int.
        s.pixels.assign(static_cast<size_t>(client.right) * static_cast<size_t>(client.bottom),
                        SystemColour(COLOR_BTNFACE));
        s.width = client.right;
        s.height = client.bottom;
    } catch (const std::bad_alloc&) {
        // Without memory for its pixels the window shows nothing.
        s.pixels.clear();
        s.width = 0;
        s.height = 0;
    }
}

void FillSurface(Window* window, const RECT& rect, uint32_t colour) {
    Window* top = TopLevelOf(window);
    Clip clip;
    try {
        clip = ClipFor(window);
    } catch (const std::bad_alloc&) {
        return;  // without memory for the clipping the fill is left out
    }
    // `rect` is in the window's client coordinates. With origin (10, 30), {0,0,5,5} becomes
    // {10,30,15,35}.
    RECT r{rect.left + clip.origin.x, rect.top + clip.origin.y, rect.right + clip.origin.x, rect.bottom + clip.origin.y};
    Fill(top, clip, r, colour);
}

void PaintTree(Window* window) {
    if (window == nullptr || !(window->style & WS_VISIBLE)) return;
    if (window->needsPaint) SendMessageA(window->handle, WM_PAINT, 0, 0);
    // Handles are copied first because a child's WM_PAINT may destroy or reorder windows. Each
    // handle is then looked up again, and PaintTree ignores a null result.
    std::vector<HWND> children;
    for (Window* c : window->children) children.push_back(c->handle);
    for (HWND c : children) PaintTree(Find(c));
}

}  // namespace user32

using namespace user32;

HGDIOBJ WINAPI GetStockObject(int index) {
    // Accepts 0 to DEFAULT_GUI_FONT except 9, which has no stock object.
    if (index < 0 || index > DEFAULT_GUI_FONT || index == 9) return nullptr;
    return &stockObjects[index];
}

BOOL WINAPI DeleteObject(HGDIOBJ object) {
    if (object == nullptr) return FALSE;
    if (IsStock(object)) return TRUE;  // stock objects are never deleted
    delete static_cast<GdiObject*>(object);
    return TRUE;
}

DWORD WINAPI GetSysColor(int index) {
    const uint32_t c = SystemColour(index);
    // Turns 0x00RRGGBB back into a COLORREF.
    return RGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
}

HDC WINAPI BeginPaint(HWND window, LPPAINTSTRUCT paint) {
    Window* w = Find(window);
    if (w == nullptr || paint == nullptr) return nullptr;
    std::memset(paint, 0, sizeof *paint);
    // Without memory for the device context the window is still validated;
    // drawing through a null context does nothing.
    HDC dc = reinterpret_cast<HDC>(new (std::nothrow) Dc{window});
    paint->hdc = dc;
    // The paint rectangle is always the whole client area; update regions are not tracked.
    GetClientRect(window, &paint->rcPaint);
    const bool erase = w->needsErase;
    // Cleared before WM_ERASEBKGND, so an invalidation made while erasing marks the window again.
    w->needsPaint = false;
    w->needsErase = false;
    paint->fErase = erase ? FALSE : TRUE;
    // A non-zero WM_ERASEBKGND result means the procedure erased, so fErase becomes FALSE.
    if (erase) paint->fErase = SendMessageA(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
    return dc;
}

BOOL WINAPI EndPaint(HWND window, const PAINTSTRUCT* paint) {
    if (paint == nullptr) return FALSE;
    // What was painted goes to the host once the painting ends.
    delete reinterpret_cast<Dc*>(paint->hdc);
    if (Window* w = Find(window)) HostSurfaceChanged(TopLevelOf(w));
    return TRUE;
}

// The rectangle is ignored and the whole window is invalidated. A null handle marks every
// top-level window but none of their children.
BOOL WINAPI InvalidateRect(HWND window, const RECT*, BOOL erase) {
    if (window == nullptr) {
        for (Window* top : TopLevels()) {
            top->needsPaint = true;
            // `erase` accumulates until BeginPaint clears it.
            top->needsErase = top->needsErase || erase;
        }
        return TRUE;
    }
    Window* w = Find(window);
    if (w == nullptr) return FALSE;
    w->needsPaint = true;
    w->needsErase = w->needsErase || erase;
    return TRUE;
}

int WINAPI FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    if (dc == nullptr || rect == nullptr) return 0;
    Window* w = Find(reinterpret_cast<Dc*>(dc)->window);
    if (w == nullptr) return 0;
    uint32_t colour;
    // A hollow brush or a non-brush handle counts as success without drawing.
    if (!BrushColour(brush, &colour)) return 1;
    FillSurface(w, *rect, colour);
    return 1;
}
