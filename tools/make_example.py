#!/usr/bin/env python3
"""Writes the bundled examples: examples/crate.obj, a crate with a masked grate
on top as the J.A.C.K editor exports it, and examples/crate.wad, a WAD3
package holding the textures it uses; and examples/props.map, a Valve 220
level of a few brush props (a box, a wedge, a four-sided pyramid, a
sixteen-sided column, a masked grate and a face with a tool texture), with
examples/props.wad holding its textures.

The output is deterministic; run it again after changing this script and
commit both files.  Standard library only.
"""

import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(os.path.dirname(HERE), "examples")


# ---------------------------------------------------------------- geometry --
# Level space is z-up. J.A.C.K writes y-up: a position (x, y, z) is stored as
# "v x z -y", a normal likewise, and a texture coordinate (u, v) as "vt u -v".

def quad(center, u_axis, v_axis, half_u, half_v):
    """Corners counter-clockwise as seen from the tip of u_axis x v_axis."""
    cx, cy, cz = center
    corners = []
    for su, sv in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
        corners.append(tuple(c + su * half_u * a + sv * half_v * b
                             for c, a, b in zip((cx, cy, cz), u_axis, v_axis)))
    return corners


def cross(a, b):
    a = [float(x) for x in a]
    b = [float(x) for x in b]
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def crate_faces():
    """(material, corners, normal, texture coordinates) for every polygon."""
    faces = []
    half = 32.0
    sides = [
        # material, centre, u axis, v axis (u x v points out of the crate)
        ("CRATE1TOP", (0, 0, 64), (1, 0, 0), (0, 1, 0)),
        ("CRATE1", (0, 0, 0), (1, 0, 0), (0, -1, 0)),
        ("CRATE1", (32, 0, 32), (0, 1, 0), (0, 0, 1)),
        ("CRATE1", (-32, 0, 32), (0, -1, 0), (0, 0, 1)),
        ("CRATE1", (0, 32, 32), (-1, 0, 0), (0, 0, 1)),
        ("CRATE1", (0, -32, 32), (1, 0, 0), (0, 0, 1)),
    ]
    uv = [(0.0, 1.0), (1.0, 1.0), (1.0, 0.0), (0.0, 0.0)]
    for material, centre, u_axis, v_axis in sides:
        faces.append((material, quad(centre, u_axis, v_axis, half, half), cross(u_axis, v_axis), uv))
    # A grate standing on the lid, seen from the front (-y): a masked texture.
    faces.append(("{GRATE", quad((0, 0, 80), (1, 0, 0), (0, 0, 1), 24.0, 16.0), (0, -1, 0),
                  [(0.0, 1.0), (1.5, 1.0), (1.5, 0.0), (0.0, 0.0)]))
    # A clip brush face under the crate: tool textures never reach the model.
    faces.append(("CLIP", quad((0, 0, -8), (1, 0, 0), (0, -1, 0), 40.0, 40.0), (0, 0, -1), uv))
    return faces


def number(x):
    return repr(float(x))


def write_obj(path):
    faces = crate_faces()
    positions, coords, normals, polygons = [], [], [], []
    for material, corners, normal, uvs in faces:
        indices = []
        for corner, (u, v) in zip(corners, uvs):
            x, y, z = corner
            positions.append("v %s %s %s" % (number(x), number(z), number(-y)))
            coords.append("vt %s %s 0.0" % (number(u), number(-v)))
            nx, ny, nz = normal
            normals.append("vn %s %s %s" % (number(nx), number(nz), number(-ny)))
            indices.append(len(positions))
        polygons.append((material, indices))
    lines = ["# Exported brush geometry", "mtllib crate.mtl", ""]
    lines += positions + coords + normals
    lines += ["", "o brushes", "g world", "s off"]
    current = None
    for material, indices in polygons:
        if material != current:
            lines.append("usemtl " + material)
            current = material
        lines.append("f " + " ".join("%d/%d/%d" % (i, i, i) for i in indices))
    with open(path, "w", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


# ---------------------------------------------------------------- textures --

def crate_pixels(size, top):
    """Planks with a dark frame; index 0..15 shades of wood."""
    rows = []
    for y in range(size):
        row = bytearray()
        for x in range(size):
            frame = x < 4 or y < 4 or x >= size - 4 or y >= size - 4
            diagonal = (not top) and abs(x - y) < 3
            plank = ((y if top else x) // 16) % 2
            row.append(1 if frame or diagonal else 8 + plank * 4 + (x * 7 + y * 3) % 3)
        rows.append(bytes(row))
    return b"".join(rows)


def grate_pixels(size):
    """Bars of metal; index 255 (pure blue) is see-through in a masked texture."""
    out = bytearray()
    for y in range(size):
        for x in range(size):
            out.append(200 if x % 8 < 2 or y % 8 < 2 else 255)
    return bytes(out)


def wood_palette():
    pal = bytearray()
    for i in range(256):
        pal += bytes((min(255, 60 + i * 9), min(255, 35 + i * 6), min(255, 15 + i * 3)))
    return bytes(pal)


def metal_palette():
    pal = bytearray()
    for i in range(256):
        g = (i * 7) % 256
        pal += bytes((g, g, g))
    pal[255 * 3:256 * 3] = bytes((0, 0, 255))
    return bytes(pal)


def mip(pixels, width, height, factor):
    return bytes(pixels[(y * factor) * width + x * factor]
                 for y in range(height // factor) for x in range(width // factor))


def texture_lump(name, width, height, pixels, palette):
    mips = [mip(pixels, width, height, f) for f in (1, 2, 4, 8)]
    offsets = []
    at = 40
    for m in mips:
        offsets.append(at)
        at += len(m)
    head = name.encode("ascii").ljust(16, b"\0")[:16]
    head += struct.pack("<6I", width, height, *offsets)
    return head + b"".join(mips) + struct.pack("<H", 256) + palette + b"\0\0"


def write_package(path, lumps):
    """A WAD3 package of (name, lump bytes) pairs: header, lumps, directory."""
    body = b""
    entries = b""
    at = 12
    for name, lump in lumps:
        entries += struct.pack("<iiibbh", at, len(lump), len(lump), 0x43, 0, 0)
        entries += name.encode("ascii").ljust(16, b"\0")
        body += lump
        at += len(lump)
    header = b"WAD3" + struct.pack("<ii", len(lumps), 12 + len(body))
    with open(path, "wb") as f:
        f.write(header + body + entries)


def write_wad(path):
    write_package(path, [
        ("CRATE1", texture_lump("CRATE1", 64, 64, crate_pixels(64, False), wood_palette())),
        ("CRATE1TOP", texture_lump("CRATE1TOP", 64, 64, crate_pixels(64, True), wood_palette())),
        ("{GRATE", texture_lump("{GRATE", 32, 32, grate_pixels(32), metal_palette())),
    ])


# ------------------------------------------------------------- MAP props --
# Valve 220 brushes: every plane line lists three points of its face
# clockwise as seen from outside the brush, then the texture name, the right
# axis and shift, the down axis and shift, rotation and the two scales.

def fmt(x):
    return "%d" % x if float(x).is_integer() else repr(float(x))


def plane_line(face, texture, right, down):
    """face: corners counter-clockwise as seen from outside; the line lists
    the first three of them the other way round."""
    a, b, c = face[0], face[1], face[2]
    points = " ".join("( %s )" % " ".join(fmt(v) for v in p) for p in (c, b, a))
    axis = lambda v: " ".join(fmt(x) for x in v)
    return "%s %s [ %s 0 ] [ %s 0 ] 0 1 1" % (points, texture, axis(right), axis(down))


def side_axes(a, b):
    """Texture axes of an upright face running from a to b."""
    dx, dy = b[0] - a[0], b[1] - a[1]
    if abs(dx) >= abs(dy):
        return (1 if dx > 0 else -1, 0, 0), (0, 0, -1)
    return (0, 1 if dy > 0 else -1, 0), (0, 0, -1)


def prism(foot, height, side, top, bottom):
    """Plane lines of an upright prism over a convex footprint listed
    counter-clockwise from above; side may be one name or one per edge."""
    up = [(x, y, z + height) for x, y, z in foot]
    lines = [plane_line(up, top, (1, 0, 0), (0, -1, 0)),
             plane_line(list(reversed(foot)), bottom, (1, 0, 0), (0, -1, 0))]
    for i in range(len(foot)):
        j = (i + 1) % len(foot)
        texture = side if isinstance(side, str) else side[i]
        right, down = side_axes(foot[i], foot[j])
        lines.append(plane_line([foot[i], foot[j], up[j], up[i]], texture, right, down))
    return lines


def pyramid(foot, apex, side, bottom):
    lines = [plane_line(list(reversed(foot)), bottom, (1, 0, 0), (0, -1, 0))]
    for i in range(len(foot)):
        j = (i + 1) % len(foot)
        right, down = side_axes(foot[i], foot[j])
        lines.append(plane_line([foot[i], foot[j], apex], side, right, down))
    return lines


def props_brushes():
    """Plane lines of every brush, in file order."""
    brushes = []
    # A crate.
    brushes.append(prism([(-32, -32, 0), (32, -32, 0), (32, 32, 0), (-32, 32, 0)], 64,
                         "CRATE1", "CRATE1TOP", "CRATE1"))
    # A wedge: a ramp rising towards +y. Its bottom lies on the floor and
    # carries the tool texture NULL, so it never reaches the model.
    x0, x1, y0, y1, top = 64, 128, -32, 32, 64
    brushes.append([
        plane_line([(x0, y0, 0), (x0, y1, 0), (x1, y1, 0), (x1, y0, 0)], "NULL", (1, 0, 0), (0, -1, 0)),
        plane_line([(x1, y1, 0), (x0, y1, 0), (x0, y1, top), (x1, y1, top)], "PLANKS",
                   (-1, 0, 0), (0, 0, -1)),
        plane_line([(x0, y0, 0), (x1, y0, 0), (x1, y1, top), (x0, y1, top)], "PLANKS",
                   (1, 0, 0), (0, -1, 0)),
        plane_line([(x0, y0, 0), (x0, y1, top), (x0, y1, 0)], "PLANKS", (0, -1, 0), (0, 0, -1)),
        plane_line([(x1, y0, 0), (x1, y1, 0), (x1, y1, top)], "PLANKS", (0, 1, 0), (0, 0, -1)),
    ])
    # A four-sided pyramid: every side meets the others in one apex.
    brushes.append(pyramid([(-128, -32, 0), (-64, -32, 0), (-64, 32, 0), (-128, 32, 0)],
                           (-96, 0, 64), "STONE", "STONE"))
    # A column of sixteen sides, corners on the whole-unit grid.
    foot = [(round(192 + 32 * math.cos(2 * math.pi * k / 16)),
             round(32 * math.sin(2 * math.pi * k / 16)), 0) for k in range(16)]
    brushes.append(prism(foot, 96, "STONE", "STONE", "STONE"))
    # A grate: a thin slab with a masked texture.
    brushes.append(prism([(-24, -72, 0), (24, -72, 0), (24, -68, 0), (-24, -68, 0)], 32,
                         "{GRATE", "{GRATE", "{GRATE"))
    return brushes


def write_map(path):
    lines = ["// Game: Half-Life", "// Format: Valve", "// entity 0", "{",
             '"classname" "worldspawn"', '"mapversion" "220"', '"wad" "props.wad"']
    for number, brush in enumerate(props_brushes()):
        lines += ["// brush %d" % number, "{"] + brush + ["}"]
    lines.append("}")
    with open(path, "w", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


def stone_pixels(size):
    return bytes(((x // 8 + y // 8) % 2) * 6 + 4 + (x * 5 + y * 11) % 4
                 for y in range(size) for x in range(size))


def plank_pixels(size):
    return bytes(1 if y % 16 == 0 else 8 + (y // 16) % 2 * 4 + (x * 3 + y) % 3
                 for y in range(size) for x in range(size))


def stone_palette():
    pal = bytearray()
    for i in range(256):
        g = min(255, 40 + i * 12)
        pal += bytes((g, g, min(255, g + 10)))
    return bytes(pal)


def write_props_wad(path):
    write_package(path, [
        ("CRATE1", texture_lump("CRATE1", 64, 64, crate_pixels(64, False), wood_palette())),
        ("CRATE1TOP", texture_lump("CRATE1TOP", 64, 64, crate_pixels(64, True), wood_palette())),
        ("PLANKS", texture_lump("PLANKS", 64, 64, plank_pixels(64), wood_palette())),
        ("STONE", texture_lump("STONE", 32, 32, stone_pixels(32), stone_palette())),
        ("{GRATE", texture_lump("{GRATE", 32, 32, grate_pixels(32), metal_palette())),
    ])


def main():
    os.makedirs(OUT, exist_ok=True)
    write_obj(os.path.join(OUT, "crate.obj"))
    write_wad(os.path.join(OUT, "crate.wad"))
    write_map(os.path.join(OUT, "props.map"))
    write_props_wad(os.path.join(OUT, "props.wad"))
    for name in ("crate.obj", "crate.wad", "props.map", "props.wad"):
        print("wrote", os.path.join(OUT, name))


if __name__ == "__main__":
    main()
