#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets: small, valid levels and
packages of every format, one folder per target, into the folder given.

    fuzz/seeds/make_seeds.py OUT     -> OUT/map, OUT/obj, OUT/rmf, OUT/jmf, OUT/wad,
                                        OUT/settings, OUT/cmdline

The levels name the textures the fuzz targets place beside them: CRATE and
{FENCE as .bmp files, METAL and {GRATE in a package, plus tool textures, so
that a seed reads all the way through. Every seed is a few hundred bytes to a
few kilobytes: small inputs keep the fuzzer fast, and it grows them itself.
"""

import os
import struct
import sys

# An axis-aligned box: per face, its four corners (counter-clockwise seen from
# outside) and the texture right and down axes.
def box_faces(lo, hi):
    (x0, y0, z0), (x1, y1, z1) = lo, hi
    return [
        ([(x0, y0, z1), (x1, y0, z1), (x1, y1, z1), (x0, y1, z1)], (1, 0, 0), (0, -1, 0), (0, 0, 1)),
        ([(x0, y1, z0), (x1, y1, z0), (x1, y0, z0), (x0, y0, z0)], (1, 0, 0), (0, -1, 0), (0, 0, -1)),
        ([(x0, y0, z0), (x1, y0, z0), (x1, y0, z1), (x0, y0, z1)], (1, 0, 0), (0, 0, -1), (0, -1, 0)),
        ([(x1, y1, z0), (x0, y1, z0), (x0, y1, z1), (x1, y1, z1)], (1, 0, 0), (0, 0, -1), (0, 1, 0)),
        ([(x1, y0, z0), (x1, y1, z0), (x1, y1, z1), (x1, y0, z1)], (0, 1, 0), (0, 0, -1), (1, 0, 0)),
        ([(x0, y1, z0), (x0, y0, z0), (x0, y0, z1), (x0, y1, z1)], (0, 1, 0), (0, 0, -1), (-1, 0, 0)),
    ]


# ---------------------------------------------------------------- MAP

def map_plane(corners, texture, right, down):
    # Three points in the MAP convention: the normal is (p0 - p1) x (p2 - p1)
    # and points out of the brush, so the corners are taken clockwise.
    p0, p1, p2 = corners[2], corners[1], corners[0]
    pts = " ".join("( %g %g %g )" % p for p in (p0, p1, p2))
    return "%s %s [ %g %g %g 0 ] [ %g %g %g 0 ] 0 1 1" % (pts, texture, *right, *down)


def map_brush(lo, hi, textures):
    lines = ["{"]
    for (corners, right, down, _), tex in zip(box_faces(lo, hi), textures):
        lines.append(map_plane(corners, tex, right, down))
    lines.append("}")
    return lines


def map_seeds():
    world = ['{', '"classname" "worldspawn"', '"wad" "textures.wad"', '"mapversion" "220"']
    world += map_brush((-64, -64, -64), (64, 64, 64), ["CRATE"] * 5 + ["CLIP"])
    world += map_brush((64, -16, -16), (96, 16, 16), ["METAL", "{FENCE", "CRATE", "sky", "METAL", "CRATE"])
    world.append("}")
    door = ['{', '"classname" "func_door"', '"angle" "90"', '// a comment line']
    door += map_brush((-16, -16, 64), (16, 16, 128), ["{GRATE"] * 6)
    door.append("}")
    light = ['{', '"classname" "light"', '"origin" "0 0 32"', '"_light" "255 255 128 200"', "}"]
    yield "box.map", "\n".join(world + door + light) + "\n"

    # An octagonal prism: faces of eight corners, planes not on the axes.
    import math
    lines = ['{', '"classname" "worldspawn"', "{"]
    n = 8
    pts = [(round(64 * math.cos(2 * math.pi * i / n)), round(64 * math.sin(2 * math.pi * i / n))) for i in range(n)]
    for i in range(n):
        (ax, ay), (bx, by) = pts[i], pts[(i + 1) % n]
        lines.append("( %d %d 0 ) ( %d %d 64 ) ( %d %d 64 ) CRATE [ 1 0 0 0 ] [ 0 0 -1 0 ] 0 1 1"
                     % (ax, ay, ax, ay, bx, by))
    lines.append("( 0 0 64 ) ( 0 64 64 ) ( 64 0 64 ) METAL [ 1 0 0 0 ] [ 0 -1 0 0 ] 0 0.5 0.5")
    lines.append("( 0 0 0 ) ( 64 0 0 ) ( 0 64 0 ) METAL [ 1 0 0 8 ] [ 0 -1 0 8 ] 45 2 2")
    lines += ["}", "}"]
    yield "prism.map", "\r\n".join(lines) + "\r\n"

    # Standard plane lines (shift x, shift y, rotation, scales after the
    # name), a zero scale among them, beside a Valve brush; then a bare brush
    # at file level, as an editor's clipboard holds it.
    std = ['{', '"classname" "worldspawn"', "{"]
    for i, (corners, _, _, _) in enumerate(box_faces((-64, -64, -64), (64, 64, 64))):
        p0, p1, p2 = corners[2], corners[1], corners[0]
        pts = " ".join("( %g %g %g )" % p for p in (p0, p1, p2))
        std.append("%s %s %g %g %g %g %g" % (pts, "CRATE" if i != 5 else "CLIP", 8 * i, -4 * i,
                                             (0, 90, 30, 180, 270, -45)[i], (1, 0.5, 0, 2, -1, 1)[i], 1))
    std.append("}")
    std += map_brush((64, -16, -16), (96, 16, 16), ["METAL"] * 6)
    std.append("}")
    std += ["// brush 0"] + map_brush((-16, -16, 64), (16, 16, 128), ["{GRATE"] * 6)
    yield "standard.map", "\n".join(std) + "\n"

    # Key/value lines of every shape the reader tells apart, then a blank line.
    yield "keys.map", ('{\n"classname" "worldspawn"\n"wad" "a.wad;;b.wad;"\n"message" "it\'s\\here"\n'
                       '"empty" ""\n}\n{\n"classname" "info_null\n}\n\n{\n"classname" "x"\n}\n')


# ---------------------------------------------------------------- OBJ

def obj_seeds():
    yield "square.obj", ("# exported\nmtllib level.mtl\no box\ng box\ns off\n"
                         "v 0 0 0\nv 64 0 0\nv 64 64 0\nv 0 64 0\n"
                         "vt 0 0 0\nvt 1 0 0\nvt 1 1 0\nvt 0 1 0\n"
                         "vn 0 0 1\nvn 0 0 1\n"
                         "usemtl CRATE\nf 1/1/1 2/2/1 3/3/2 4/4/2\n"
                         "usemtl {FENCE\nf 4/4/1 3/3/1 2/2/1\n"
                         "usemtl CLIP\nf 1/1/1 2/2/1 3/3/1\n"
                         "usemtl METAL\nf 1/1/1 1/1/1 2/2/1 3/3/1\n")
    # A concave outline: the ear clipping has to skip corners.
    yield "concave.obj", ("v 0 0 0\r\nv 2 0 0\r\nv 2 2 0\r\nv 1 1 0\r\nv 0 2 0\r\n"
                          "vt 0 0 0\r\nvn 0 0 1\r\nusemtl {GRATE\r\nf 1/1/1 2/1/1 3/1/1 4/1/1 5/1/1\r\n")


# ---------------------------------------------------------------- RMF

def lp(text):
    b = text.encode("latin-1")
    return bytes([len(b)]) + b


def fixed(text, n):
    return text.encode("latin-1").ljust(n, b"\0")[:n]


def vec(v):
    return struct.pack("<3f", *v)


# Face record head and entity-data tail of each RMF version Worldcraft and
# Hammer wrote: texture name width, raw bytes after it, whether the texture
# axes are stored, raw bytes after the scales, raw bytes ending the entity
# data. Before 1.4 objects store a list of visibility group ids, the world
# ends with its visibility groups and there are no paths.
RMF_VERSIONS = {
    0.8: (16, 0, False, 0, 0),
    0.9: (40, 0, False, 0, 0),
    1.4: (40, 0, False, 4, 0),
    1.6: (40, 0, False, 4, 12),
    1.8: (256, 4, False, 16, 12),
    2.2: (256, 4, True, 16, 12),
}


def rmf_face(corners, right, down, texture, version=2.2, angle=0):
    name_size, name_pad, axes, after_scales, _ = RMF_VERSIONS[version]
    out = fixed(texture, name_size) + b"\0" * name_pad
    if axes:
        out += vec(right) + struct.pack("<f", 0) + vec(down) + struct.pack("<f", 0)
        out += struct.pack("<fff", angle, 1, 1)
    else:
        out += struct.pack("<fffff", angle, 0, 0, 1, 1)
    out += b"\0" * after_scales
    # Stored in reverse: the reader turns vertices and plane points around.
    stored = list(reversed(corners))
    out += struct.pack("<i", len(stored)) + b"".join(vec(c) for c in stored)
    plane = [corners[0], corners[1], corners[2]]
    out += b"".join(vec(p) for p in reversed(plane))
    return out


def rmf_visgroup_id(visgroup, version):
    if version < 1.0:
        return struct.pack("<i", 8) + bytes([visgroup, 0, 0, 0, 0, 0, 0, 0])
    return struct.pack("<i", visgroup)


def rmf_solid(lo, hi, textures, visgroup=0, version=2.2):
    faces = box_faces(lo, hi)
    out = rmf_visgroup_id(visgroup, version) + bytes([200, 100, 50]) + b"\0" * 4 + struct.pack("<i", len(faces))
    for i, ((corners, right, down, _), tex) in enumerate(zip(faces, textures)):
        out += rmf_face(corners, right, down, tex, version, angle=(0, 90, 30, 0, 180, 270)[i % 6])
    return out


def rmf_level(version):
    tail = RMF_VERSIONS[version][4]
    visgroup = fixed("walls", 128) + bytes([255, 0, 0]) + b"\0" + struct.pack("<i", 1) + b"\x01" + b"\0" * 3
    solid = lp("CMapSolid") + rmf_solid((-32, -32, -32), (32, 32, 32), ["CRATE"] * 5 + ["NULL"], 1, version)
    entity = (lp("CMapEntity") + rmf_visgroup_id(0, version) + bytes([0, 255, 0]) + struct.pack("<i", 1)
              + lp("CMapSolid") + rmf_solid((32, -8, -8), (48, 8, 8), ["METAL", "{FENCE", "METAL", "sky", "METAL", "METAL"],
                                            version=version)
              + lp("func_wall") + b"\0" * 4 + struct.pack("<i", 0) + struct.pack("<i", 1)
              + lp("rendermode") + lp("4") + b"\0" * (tail + 2) + vec((0, 0, 0)) + b"\0" * 4)
    point = (lp("CMapEntity") + rmf_visgroup_id(1, version) + bytes([0, 0, 255]) + struct.pack("<i", 0)
             + lp("info_player_start") + b"\0" * 4 + struct.pack("<i", 0) + struct.pack("<i", 0)
             + b"\0" * (tail + 2) + vec((8, 16, 24)) + b"\0" * 4)
    group = (lp("CMapGroup") + rmf_visgroup_id(0, version) + bytes([9, 9, 9]) + struct.pack("<i", 2)
             + lp("CMapSolid") + rmf_solid((-8, -8, 40), (8, 8, 56), ["{GRATE"] * 6, version=version)
             + lp("CMapGroup") + rmf_visgroup_id(0, version) + bytes([1, 2, 3]) + struct.pack("<i", 0))
    objects = [solid, entity, point, group]
    data = struct.pack("<f", version) + b"RMF"
    if version >= 1.0:
        data += struct.pack("<i", 1) + visgroup
    data += (lp("CMapWorld") + rmf_visgroup_id(0, version) + bytes([220, 220, 220])
             + struct.pack("<i", len(objects)) + b"".join(objects)
             + lp("worldspawn") + b"\0" * 4 + struct.pack("<i", 0) + struct.pack("<i", 2)
             + lp("wad") + lp("textures.wad") + lp("spawnflags") + lp("1") + b"\0" * tail)
    if version < 1.0:
        # The world's visibility groups, 136 bytes each, end the file.
        return data + struct.pack("<i", 1) + fixed("walls", 128) + bytes([255, 0, 0, 0, 1, 1, 0, 0])
    node = vec((0, 0, 0)) + struct.pack("<i", 0) + fixed("", 128) + struct.pack("<i", 1) + lp("speed") + lp("100")
    path = fixed("path1", 128) + fixed("path_corner", 128) + struct.pack("<i", 0) + struct.pack("<i", 1) + node
    docinfo = b"DOCINFO\0" + struct.pack("<fii", 0.2, -1, 0)
    return data + struct.pack("<i", 1) + path + docinfo


def rmf_seeds():
    yield "level.rmf", rmf_level(2.2)
    for version in (0.8, 0.9, 1.4, 1.6, 1.8):
        yield "level%02d.rmf" % round(version * 10), rmf_level(version)


# ---------------------------------------------------------------- JMF

def lp4(text):
    b = text.encode("latin-1")
    return struct.pack("<i", len(b)) + b


def rgba(r, g, b, a=255):
    return bytes([r, g, b, a])


def jmf_face(corners, right, down, normal, texture):
    out = struct.pack("<ii", 0, len(corners))
    out += vec(right) + struct.pack("<f", 0) + vec(down) + struct.pack("<f", 0)
    out += struct.pack("<fff", 1, 1, 0) + struct.pack("<i", 0) + b"\0" * 16
    out += fixed(texture, 64) + vec(normal) + struct.pack("<f", 0) + struct.pack("<i", 0)
    for c in corners:
        u = (c[0] * right[0] + c[1] * right[1] + c[2] * right[2]) / 64.0
        v = (c[0] * down[0] + c[1] * down[1] + c[2] * down[2]) / 64.0
        out += vec(c) + struct.pack("<fff", u, v, 0)
    return out


def jmf_brush(lo, hi, textures, group=0, curves=0):
    faces = box_faces(lo, hi)
    out = struct.pack("<iiii", curves, 0, group, 0) + rgba(10, 20, 30) + struct.pack("<ii", 1, 7)
    out += struct.pack("<i", len(faces))
    for (corners, right, down, normal), tex in zip(faces, textures):
        out += jmf_face(corners, right, down, normal, tex)
    out += b"\0" * (37004 * curves)
    return out


def jmf_entity(classname, properties, brushes, group=0):
    out = lp4(classname) + vec((1, 2, 3)) + struct.pack("<iii", 0, group, 0) + rgba(1, 2, 3)
    out += b"".join(lp4("") for _ in range(13))
    out += struct.pack("<i", 0) + vec((0, 0, 0)) + struct.pack("<i", 0) + b"\0" * 4
    out += struct.pack("<ii", 0, 0) + struct.pack("<hh", 0, 0) + struct.pack("<i", 0)
    out += struct.pack("<fff", 0, 0, 0) + b"\0" * 28
    out += struct.pack("<i", len(properties))
    for k, v in properties:
        out += lp4(k) + lp4(v)
    out += struct.pack("<i", 1) + struct.pack("<i", 3)
    out += struct.pack("<i", len(brushes)) + b"".join(brushes)
    return out


def jmf_level(version):
    out = b"JHMF" + struct.pack("<i", version) + struct.pack("<i", 1) + lp4("C:\\maps\\level.map")
    if version >= 122:
        for _ in range(3):
            out += lp4("") + struct.pack("<d", 1.0) + struct.pack("<6i", 0, 0, 0, 0, 0, 0)
    out += struct.pack("<i", 2)
    out += struct.pack("<iiii", 1, 0, 0, 0) + rgba(5, 5, 5)
    out += struct.pack("<iiii", 2, 1, 0, 0) + rgba(6, 6, 6)
    out += struct.pack("<i", 1) + lp4("walls") + struct.pack("<i", 3) + rgba(7, 7, 7) + b"\x01"
    out += vec((0, 0, 0)) + vec((1, 1, 1))
    out += struct.pack("<i", 1) + vec((0, 0, 0)) + vec((1, 0, 0)) + struct.pack("<i", 0) + rgba(0, 0, 0)
    node = (lp4("node") + lp4("") + vec((0, 0, 0)) + vec((0, 0, 0)) + struct.pack("<i", 0) + rgba(0, 0, 0)
            + struct.pack("<i", 1) + lp4("speed") + lp4("50"))
    out += struct.pack("<i", 1) + lp4("train") + lp4("path_corner") + struct.pack("<i", 0) + b"\0" * 4
    out += rgba(0, 0, 0) + struct.pack("<i", 1) + node
    world = jmf_entity("worldspawn", [("wad", "textures.wad"), ("mapversion", "220")],
                       [jmf_brush((-32, -32, -32), (32, 32, 32), ["CRATE"] * 5 + ["origin"], group=1),
                        jmf_brush((32, -8, -8), (48, 8, 8), ["METAL", "{FENCE", "METAL", "NULL", "{GRATE", "METAL"],
                                  group=2, curves=1 if version >= 122 else 0)])
    door = jmf_entity("func_door", [("speed", "100")], [jmf_brush((-8, -8, 40), (8, 8, 56), ["{GRATE"] * 6)], group=2)
    point = jmf_entity("info_player_start", [], [])
    return out + world + door + point + b"\0\0"


def jmf_seeds():
    yield "level122.jmf", jmf_level(122)
    yield "level121.jmf", jmf_level(121)


# ---------------------------------------------------------------- WAD3

def wad_package(lumps):
    out = bytearray(b"WAD3" + struct.pack("<ii", len(lumps), 0))
    directory = b""
    for name, w, h, extra in lumps:
        n = w * h
        base = 40 + n + extra
        lump = fixed(name, 16) + struct.pack("<6I", w, h, 40, base, base + n // 4, base + n // 4 + n // 16)
        lump += bytes((i * 7) % 256 for i in range(n)) + b"\x55" * extra
        lump += b"\0" * (n // 4 + n // 16 + n // 64) + b"\x00\x01"
        lump += bytes((i * 13) % 256 for i in range(768)) + b"\0\0"
        directory += struct.pack("<iiibbh", len(out), len(lump), len(lump), 0x43, 0, 0) + fixed(name, 16)
        out += lump
    struct.pack_into("<i", out, 8, len(out))
    return bytes(out + directory)


def overlapping_package(entries):
    """Lumps over one run of bytes: the headers back to back, lump i reaching
    from its header to the end of the run, its picture one row of every byte
    up to the shared palette. Each lump is well formed; a reader that copied
    every lump's pixels when opening would need about entries * size / 2
    bytes (7 GB here, from 1 MB)."""
    out = bytearray(b"WAD3" + struct.pack("<ii", entries, 0))
    run_end = len(out) + entries * 40 + 770
    directory = b""
    for i in range(entries):
        at, size = len(out), run_end - len(out)
        pixels = size - 40 - 770
        name = fixed("tex%d" % i, 16)
        out += name + struct.pack("<6I", pixels, 1, 40, 40 + pixels, 40 + pixels, 40 + pixels)
        directory += struct.pack("<iiibbh", at, size, size, 0x43, 0, 0) + name
    out += bytes((i * 13) % 256 for i in range(768)) + b"\0\0"
    struct.pack_into("<i", out, 8, len(out))
    return bytes(out + directory)


def wad_seeds():
    yield "two.wad", wad_package([("CRATE", 16, 16, 0), ("{fence", 8, 4, 3)])
    # The largest input the target takes (1 MiB, see scripts/fuzz.sh).
    yield "overlapping.wad", overlapping_package(14500)
    yield "same-names.wad", wad_package([("Metal", 4, 4, 0), ("METAL", 8, 8, 0), ("sixteen_letters!", 2, 2, 0)])
    yield "empty.wad", b"WAD3" + struct.pack("<ii", 0, 12)


# ---------------------------------------------------------------- settings

def settings_seeds():
    yield "defaults.ini", (
        "[AppConfig]\nsmoothing = no\nsmoothing threshold = 60.0\noutput directory = \\converted\n"
        "steam directory = C:\\Program Files (x86)\\Steam\ngame config = halflife\nwad cache = 10\n"
        "studiomdl = %(steam directory)s\\steamapps\\common\\Sven Co-op SDK\\modelling\\studiomdl.exe\n"
        "autocompile = yes\nwad list = \n\n[halflife]\ngame = Half-Life\nmod = valve\n\n"
        "[svencoop]\ngame = Sven Co-op\nmod = svencoop\n")
    yield "edited.ini", (
        "; edited by hand\r\n[DEFAULT]\r\nroot: D:\\games\r\n\r\n[AppConfig]\r\nSmoothing: TRUE\r\n"
        "smoothing threshold: 45.5\r\nfit for studiomdl = on\r\ngame config = cstrike\r\n"
        "steam directory = %(root)s\\steam\r\nwad list = a.wad,\r\n  b.wad,\r\n  ..\\c.wad, \r\n"
        "studiomdl = tools\\studiomdl.exe\r\nwad cache = 3\r\nautocompile = 0\r\n"
        "# 100%% done\r\n\r\n[cstrike]\r\ngame = Half-Life\r\nmod = cstrike\r\n")


# ---------------------------------------------------------------- command line

def cmdline_seeds():
    # The arguments after the program name, joined by NUL bytes.
    yield "one.args", "level.map"
    yield "options.args", "\0".join(["-s", "30", "-o", "out", "-f", "--no_pause", "--scale", "2",
                                      "--offset", "1", "-2", "3.5", "--rotate", "-90", "a.rmf"])
    yield "short.args", "\0".join(["--sc=0.5", "-c3", "-gsvencoop", "--out", "x", "--outputname", "m",
                                    "a.map", "b.obj"])
    yield "help.args", "--help"


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    for folder, seeds in (("map", map_seeds), ("obj", obj_seeds), ("rmf", rmf_seeds),
                          ("jmf", jmf_seeds), ("wad", wad_seeds), ("settings", settings_seeds),
                          ("cmdline", cmdline_seeds)):
        os.makedirs(os.path.join(out, folder), exist_ok=True)
        for name, data in seeds():
            mode = "wb" if isinstance(data, bytes) else "w"
            with open(os.path.join(out, folder, name), mode, newline="" if mode == "w" else None) as f:
                f.write(data)


if __name__ == "__main__":
    main()
