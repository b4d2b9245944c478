// The "BUTTON" class: push buttons and check boxes (also push-like ones),
// with mouse capture, Space on the focused button and BN_CLICKED to the
// parent once per completed click.
#include <algorithm>

#include "internal.h"

namespace user32 {
namespace {

// Beyond the BST_ bits: a click (mouse or Space) is in progress.
constexpr LONG_PTR ButtonPressed = 0x40;

// The checkable types, radio buttons included; any other type draws as a push button, answers
// BM_GETCHECK with 0 and ignores BM_SETCHECK.
bool IsCheckBox(DWORD style) {
    const DWORD type = style & BS_TYPEMASK;
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE ||
           type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}

// A one-pixel border; the bottom and right edges are drawn last, so the top-right and bottom-left
// corners take bottomRight.
void Frame(Window* w, const RECT& r, uint32_t topLeft, uint32_t bottomRight) {
    FillSurface(w, RECT{r.left, r.top, r.right, r.top + 1}, topLeft);
    FillSurface(w, RECT{r.left, r.top, r.left + 1, r.bottom}, topLeft);
    FillSurface(w, RECT{r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
    FillSurface(w, RECT{r.right - 1, r.top, r.right, r.bottom}, bottomRight);
}

// Every other pixel along each edge, from the corner on: a rectangle 10 wide gets top and bottom
// dots at x offsets 0, 2, 4, 6 and 8.
void DottedFrame(Window* w, const RECT& r, uint32_t colour) {
    for (int x = r.left; x < r.right; x += 2) {
        FillSurface(w, RECT{x, r.top, x + 1, r.top + 1}, colour);
        FillSurface(w, RECT{x, r.bottom - 1, x + 1, r.bottom}, colour);
    }
    for (int y = r.top; y < r.bottom; y += 2) {
        FillSurface(w, RECT{r.left, y, r.left + 1, y + 1}, colour);
        FillSurface(w, RECT{r.right - 1, y, r.right, y + 1}, colour);
    }
}

void Paint(Window* w) {
    const RECT client = ClientRectOf(w);
    const LONG_PTR state = w->controlState;
    // Push buttons and BS_PUSHLIKE check boxes share the raised look; a push-like check box that
    // is checked stays sunken, like a held button.
    const bool pushLike = !IsCheckBox(w->style) || (w->style & BS_PUSHLIKE);
    const bool sunken = (state & BST_PUSHED) || (pushLike && IsCheckBox(w->style) && (state & BST_CHECKED));
    const bool enabled = !(w->style & WS_DISABLED);
    Window* top = TopLevelOf(w);
    const RECT inTop = ClientInTopLevel(w);
    const uint32_t textColour = SystemColour(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
    if (pushLike) {
        FillSurface(w, client, sunken ? 0xCCE4F7 : SystemColour(COLOR_BTNFACE));
        if (sunken) {
            Frame(w, client, SystemColour(COLOR_3DDKSHADOW), SystemColour(COLOR_BTNHIGHLIGHT));
            Frame(w, RECT{client.left + 1, client.top + 1, client.right - 1, client.bottom - 1},
                  SystemColour(COLOR_BTNSHADOW), SystemColour(COLOR_3DLIGHT));
        } else {
            Frame(w, client, SystemColour(COLOR_BTNHIGHLIGHT), SystemColour(COLOR_3DDKSHADOW));
            Frame(w, RECT{client.left + 1, client.top + 1, client.right - 1, client.bottom - 1},
                  SystemColour(COLOR_3DLIGHT), SystemColour(COLOR_BTNSHADOW));
        }
        // Measures the label without drawing it. Text is drawn on the top-level window, so its
        // positions are in inTop and clipped to it.
        const int width = DrawText(top, w->text, 0, 0, RECT{0, 0, 0, 0}, 0, false);
        const int shift = sunken ? 1 : 0;
        // Centring example: client width 75 and text width 35 give inTop.left + 20, one more while
        // sunken so the label moves with the face.
        const int x = inTop.left + (client.right - width) / 2 + shift;
        const int baseline = inTop.top + (client.bottom - FontHeight()) / 2 + FontAscent() + shift;
        DrawText(top, w->text, x, baseline, inTop, textColour, true);
        if (state & BST_FOCUS)
            DottedFrame(w, RECT{client.left + 3, client.top + 3, client.right - 3, client.bottom - 3},
                        SystemColour(COLOR_BTNTEXT));
    } else {
        FillSurface(w, client, SystemColour(COLOR_BTNFACE));
        const int box = 13;
        // Example: a client 21 high gives y0 = 4, a 13-pixel box from 4 to 17 and a 7 by 7 check
        // mark from 7 to 14.
        const int y0 = (client.bottom - box) / 2;
        const RECT r{0, y0, box, y0 + box};
        FillSurface(w, r, (state & BST_PUSHED) ? SystemColour(COLOR_BTNFACE) : SystemColour(COLOR_WINDOW));
        Frame(w, r, SystemColour(COLOR_BTNSHADOW), SystemColour(COLOR_BTNHIGHLIGHT));
        if (state & BST_CHECKED) FillSurface(w, RECT{3, y0 + 3, box - 3, y0 + box - 3}, SystemColour(COLOR_BTNTEXT));
        const int baseline = inTop.top + (client.bottom - FontHeight()) / 2 + FontAscent();
        // The label starts 4 pixels right of the box; its measured width sizes the focus frame,
        // which is cut at the client's right edge.
        const int width = DrawText(top, w->text, inTop.left + box + 4, baseline, inTop, textColour, true);
        if (state & BST_FOCUS)
            DottedFrame(w, RECT{box + 2, 0, std::min<LONG>(box + 6 + width, client.right), client.bottom},
                        SystemColour(COLOR_BTNTEXT));
    }
}

// A change of state is drawn at once, as Windows' button does, rather than
// left to a later WM_PAINT.
void DrawNow(HWND handle) {
    // FALSE because Paint fills the whole client itself and WM_ERASEBKGND does nothing.
    InvalidateRect(handle, nullptr, FALSE);
    UpdateWindow(handle);
}

void SetPushed(HWND handle, Window* w, bool pushed) {
    const LONG_PTR old = w->controlState;
    if (pushed)
        w->controlState |= BST_PUSHED;
    else
        w->controlState &= ~static_cast<LONG_PTR>(BST_PUSHED);
    // Redrawn only on a change, so the stream of BM_SETSTATE that WM_MOUSEMOVE sends during a
    // click paints only when the mouse crosses the edge.
    if (old != w->controlState) DrawNow(handle);
}

// Ends a click; `completed` when the release happened over the button.
void Release(HWND handle, Window* w, bool overButton) {
    // A release with no click in progress, such as a mouse-up after a press elsewhere or a Space
    // up without its down, does nothing. The flag is cleared first, so if releasing the capture
    // reaches LoseCapture, it finds no click to end.
    if (!(w->controlState & ButtonPressed)) return;
    w->controlState &= ~ButtonPressed;
    // Read before BM_SETSTATE clears it: still pushed means the mouse was last over the button, or
    // Space was used.
    const bool pushed = (w->controlState & BST_PUSHED) != 0;
    SendMessageA(handle, BM_SETSTATE, FALSE, 0);
    if (GetCapture() == handle) ReleaseCapture();
    // The messages sent above can run code that destroys the window, so its record is looked up
    // again; a click released off the button, or no longer pushed, sends nothing.
    if (!Find(handle) || !pushed || !overButton) return;
    const DWORD type = w->style & BS_TYPEMASK;
    if (type == BS_AUTOCHECKBOX)
        SendMessageA(handle, BM_SETCHECK, (w->controlState & BST_CHECKED) ? BST_UNCHECKED : BST_CHECKED, 0);
    else if (type == BS_AUTO3STATE)
        SendMessageA(handle, BM_SETCHECK, ((w->controlState & 3) + 1) % 3, 0);
    else if (type == BS_AUTORADIOBUTTON)
        SendMessageA(handle, BM_SETCHECK, BST_CHECKED, 0);
    // Looked up once more, since BM_SETCHECK may have destroyed the window; the parent gets
    // BN_CLICKED with the id cut to 16 bits.
    if (Window* again = Find(handle))
        if (again->parent)
            SendMessageA(again->parent->handle, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(again->id), BN_CLICKED),
                         reinterpret_cast<LPARAM>(handle));
}

// Whether a mouse message's point (client coordinates in lParam) lies on the button.
bool OverButton(const Window* w, LPARAM lParam) {
    const RECT client = ClientRectOf(w);
    // Signed through SHORT, so a captured mouse left of or above the button, sent as 0xFFFB for
    // -5, counts as outside instead of as a large positive x.
    const int x = static_cast<SHORT>(LOWORD(lParam)), y = static_cast<SHORT>(HIWORD(lParam));
    return x >= 0 && y >= 0 && x < client.right && y < client.bottom;
}

// A click starts: the mouse pressed on the button (which takes the focus and
// the mouse) or Space pressed while it has the focus.
void StartClick(HWND handle, Window* w) {
    // The capture keeps WM_MOUSEMOVE and WM_LBUTTONUP coming while the mouse is off the button, so
    // the release is still seen.
    SetCapture(handle);
    w->controlState |= ButtonPressed;
    SendMessageA(handle, BM_SETSTATE, TRUE, 0);
}

void LoseFocus(HWND handle, Window* w) {
    w->controlState &= ~static_cast<LONG_PTR>(BST_FOCUS);
    // Losing the focus mid-click gives up the capture, which through WM_CAPTURECHANGED and
    // LoseCapture ends the click without a BN_CLICKED.
    if ((w->controlState & ButtonPressed) && GetCapture() == handle) ReleaseCapture();
    // The focus change may have destroyed the window, so it is redrawn only if still known.
    if (Find(handle)) DrawNow(handle);
}

// The mouse taken away in the middle of a click ends it without a click.
void LoseCapture(HWND handle, Window* w) {
    if (!(w->controlState & ButtonPressed)) return;
    w->controlState &= ~ButtonPressed;
    SendMessageA(handle, BM_SETSTATE, FALSE, 0);
}

void SetCheck(HWND handle, Window* w, WPARAM check) {
    if (!IsCheckBox(w->style)) return;
    const LONG_PTR old = w->controlState;
    // Only the low two bits, the check state, change; the focus, pushed and click-in-progress bits
    // are kept.
    w->controlState = (w->controlState & ~static_cast<LONG_PTR>(3)) | static_cast<LONG_PTR>(check & 3);
    if (old != w->controlState) DrawNow(handle);
}

}  // namespace

void RegisterSystemClasses() {
    RegisterSystemClass("BUTTON", CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW | CS_GLOBALCLASS, ButtonProc, nullptr);
    // The dialog class message boxes use, painted in the button face colour; a system colour is
    // given as a brush by its index plus 1.
    RegisterSystemClass("#32770", CS_DBLCLKS | CS_GLOBALCLASS, MessageBoxProc, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
}

LRESULT CALLBACK ButtonProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = Find(handle);
    // Messages for a handle with no record are dropped with 0.
    if (w == nullptr) return 0;
    switch (message) {
        case WM_ERASEBKGND: return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            BeginPaint(handle, &ps);
            // BeginPaint and EndPaint run even when VisibleChain is false, so the pending paint is
            // cleared either way.
            if (VisibleChain(w)) Paint(w);
            EndPaint(handle, &ps);
            return 0;
        }
        case WM_ENABLE: InvalidateRect(handle, nullptr, FALSE); return 0;
        case WM_SETTEXT: {
            const LRESULT r = DefWindowProcA(handle, message, wParam, lParam);
            InvalidateRect(handle, nullptr, TRUE);
            return r;
        }
        case WM_SETFONT:
            w->font = reinterpret_cast<HFONT>(wParam);
            // A nonzero lParam asks for a redraw, as in Win32.
            if (lParam) InvalidateRect(handle, nullptr, TRUE);
            return 0;
        case WM_GETFONT: return reinterpret_cast<LRESULT>(w->font);
        case WM_SETFOCUS:
            w->controlState |= BST_FOCUS;
            DrawNow(handle);
            return 0;
        case WM_KILLFOCUS: LoseFocus(handle, w); return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            // The press takes the focus first; the focus messages can destroy the window, hence
            // the Find before starting. A double click counts as a new press, so a quick second
            // click also completes.
            SetFocus(handle);
            if (Find(handle)) StartClick(handle, w);
            return 0;
        case WM_MOUSEMOVE:
            // Pressed while the mouse is over it, up while it is elsewhere.
            if ((w->controlState & ButtonPressed) && GetCapture() == handle)
                SendMessageA(handle, BM_SETSTATE, OverButton(w, lParam), 0);
            return 0;
        case WM_LBUTTONUP: Release(handle, w, OverButton(w, lParam)); return 0;
        case WM_KEYDOWN:
            // Held Space repeats WM_KEYDOWN; while a click is in progress the repeats are ignored.
            if (wParam == VK_SPACE && !(w->controlState & ButtonPressed)) StartClick(handle, w);
            return 0;
        case WM_KEYUP:
            // A Space release counts as over the button, so it completes whenever the click is
            // still pushed.
            if (wParam == VK_SPACE) Release(handle, w, true);
            return 0;
        case WM_CAPTURECHANGED: LoseCapture(handle, w); return 0;
        case BM_GETCHECK: return IsCheckBox(w->style) ? (w->controlState & 3) : 0;
        case BM_SETCHECK: SetCheck(handle, w, wParam); return 0;
        // The click-in-progress bit is left out of the answer.
        case BM_GETSTATE: return w->controlState & (BST_CHECKED | BST_INDETERMINATE | BST_PUSHED | BST_FOCUS);
        case BM_SETSTATE: SetPushed(handle, w, wParam != 0); return 0;
        case BM_SETSTYLE:
            // Only the low word, the button's own style, is replaced; window styles in the high
            // word such as WS_DISABLED stay.
            w->style = (w->style & ~static_cast<DWORD>(0xFFFF)) | static_cast<DWORD>(wParam & 0xFFFF);
            if (lParam) InvalidateRect(handle, nullptr, TRUE);
            return 0;
        case BM_CLICK:
            // A press and release at client point (0, 0), which lies on any non-empty button, so
            // BM_CLICK goes through focus, capture, the check change and BN_CLICKED like a real
            // click.
            SendMessageA(handle, WM_LBUTTONDOWN, MK_LBUTTON, 0);
            SendMessageA(handle, WM_LBUTTONUP, 0, 0);
            return 0;
        default: return DefWindowProcA(handle, message, wParam, lParam);
    }
}

}  // namespace user32
