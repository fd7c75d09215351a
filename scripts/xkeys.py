#!/usr/bin/env python3
"""Types keys into the X server named by DISPLAY through the XTEST extension,
one every half second (press, a tenth of a second held, release):

    xkeys.py KEY...        e.g. xkeys.py Return Return

KEY is an X key name (Return, space, Up, Escape, a). A name followed by
":SECONDS" is held that long (Right:1.5). Uses libX11 and libXtst through
ctypes, so nothing but those libraries is needed.
"""
import ctypes
import ctypes.util
import sys
import time


def load(name, fallback):
    path = ctypes.util.find_library(name) or fallback
    return ctypes.CDLL(path)


def main():
    x11 = load("X11", "libX11.so.6")
    xtst = load("Xtst", "libXtst.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XStringToKeysym.restype = ctypes.c_ulong
    x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
    x11.XKeysymToKeycode.restype = ctypes.c_ubyte
    x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit("xkeys.py: cannot open the X display")
    for word in sys.argv[1:]:
        name, _, hold = word.partition(":")
        keysym = x11.XStringToKeysym(name.encode())
        code = x11.XKeysymToKeycode(display, keysym) if keysym else 0
        if not code:
            sys.exit(f"xkeys.py: no key named {name}")
        xtst.XTestFakeKeyEvent(display, code, 1, 0)
        x11.XFlush(display)
        time.sleep(float(hold) if hold else 0.1)
        xtst.XTestFakeKeyEvent(display, code, 0, 0)
        x11.XFlush(display)
        time.sleep(0.5)


if __name__ == "__main__":
    main()
