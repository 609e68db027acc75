"""Writes the DXF fixtures of the CAD import tests with ezdxf.

    python3 make_dxf_fixtures.py FOLDER

One small drawing per entity type, one with everything together and one
holding many entities for the import's progress. Needs python3-ezdxf.
"""
import sys

import ezdxf
from ezdxf import colors


def new():
    doc = ezdxf.new("R2010", setup=True)
    doc.layers.add("A", color=1)
    doc.layers.add("B", color=5, linetype="DASHED")
    return doc, doc.modelspace()


def save(doc, folder, name):
    doc.saveas(f"{folder}/{name}.dxf")


def main(folder):
    doc, msp = new()
    msp.add_line((0, 0), (10, 5), dxfattribs={"layer": "A"})
    save(doc, folder, "line")

    doc, msp = new()
    # closed, one bulged segment (a half circle from (10,0) to (10,10))
    msp.add_lwpolyline([(0, 0, 0), (10, 0, 1), (10, 10, 0), (0, 10, 0)], format="xyb", close=True)
    save(doc, folder, "closed_polyline")

    doc, msp = new()
    msp.add_polyline2d([(0, 0), (5, 0), (5, 5), (10, 5)])
    save(doc, folder, "open_polyline")

    doc, msp = new()
    msp.add_arc((5, 5), 3, 0, 90)
    save(doc, folder, "arc")

    doc, msp = new()
    msp.add_circle((20, 20), 10)
    save(doc, folder, "circle")

    doc, msp = new()
    msp.add_ellipse((30, 0), major_axis=(4, 3), ratio=0.5, start_param=0, end_param=3.141592653589793)
    save(doc, folder, "ellipse")

    doc, msp = new()
    msp.add_spline_control_frame([(0, 0), (5, 5), (10, 0), (15, 5)])
    save(doc, folder, "spline")

    doc, msp = new()
    msp.add_text("Hallo", dxfattribs={"height": 2.5, "insert": (1, 2), "rotation": 30})
    save(doc, folder, "text")

    doc, msp = new()
    msp.add_mtext("Zeile1\\PZeile2", dxfattribs={"char_height": 2, "insert": (5, 40)})
    save(doc, folder, "mtext")

    doc, msp = new()
    dim = msp.add_linear_dim(base=(0, -5), p1=(0, 0), p2=(10, 0), dxfattribs={"layer": "B"})
    dim.render()
    save(doc, folder, "dimension")

    doc, msp = new()
    h = msp.add_hatch(color=3)
    h.paths.add_polyline_path([(0, 0), (4, 0), (4, 4), (0, 4)], is_closed=True)
    h2 = msp.add_hatch(color=4)
    ep = h2.paths.add_edge_path()
    ep.add_line((10, 0), (15, 0))
    ep.add_line((15, 0), (15, 5))
    ep.add_line((15, 5), (10, 5))
    ep.add_line((10, 5), (10, 0))
    save(doc, folder, "hatch")

    doc, msp = new()
    b = doc.blocks.new("BL")
    b.add_line((0, 0), (1, 0), dxfattribs={"color": 0})
    b.add_circle((0, 0), 0.5, dxfattribs={"layer": "0"})
    msp.add_blockref("BL", (50, 50), dxfattribs={"xscale": 2, "yscale": 2, "rotation": 90, "layer": "B", "color": 3})
    save(doc, folder, "insert")

    doc, msp = new()
    msp.add_solid([(0, 0), (1, 0), (0, 1), (1, 1)])
    save(doc, folder, "solid")

    doc, msp = new()
    msp.add_line((0, 0), (1, 0), dxfattribs={"layer": "A"})
    msp.add_line((0, 1), (1, 1), dxfattribs={"layer": "B"})
    msp.add_line((0, 2), (1, 2), dxfattribs={"layer": "A"})
    save(doc, folder, "layers")

    doc, msp = new()
    msp.add_line((0, 0), (1, 0), dxfattribs={"color": 1})
    msp.add_line((0, 1), (1, 1), dxfattribs={"true_color": colors.rgb2int((10, 200, 30))})
    msp.add_line((0, 2), (1, 2), dxfattribs={"layer": "B"})
    msp.add_line((0, 3), (1, 3), dxfattribs={"linetype": "DOT"})
    msp.add_line((0, 4), (1, 4), dxfattribs={"linetype": "DASHDOT"})
    save(doc, folder, "attributes")

    # Everything together, for the round trip.
    doc, msp = new()
    msp.add_line((0, 0), (10, 5), dxfattribs={"layer": "A", "color": 1})
    msp.add_lwpolyline([(0, 20), (10, 20), (10, 30), (0, 30)], close=True, dxfattribs={"layer": "B"})
    msp.add_circle((40, 20), 10, dxfattribs={"true_color": colors.rgb2int((10, 200, 30))})
    msp.add_arc((60, 20), 5, 0, 180)
    msp.add_text("Hallo", dxfattribs={"height": 2.5, "insert": (1, 40)})
    msp.add_mtext("Zeile1\\PZeile2", dxfattribs={"char_height": 2, "insert": (20, 50)})
    msp.add_spline_control_frame([(70, 0), (75, 5), (80, 0), (85, 5)])
    save(doc, folder, "mixed")

    # Many entities for progress and the stream.
    doc, msp = new()
    for i in range(20000):
        msp.add_line((i % 200, i // 200), (i % 200 + 0.5, i // 200 + 0.5))
    save(doc, folder, "many")


if __name__ == "__main__":
    main(sys.argv[1])
