// What the program and its page agree on, written once: the build writes
// every `constexpr int Name = value;` of this file into the page's script as
// `export const Name = value;` (protocol.js), so the two sides cannot differ.
#ifndef PAGE_PROTOCOL_H
#define PAGE_PROTOCOL_H

namespace page {

// The most threads that draw the device's quads, the calling thread among
// them. The threaded page program keeps one worker waiting for each helper,
// as a page cannot start a thread while the program runs.
constexpr int DrawingThreadsMax = 8;

// One input event from the page: InputFields ints, the kind, the window's
// number, then for a mouse event x and y in the client area and the mouse
// message; for a key its virtual key and 1 when pressed, 0 when released; for
// a focus change 1 when the page gained it, 0 when it lost it.
constexpr int InputFields = 5;
constexpr int InputNone = 0;
constexpr int InputMouse = 1;
constexpr int InputKey = 2;
constexpr int InputClose = 3;
constexpr int InputFocus = 4;

// The mouse messages the page sends, Windows' own numbers.
constexpr int MouseMove = 0x0200;
constexpr int MouseLeftDown = 0x0201;
constexpr int MouseLeftUp = 0x0202;

}  // namespace page

#endif
