# Drags with the pointer on the X server as a hand does, with XTEST: the
# pointer goes to the start, the first button is pressed, the pointer moves
# to the end in small steps and the button is released there.
#   drag_pointer_xtest.py <start x> <start y> <end x> <end y>
# Prints "DRAGGED" once the server has the release.
import sys

from Xlib import X, display
from Xlib.ext import xtest

STEPS = 10


def main():
    x0, y0, x1, y1 = (int(value) for value in sys.argv[1:5])
    shown = display.Display()
    xtest.fake_input(shown, X.MotionNotify, x=x0, y=y0)
    shown.sync()
    xtest.fake_input(shown, X.ButtonPress, 1)
    shown.sync()
    for step in range(1, STEPS + 1):
        xtest.fake_input(shown, X.MotionNotify, x=x0 + (x1 - x0) * step // STEPS,
                         y=y0 + (y1 - y0) * step // STEPS)
        shown.sync()
    xtest.fake_input(shown, X.ButtonRelease, 1)
    shown.sync()
    print("DRAGGED", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
