// Window classes: registration, lookup and class data; the icons and the
// cursor that classes name.
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "internal.h"

namespace user32 {
namespace {

// The registry is allocated once and never deleted, so it is never destroyed at program exit.
// Classes sit in registration order, and every lookup below scans from first to last.
std::vector<std::unique_ptr<WindowClass>>& Classes() {
    static auto* classes = new std::vector<std::unique_ptr<WindowClass>>();
    return *classes;
}

// Each registration takes the next atom from 0xC000 upward, whether it is a system or a program
// class. The counter only grows, so an atom freed by UnregisterClassA is not handed out again.
ATOM nextAtom = 0xC000;

}  // namespace

// An integer-resource name is compared as an atom, and any other name case-insensitively. The
// first match in registration order wins. A system class matches for every instance, and
// anyInstance lifts the instance check for the rest.
WindowClass* FindClass(LPCSTR name, HINSTANCE instance, bool anyInstance) {
    if (name == nullptr) return nullptr;
    for (auto& c : Classes()) {
        const bool nameMatches = IS_INTRESOURCE(name) ? c->atom == static_cast<ATOM>(reinterpret_cast<uintptr_t>(name))
                                                      : strcasecmp(c->name.c_str(), name) == 0;
        if (!nameMatches) continue;
        if (anyInstance || c->system || c->instance == instance) return c.get();
    }
    return nullptr;
}

// The flag is set before registering, so a registration that calls back into this function returns
// at once instead of registering the system classes twice.
void EnsureSystemClasses() {
    static bool done = false;
    if (done) return;
    done = true;
    RegisterSystemClasses();
}

HINSTANCE ProgramInstance() { return GetModuleHandleA(nullptr); }

}  // namespace user32

using namespace user32;

// Duplicates are refused only among non-system classes of the same instance, so a program may
// reuse a system class's name. FindClass then returns whichever of the two was registered first.
// The menu name is not stored.
ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* wc) {
    EnsureSystemClasses();
    if (wc == nullptr || wc->cbSize != sizeof(WNDCLASSEXA) || wc->lpszClassName == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // A null hInstance means the program's own module, so classes registered with and without it
    // collide.
    HINSTANCE instance = wc->hInstance ? wc->hInstance : ProgramInstance();
    for (auto& c : Classes())
        if (!c->system && c->instance == instance && strcasecmp(c->name.c_str(), wc->lpszClassName) == 0) {
            SetLastError(ERROR_CLASS_ALREADY_EXISTS);
            return 0;
        }
    try {
        auto c = std::make_unique<WindowClass>();
        c->name = wc->lpszClassName;
        c->style = wc->style;
        c->proc = wc->lpfnWndProc;
        c->classExtra = wc->cbClsExtra;
        c->windowExtra = wc->cbWndExtra;
        c->instance = instance;
        c->icon = wc->hIcon;
        c->cursor = wc->hCursor;
        c->background = wc->hbrBackground;
        Classes().push_back(std::move(c));
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    // The atom is taken only after push_back succeeded, so a registration that runs out of memory
    // uses up no atom.
    Classes().back()->atom = nextAtom++;
    return Classes().back()->atom;
}

// The class is copied field by field into the extended form, and cbSize is set so that
// RegisterClassExA's size check passes.
ATOM WINAPI RegisterClassA(const WNDCLASSA* wc) {
    if (wc == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    WNDCLASSEXA ex{};
    ex.cbSize = sizeof ex;
    ex.style = wc->style;
    ex.lpfnWndProc = wc->lpfnWndProc;
    ex.cbClsExtra = wc->cbClsExtra;
    ex.cbWndExtra = wc->cbWndExtra;
    ex.hInstance = wc->hInstance;
    ex.hIcon = wc->hIcon;
    ex.hCursor = wc->hCursor;
    ex.hbrBackground = wc->hbrBackground;
    ex.lpszMenuName = wc->lpszMenuName;
    ex.lpszClassName = wc->lpszClassName;
    return RegisterClassExA(&ex);
}

namespace user32 {
// Registers a class of the system itself (BUTTON, the message box).
void RegisterSystemClass(const char* name, UINT style, WNDPROC proc, HBRUSH background) {
    // Unlike RegisterClassExA, this takes the atom before push_back, so a failed push still uses
    // one up. The class has no instance, matches for every instance and shows the arrow cursor.
    try {
        auto c = std::make_unique<WindowClass>();
        c->name = name;
        c->style = style;
        c->proc = proc;
        c->background = background;
        c->cursor = LoadCursorA(nullptr, IDC_ARROW);
        c->system = true;
        c->atom = nextAtom++;
        Classes().push_back(std::move(c));
    } catch (const std::bad_alloc&) {
        // Without memory the class is missing: creating its windows fails.
    }
}
}  // namespace user32

// System classes are skipped, so naming one fails with ERROR_CLASS_DOES_NOT_EXIST. A program class
// is removed only when no window still counts against it.
BOOL WINAPI UnregisterClassA(LPCSTR className, HINSTANCE instance) {
    EnsureSystemClasses();
    if (instance == nullptr) instance = ProgramInstance();
    auto& classes = Classes();
    for (size_t i = 0; i < classes.size(); ++i) {
        WindowClass* c = classes[i].get();
        if (c->system || c->instance != instance) continue;
        const bool match = IS_INTRESOURCE(className) ? c->atom == static_cast<ATOM>(reinterpret_cast<uintptr_t>(className))
                                                     : strcasecmp(c->name.c_str(), className) == 0;
        if (!match) continue;
        if (c->windows > 0) {
            SetLastError(ERROR_CLASS_HAS_WINDOWS);
            return FALSE;
        }
        // Erasing frees the WindowClass, which is why a class that still has windows is refused
        // above.
        classes.erase(classes.begin() + static_cast<long>(i));
        return TRUE;
    }
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
}

// A null wc is reported as a missing class. lpszClassName returns the caller's own pointer, not
// the stored name, and the menu name is always null.
BOOL WINAPI GetClassInfoA(HINSTANCE instance, LPCSTR className, LPWNDCLASSA wc) {
    EnsureSystemClasses();
    WindowClass* c = FindClass(className, instance ? instance : ProgramInstance(), false);
    if (c == nullptr || wc == nullptr) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    wc->style = c->style;
    wc->lpfnWndProc = c->proc;
    wc->cbClsExtra = c->classExtra;
    wc->cbWndExtra = c->windowExtra;
    wc->hInstance = c->instance;
    wc->hIcon = c->icon;
    wc->hCursor = c->cursor;
    wc->hbrBackground = c->background;
    wc->lpszMenuName = nullptr;
    wc->lpszClassName = className;
    return TRUE;
}

int WINAPI GetClassNameA(HWND handle, LPSTR name, int size) {
    Window* w = Find(handle);
    if (w == nullptr || name == nullptr || size <= 0) return 0;
    const std::string& n = w->windowClass->name;
    // The copy is cut to leave room for the zero. For example, a class named "MyWindow" with size
    // 5 yields "MyWi" and returns 4.
    const int count = std::min<int>(static_cast<int>(n.size()), size - 1);
    std::memcpy(name, n.data(), static_cast<size_t>(count));
    name[count] = '\0';
    return count;
}

ULONG_PTR WINAPI GetClassLongPtrA(HWND handle, int index) {
    Window* w = Find(handle);
    if (w == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    WindowClass* c = w->windowClass;
    switch (index) {
        case GCLP_HBRBACKGROUND: return reinterpret_cast<ULONG_PTR>(c->background);
        case GCLP_HCURSOR: return reinterpret_cast<ULONG_PTR>(c->cursor);
        case GCLP_HICON: return reinterpret_cast<ULONG_PTR>(c->icon);
        case GCLP_WNDPROC: return reinterpret_cast<ULONG_PTR>(c->proc);
        case GCL_STYLE: return c->style;
        default: SetLastError(ERROR_INVALID_PARAMETER); return 0;
    }
}

// The old value is read first through GetClassLongPtrA, which also sets the error for an unknown
// index. The change goes to the shared class record, so it reaches every window whose windowClass
// points to it.
ULONG_PTR WINAPI SetClassLongPtrA(HWND handle, int index, LONG_PTR value) {
    Window* w = Find(handle);
    if (w == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    const ULONG_PTR old = GetClassLongPtrA(handle, index);
    WindowClass* c = w->windowClass;
    switch (index) {
        case GCLP_HBRBACKGROUND: c->background = reinterpret_cast<HBRUSH>(value); break;
        case GCLP_HCURSOR: c->cursor = reinterpret_cast<HCURSOR>(value); break;
        case GCLP_HICON: c->icon = reinterpret_cast<HICON>(value); break;
        case GCLP_WNDPROC: c->proc = reinterpret_cast<WNDPROC>(value); break;
        case GCL_STYLE: c->style = static_cast<UINT>(value); break;
        default: return 0;
    }
    return old;
}

namespace {
// Only the addresses of these objects matter, as icon and cursor handle values. Their contents are
// never read.
struct Resource {
    int unused;
};
Resource arrowCursor, applicationIcon, programIcon;
}  // namespace

HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR name) {
    // With no instance, any integer name gives the same application icon, and a string name
    // returns null without setting an error.
    if (instance == nullptr) return IS_INTRESOURCE(name) ? reinterpret_cast<HICON>(&applicationIcon) : nullptr;
    // The program's icon resource 1.
    if (IS_INTRESOURCE(name) && reinterpret_cast<uintptr_t>(name) == 1) return reinterpret_cast<HICON>(&programIcon);
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
}

HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name) {
    // Any integer name with a null instance returns the single arrow cursor, and every other
    // request returns null.
    if (instance == nullptr && IS_INTRESOURCE(name)) return reinterpret_cast<HCURSOR>(&arrowCursor);
    return nullptr;
}

void WINAPI InitCommonControls(void) { EnsureSystemClasses(); }
