// Numbered top-level windows, their class and keyboard table, and the object
// heap with its lists. The message box is in message_box.cpp.
#include <windows.h>

#include <cstdarg>
#include <cstring>

#include "runtime/runtime.h"
#include "window/window.h"

HANDLE ObjectHeap;
WindowTableRecord WindowTable;
WNDCLASSA WindowClassTemplate;
ObjectNode* ListedWindows;

namespace {

// The template registers each window's class under the window's own name:
// its class-name field points here, and the name is formatted into this
// buffer before every registration.
char classNameBuffer[64];

constexpr int32_t InitialWindowCapacity = 10;
constexpr int32_t WindowGrowth = 30;

void FormatClassName(char* buffer, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    wvsprintfA(buffer, format, arguments);
    va_end(arguments);
}

// The number as the class name shows it: a table number, or the low 32 bits
// of a -1 window's identifier.
LONG ClassNumber(WindowNumber number) { return static_cast<LONG>(number); }

// The entry of a number from 0 to the capacity, or of the identifier of a
// window opened with -1; null when the number names neither. An identifier
// is recognised by walking the list of those windows, never taken on trust
// as an address.
WindowEntry* LookUp(WindowNumber number) {
    if (WindowEntry* entry = NumberTableEntry(WindowTable.entries, WindowTable.capacity, number)) return entry;
    for (ObjectNode* node = ListedWindows; node; node = node->next)
        if (reinterpret_cast<WindowNumber>(node + 1) == number) return reinterpret_cast<WindowEntry*>(node + 1);
    return nullptr;
}

// True when `number` (0 or more) has an entry in the table, which grows for
// it when needed; false for any other number, for a table that start-up
// could not make, and when the table cannot grow (it stays as it was).
bool MakeRoom(WindowNumber number) {
    if (WindowTable.entries == nullptr) return false;
    return NumberTableMakeRoom(WindowTable.entries, WindowTable.capacity, number, WindowGrowth, 2);
}

// The entry a window opens in: a new one on the list for -1 (its address is
// the identifier, into `id`), otherwise the table's, grown when needed and
// emptied of an older window first. Null when there is no room.
WindowEntry* EntryForOpening(WindowNumber number, WindowNumber* id) {
    if (number == -1) {
        auto* entry =
            static_cast<WindowEntry*>(ObjectListAdd(ListedWindows, sizeof(ObjectNode) + sizeof(WindowEntry)));
        if (entry != nullptr) *id = reinterpret_cast<WindowNumber>(entry);
        return entry;
    }
    if (!MakeRoom(number)) return nullptr;
    if (WindowTable.entries[number].handle) WindowClose(number);
    return &WindowTable.entries[number];
}

// Where the flags put a window, and the window style they leave.
struct Placement {
    enum Where { AtPoint, CentreOfScreen, CentreOfActive } where;
    DWORD style;
    bool maximise;
};

Placement PlacementFromFlags(DWORD flags) {
    Placement placement{Placement::AtPoint, 0, false};
    if (flags & WindowFlagCentre) {
        placement.where = Placement::CentreOfScreen;
        flags &= ~WindowFlagCentre;
    }
    if (flags & WindowFlagCentreOnActive) {  // wins over the screen's centre
        placement.where = Placement::CentreOfActive;
        flags &= ~WindowFlagCentreOnActive;
    }
    DWORD style = flags;
    if (style == 0 || style == WindowFlagHidden) style |= WS_CAPTION;
    // The bit of WS_VISIBLE asks for a hidden window here.
    if (style & WindowFlagHidden) {
        style &= ~WindowFlagHidden;
    } else {
        style |= WS_VISIBLE;
        placement.maximise = (style & WS_MAXIMIZE) != 0;
    }
    placement.style = style;
    return placement;
}

// The outer top-left corner of a window of the outer size given. Halves are
// taken by shifting, which rounds down.
POINT OuterCorner(Placement::Where where, int32_t x, int32_t y, int32_t outerWidth, int32_t outerHeight) {
    RECT active;
    if (where == Placement::CentreOfActive) {
        HWND window = GetActiveWindow();
        if (window == nullptr || !GetWindowRect(window, &active)) where = Placement::CentreOfScreen;
    }
    switch (where) {
        case Placement::CentreOfScreen: {
            const int32_t sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
            return POINT{(sw >> 1) - ((outerWidth < sw ? outerWidth : sw) >> 1),
                         (sh >> 1) - ((outerHeight < sh ? outerHeight : sh) >> 1)};
        }
        case Placement::CentreOfActive: {
            const int32_t cx = active.left - (outerWidth >> 1) + ((active.right - active.left) >> 1);
            const int32_t cy = active.top - (outerHeight >> 1) + ((active.bottom - active.top) >> 1);
            return POINT{cx < 0 ? 0 : cx, cy < 0 ? 0 : cy};
        }
        default: return POINT{x, y};
    }
}

// Tab and Shift+Tab as the window's keyboard commands. Without memory for
// the table the window has none: Tab does not move the focus in it.
void MakeKeyboardTable(WindowEntry* entry) {
    entry->accelerators = static_cast<ACCEL*>(HeapAlloc(MainHeap, HEAP_ZERO_MEMORY, sizeof(ACCEL) * 2));
    if (entry->accelerators == nullptr) {
        entry->acceleratorCount = 0;
        entry->acceleratorTable = nullptr;
        return;
    }
    entry->acceleratorCount = 2;
    entry->accelerators[0] = ACCEL{FVIRTKEY | FNOINVERT, VK_TAB, CommandFocusNext};
    entry->accelerators[1] = ACCEL{FVIRTKEY | FNOINVERT | FSHIFT, VK_TAB, CommandFocusPrevious};
    entry->acceleratorTable = CreateAcceleratorTableA(entry->accelerators, 2);
}

}  // namespace

void ObjectHeapCreate() { ObjectHeap = HeapCreate(0, 1024, 0); }

void ObjectHeapDestroy() {
    HeapDestroy(ObjectHeap);
    ObjectHeap = nullptr;
    ListedWindows = nullptr;
    DisabledWindowList = nullptr;
}

void* ObjectListAdd(ObjectNode*& head, uint32_t nodeSize) {
    auto* node = static_cast<ObjectNode*>(HeapAlloc(ObjectHeap, HEAP_ZERO_MEMORY, nodeSize));
    if (node == nullptr) return nullptr;
    node->next = head;
    if (head) head->previous = node;
    head = node;
    return node + 1;
}

void ObjectListRemove(ObjectNode*& head, void* payload) {
    ObjectNode* node = static_cast<ObjectNode*>(payload) - 1;
    if (node == head) {
        head = node->next;
        if (head) head->previous = nullptr;
    } else {
        node->previous->next = node->next;
        if (node->next) node->next->previous = node->previous;
    }
    HeapFree(ObjectHeap, 0, node);
}

void WindowInit() {
    WindowTable = WindowTableRecord{};
    ListedWindows = nullptr;
    std::memset(&WindowClassTemplate, 0, sizeof WindowClassTemplate);
    std::memset(&EventState, 0, sizeof EventState);
    WindowTable.capacity = InitialWindowCapacity;
    WindowTable.entries = static_cast<WindowEntry*>(
        HeapAlloc(MainHeap, HEAP_ZERO_MEMORY, sizeof(WindowEntry) * (InitialWindowCapacity + 2)));
    if (WindowTable.entries == nullptr) WindowTable.capacity = 0;  // no number has room: every WindowOpen fails
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WindowClassTemplate.style = CS_DBLCLKS;
    WindowClassTemplate.lpfnWndProc = WindowEventProc;
    WindowClassTemplate.hInstance = instance;
    WindowClassTemplate.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(1));
    WindowClassTemplate.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    WindowClassTemplate.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    WindowClassTemplate.lpszClassName = "TemplateClass";
    RegisterClassA(&WindowClassTemplate);
    WindowClassTemplate.lpszClassName = classNameBuffer;
}

HWND WindowOpen(WindowNumber number, int32_t x, int32_t y, int32_t width, int32_t height, DWORD flags,
                const char* title) {
    WindowNumber id = number;
    WindowEntry* entry = EntryForOpening(number, &id);
    if (entry == nullptr) return nullptr;
    FormatClassName(classNameBuffer, "WindowClass_%ld", ClassNumber(id));
    RegisterClassA(&WindowClassTemplate);

    const Placement placement = PlacementFromFlags(flags);
    // The size asked for is the client area's.
    RECT outer{x, y, x + width, y + height};
    AdjustWindowRect(&outer, placement.style, FALSE);
    const int32_t outerWidth = outer.right - outer.left;
    const int32_t outerHeight = outer.bottom - outer.top;
    const POINT corner = OuterCorner(placement.where, x, y, outerWidth, outerHeight);

    HWND handle = CreateWindowExA(0, classNameBuffer, title, placement.style, corner.x, corner.y, outerWidth,
                                  outerHeight, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    // Creation sends messages that may have grown the table; look the entry up again.
    if (number != -1) entry = &WindowTable.entries[number];
    entry->handle = handle;
    if (handle == nullptr) return nullptr;
    if (placement.maximise) ShowWindow(handle, SW_MAXIMIZE);
    MakeKeyboardTable(entry);
    return number == -1 ? reinterpret_cast<HWND>(id) : handle;
}

void WindowSetTitle(WindowNumber number, const char* text) {
    if (text == nullptr) return;
    WindowEntry* entry = LookUp(number);
    if (entry == nullptr || entry->handle == nullptr) return;
    SetWindowTextA(entry->handle, text);
}

HWND WindowHandle(WindowNumber number) {
    WindowEntry* entry = LookUp(number);
    return entry ? entry->handle : nullptr;
}

void WindowClose(WindowNumber number) {
    WindowEntry* entry = LookUp(number);
    if (entry == nullptr || entry->handle == nullptr) return;
    const HWND handle = entry->handle;
    DestroyWindow(handle);
    // Destruction sends messages, which may have grown the table or closed
    // the number already: look it up again.
    entry = LookUp(number);
    if (entry == nullptr || entry->handle != handle) return;
    char name[64];
    FormatClassName(name, "WindowClass_%ld", ClassNumber(number));
    UnregisterClassA(name, GetModuleHandleA(nullptr));
    if (entry->acceleratorCount != 0) {
        HeapFree(MainHeap, 0, entry->accelerators);
        DestroyAcceleratorTable(entry->acceleratorTable);
    }
    if (NumberTableEntry(WindowTable.entries, WindowTable.capacity, number))
        entry->handle = nullptr;
    else
        ObjectListRemove(ListedWindows, entry);
}

void WindowShutdown() {
    for (ObjectNode* node = ListedWindows; node;) {
        ObjectNode* next = node->next;
        WindowClose(reinterpret_cast<WindowNumber>(node + 1));
        node = next;
    }
    for (int32_t number = WindowTable.capacity - 1; number >= 0; --number) WindowClose(number);
}
