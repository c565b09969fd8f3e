# Reads a DXF drawing with ezdxf and prints what the engine's tests check:
# the drawing's extents, then one row per LINE entity of the model space.
#   python3 dxf_read.py FILE
import sys

import ezdxf

doc = ezdxf.readfile(sys.argv[1])
for name in ("$EXTMIN", "$EXTMAX"):
    v = doc.header.get(name)
    if v is not None:
        print(name, v[0], v[1])
lines = doc.modelspace().query("LINE")
print("LINES", len(lines))
for e in lines:
    print("LINE", e.dxf.layer, e.dxf.start[0], e.dxf.start[1], e.dxf.end[0], e.dxf.end[1])
