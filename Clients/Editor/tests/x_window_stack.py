# Tells how the X server has the windows given by id: one line each,
#   <id> <mapped 0|1> <WM_TRANSIENT_FOR id, 0 if none> <place>
# where place is the position of the window's top-level ancestor among the
# root window's children, bottom first (-1 if it has gone).
import sys

from Xlib import X, display, error


def top_level(root, window):
    while True:
        tree = window.query_tree()
        if tree.parent == root:
            return window
        window = tree.parent


def main():
    shown = display.Display()
    root = shown.screen().root
    stack = [child.id for child in root.query_tree().children]
    for word in sys.argv[1:]:
        window = shown.create_resource_object("window", int(word, 0))
        try:
            mapped = window.get_attributes().map_state == X.IsViewable
            transient = window.get_wm_transient_for()
            top = top_level(root, window).id
        except error.XError:
            print(word, 0, 0, -1)
            continue
        place = stack.index(top) if top in stack else -1
        print(int(word, 0), int(mapped), transient.id if transient is not None else 0, place)
    return 0


if __name__ == "__main__":
    sys.exit(main())
