// Numbered gadgets: containers that host other gadgets (and the render
// surface) and buttons, in the window or container named by GadgetParent.
#include <windows.h>
// after windows.h, which it needs
#include <commctrl.h>

#include "runtime/runtime.h"
#include "window/window.h"

// Entries are indexed by gadget number, and the same number is the child-window identifier given
// at creation, which is how GadgetSubclassProc finds a gadget's entry from its window.
GadgetTableRecord GadgetTable;
// New gadgets are created in this window; each container replaces it with itself until
// GadgetListClose restores the earlier one.
HWND GadgetParent;
// The parents that ContainerCreate replaced, most recent at ParentStackDepth - 1.
HWND ParentStack[ParentStackSize];
int32_t ParentStackDepth;
const char* const ContainerClassName = "GadgetContainer";

namespace {

constexpr int32_t InitialGadgetCapacity = 30;
constexpr int32_t GadgetGrowth = 30;

HGDIOBJ gadgetFont;
bool containerClassRegistered;

GadgetEntry* LookUp(int32_t number) { return NumberTableEntry(GadgetTable.entries, GadgetTable.capacity, number); }

// The entry for a gadget about to be created: grows the table when needed
// and destroys a gadget that has the number already. Null, with the table as
// it was, for a negative number, when the table cannot grow, and when
// start-up could not make it.
GadgetEntry* EntryForCreation(int32_t number) {
    if (GadgetTable.entries == nullptr) return nullptr;
    if (!NumberTableMakeRoom(GadgetTable.entries, GadgetTable.capacity, number, GadgetGrowth, 2)) return nullptr;
    // The old gadget was subclassed, so its WM_NCDESTROY passes through GadgetSubclassProc and
    // clears this entry's handle before the slot is reused.
    if (GadgetTable.entries[number].handle) DestroyWindow(GadgetTable.entries[number].handle);
    return &GadgetTable.entries[number];
}

// Must run after entry->handle is set: GadgetSubclassProc forwards only for entries whose handle
// is not null, using the procedure saved here.
void InstallSubclass(GadgetEntry* entry) {
    entry->previousProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(entry->handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(GadgetSubclassProc)));
}

}  // namespace

void GadgetInit() {
    GadgetParent = nullptr;
    for (HWND& saved : ParentStack) saved = nullptr;
    ParentStackDepth = 0;
    GadgetTable.capacity = InitialGadgetCapacity;
    // Zero-filled, so every slot starts with no handle and no kind.
    GadgetTable.entries = static_cast<GadgetEntry*>(
        HeapAlloc(MainHeap, HEAP_ZERO_MEMORY, sizeof(GadgetEntry) * (InitialGadgetCapacity + 2)));
    if (GadgetTable.entries == nullptr) GadgetTable.capacity = 0;  // every creation then fails
    gadgetFont = GetStockObject(DEFAULT_GUI_FONT);
    InitCommonControls();
}

void GadgetListOpen(HWND window) { GadgetParent = window; }

// A container that is made becomes GadgetParent, so later gadgets go inside it; each success needs
// a matching GadgetListClose.
HWND ContainerCreate(int32_t number, int32_t x, int32_t y, int32_t width, int32_t height, int32_t flags) {
    // One more level would not fit on ParentStack: create nothing.
    if (ParentStackDepth >= ParentStackSize) return nullptr;
    HINSTANCE instance = GetModuleHandleA(nullptr);
    if (!containerClassRegistered) {
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = ContainerProc;
        wc.hInstance = instance;
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
        wc.lpszClassName = ContainerClassName;
        RegisterClassExA(&wc);
        containerClassRegistered = true;
    }
    // With flags 6 (DialogFrame and StaticEdge) only WS_DLGFRAME is used, and the extended style
    // stays 0.
    DWORD style = 0, exStyle = 0;
    if (flags & ContainerFlagBorder)
        style = WS_BORDER;
    else if (flags & ContainerFlagDialogFrame)
        style = WS_DLGFRAME;
    else if (flags & ContainerFlagStaticEdge)
        exStyle = WS_EX_STATICEDGE;
    else if (flags & ContainerFlagClientEdge)
        exStyle = WS_EX_CLIENTEDGE;
    if (EntryForCreation(number) == nullptr) return nullptr;
    HWND container = CreateWindowExA(exStyle, ContainerClassName, nullptr, style | WS_CHILD | WS_VISIBLE, x, y, width,
                                     height, GadgetParent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(number)),
                                     instance, nullptr);
    if (container == nullptr) return nullptr;
    // This changes the brush of the class, which all containers share.
    SetClassLongPtrA(container, GCLP_HBRBACKGROUND, COLOR_BTNFACE + 1);
    // Indexed afresh rather than kept from EntryForCreation, so a table moved while the window was
    // created is still addressed correctly.
    GadgetEntry* entry = &GadgetTable.entries[number];
    entry->handle = container;
    entry->kind = GadgetKindContainer;
    // The stack is touched only after creation succeeded; a failure leaves the parent and depth as
    // they were.
    ParentStack[ParentStackDepth++] = GadgetParent;
    GadgetParent = container;
    InvalidateRect(container, nullptr, TRUE);
    InstallSubclass(entry);
    return container;
}

void GadgetListClose() {
    // At depth 0 this does nothing, so an extra close keeps the current parent.
    if (ParentStackDepth > 0) GadgetParent = ParentStack[--ParentStackDepth];
}

HWND ButtonCreate(int32_t number, int32_t x, int32_t y, int32_t width, int32_t height, const char* text, DWORD flags) {
    // The caller's flags are added to the BUTTON style, never replace the fixed ones.
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP | flags;
    if (EntryForCreation(number) == nullptr) return nullptr;
    HWND button = CreateWindowExA(0, "BUTTON", text, style, x, y, width, height, GadgetParent,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(number)), GetModuleHandleA(nullptr),
                                  nullptr);
    // Stored even when creation failed, which leaves the slot empty.
    GadgetEntry* entry = &GadgetTable.entries[number];
    entry->handle = button;
    entry->kind = GadgetKindButton;
    if (button == nullptr) return nullptr;
    InstallSubclass(entry);
    // The last argument asks the button to redraw with the new font.
    SendMessageA(button, WM_SETFONT, reinterpret_cast<WPARAM>(gadgetFont), 1);
    return button;
}

LRESULT CALLBACK ContainerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) {
        HWND ancestor = window;
        // Walks up to the top-level window, however deeply containers are nested.
        for (HWND up = GetParent(ancestor); up; up = GetParent(up)) ancestor = up;
        // Posted, not sent, so the command reaches the top-level window through the queue and its
        // procedure sees gadget clicks from any depth.
        PostMessageA(ancestor, WM_COMMAND, wParam, lParam);
        return 0;
    }
    return CallWindowProcA(WindowEventProc, window, message, wParam, lParam);
}

LRESULT CALLBACK GadgetSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const int32_t number = GetWindowLongA(window, GWL_ID);
    GadgetEntry* entry = LookUp(number);
    // Covers windows not in the table and messages after WM_NCDESTROY, when no saved procedure is
    // known.
    if (entry == nullptr || entry->handle == nullptr) return DefWindowProcA(window, message, wParam, lParam);
    WNDPROC previous = entry->previousProc;
    // The procedure was read first; clearing the handle frees the slot for the next gadget with
    // this number.
    if (message == WM_NCDESTROY) entry->handle = nullptr;
    return CallWindowProcA(previous, window, message, wParam, lParam);
}
