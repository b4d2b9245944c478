// Input as a user gives it, and the changes that the desktop makes to a
// top-level window's host window (another program taking the focus, a move,
// minimising and restoring). Under Wine they go through SendInput and the X
// server; natively through the headless host, as the SDL host reports them.
#pragma once

#include <windows.h>

#include <string>

namespace input {

// Empty when input can be given here; otherwise what is missing.
std::string Missing();

// The mouse at a screen point: WM_MOUSEMOVE, WM_LBUTTONDOWN or WM_LBUTTONUP.
void Mouse(POINT screen, UINT message);
void Click(POINT screen);
void Key(int virtualKey, bool down);

// The desktop minimises or restores the window, as its minimise box or the
// task bar does.
void HostMinimize(HWND topLevel);
void HostRestore(HWND topLevel);
// The desktop moves the window so that its client area starts at `client`.
void HostMove(HWND topLevel, POINT client);
// Another program takes the keyboard focus from the window.
void HostFocusAway(HWND topLevel);

// Lets what was given arrive: the sent messages that it causes have been
// handled when this returns; posted and input messages wait in the queue.
// Changes of the host window have arrived when the call that makes them
// returns.
void Settle();

}  // namespace input
