# Holds a key down on the X server as a hand does, with XTEST, so that the
# server's own key repeat runs (or, given "off", with the repeat turned
# off): the key is pressed, and released once a line arrives on the input;
# the repeat is set back as it was.
#   hold_key_xtest.py <keysym name> [off]
# Prints "PRESSED <repeat on 0|1>" after the press and "RELEASED" after the
# release.
import sys

from Xlib import X, XK, display
from Xlib.ext import xtest


def main():
    shown = display.Display()
    code = shown.keysym_to_keycode(XK.string_to_keysym(sys.argv[1]))
    is_off = len(sys.argv) > 2 and sys.argv[2] == "off"
    was = shown.get_keyboard_control().global_auto_repeat
    shown.change_keyboard_control(
        auto_repeat_mode=X.AutoRepeatModeOff if is_off else X.AutoRepeatModeOn)
    shown.sync()
    repeat = shown.get_keyboard_control().global_auto_repeat
    xtest.fake_input(shown, X.KeyPress, code)
    shown.sync()
    print("PRESSED %d" % (1 if repeat == X.AutoRepeatModeOn else 0), flush=True)
    sys.stdin.readline()
    xtest.fake_input(shown, X.KeyRelease, code)
    shown.change_keyboard_control(
        auto_repeat_mode=X.AutoRepeatModeOn if was == X.AutoRepeatModeOn else X.AutoRepeatModeOff)
    shown.sync()
    print("RELEASED", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
