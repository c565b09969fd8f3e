# Sends a window the input a user makes through the X server: the window
# manager's close message (WM_DELETE_WINDOW), as a close button sends it,
# and keys pressed and let go through XTEST with the window focused. Reads
# one request a line from its input, each done in order before the next:
#   close <window id>
#   key <window id> <keysym name>
# and prints "SENT" once the server has taken each; ends with its input.
import sys

from Xlib import X, XK, display
from Xlib.ext import xtest
from Xlib.protocol import event


def close(shown, window):
    protocols = shown.intern_atom("WM_PROTOCOLS")
    delete = shown.intern_atom("WM_DELETE_WINDOW")
    message = event.ClientMessage(window=window, client_type=protocols,
                                  data=(32, [delete, X.CurrentTime, 0, 0, 0]))
    window.send_event(message, event_mask=X.NoEventMask)


def key(shown, window, name):
    code = shown.keysym_to_keycode(XK.string_to_keysym(name))
    window.set_input_focus(X.RevertToParent, X.CurrentTime)
    xtest.fake_input(shown, X.KeyPress, code)
    xtest.fake_input(shown, X.KeyRelease, code)


def main():
    shown = display.Display()
    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        window = shown.create_resource_object("window", int(words[1], 0))
        if words[0] == "close":
            close(shown, window)
        elif words[0] == "key":
            key(shown, window, words[2])
        shown.sync()
        print("SENT", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
