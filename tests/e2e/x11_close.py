#!/usr/bin/env python3
"""Asks an X window to close, as a window manager does when its close box is
clicked: a WM_PROTOCOLS client message carrying WM_DELETE_WINDOW. Fails when
the window does not take part in that protocol, since a window manager would
then have to kill its client instead.

Usage: x11_close.py WINDOW_ID   (decimal or 0x hex; DISPLAY names the display)
"""
import ctypes
import ctypes.util
import sys

CLIENT_MESSAGE = 33
NO_EVENT_MASK = 0
CURRENT_TIME = 0


class XClientMessageEvent(ctypes.Structure):
    _fields_ = [
        ("type", ctypes.c_int),
        ("serial", ctypes.c_ulong),
        ("send_event", ctypes.c_int),
        ("display", ctypes.c_void_p),
        ("window", ctypes.c_ulong),
        ("message_type", ctypes.c_ulong),
        ("format", ctypes.c_int),
        ("data", ctypes.c_long * 5),
    ]


class XEvent(ctypes.Union):
    _fields_ = [("xclient", XClientMessageEvent), ("pad", ctypes.c_long * 24)]


def main():
    if len(sys.argv) != 2:
        sys.stderr.write("usage: x11_close.py WINDOW_ID\n")
        return 2
    window = int(sys.argv[1], 0)
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XGetWMProtocols.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                    ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                                    ctypes.POINTER(ctypes.c_int)]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.POINTER(XEvent)]
    x11.XFree.argtypes = [ctypes.c_void_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

    display = x11.XOpenDisplay(None)
    if not display:
        sys.stderr.write("x11_close: cannot open the display\n")
        return 1
    protocols = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
    delete_window = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)

    atoms = ctypes.POINTER(ctypes.c_ulong)()
    count = ctypes.c_int(0)
    supported = False
    if x11.XGetWMProtocols(display, window, ctypes.byref(atoms), ctypes.byref(count)):
        supported = any(atoms[i] == delete_window for i in range(count.value))
        x11.XFree(atoms)
    if not supported:
        sys.stderr.write("x11_close: window 0x%x does not take WM_DELETE_WINDOW\n" % window)
        x11.XCloseDisplay(display)
        return 1

    event = XEvent()
    event.xclient.type = CLIENT_MESSAGE
    event.xclient.window = window
    event.xclient.message_type = protocols
    event.xclient.format = 32
    event.xclient.data[0] = delete_window
    event.xclient.data[1] = CURRENT_TIME
    sent = x11.XSendEvent(display, window, 0, NO_EVENT_MASK, ctypes.byref(event))
    x11.XFlush(display)
    x11.XCloseDisplay(display)
    if not sent:
        sys.stderr.write("x11_close: the close request could not be sent\n")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
