#!/usr/bin/env python3
"""End-to-end tests of the Windows executable under Wine.

Runs quarvel.exe the way users do on Windows: an input given as C:\\...\\name
or as a bare name from another working folder, config.ini and logs\\ beside
the executable, the default output folder \\converted on the input's drive,
D:\\models, CR LF text files, and the compile stage with a stand-in
studiomdl.exe. The mesh must be the same bytes as the host build writes,
apart from line breaks.

usage: wine_e2e.py --exe quarvel.exe --studiomdl studiomdl.exe
                   --host-exe build/quarvel --example examples/props.map
"""

import argparse
import datetime
import hashlib
import json
import os
import shutil
import subprocess
import sys
import tempfile
import traceback

VERSION_LINE = "GoldSrc Quarvel 0.8.6-beta"


class WineBox:
    """A Wine prefix of its own with C:\\quarvel\\{bin,maps,sdk} and a D: drive."""

    def __init__(self, root, wine, exe, studiomdl, example):
        self.root = root
        self.wine = wine
        # An existing prefix (WINEPREFIX) saves Wine's slow first start.
        prefix = os.environ.get("WINEPREFIX") or os.path.join(root, "prefix")
        self.env = dict(os.environ, WINEPREFIX=prefix, WINEDEBUG="-all")
        subprocess.run([wine, "wineboot", "-i"], env=self.env, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=600)
        self.c = os.path.join(self.env["WINEPREFIX"], "drive_c")
        self.d = os.path.join(root, "d-drive")
        os.makedirs(self.d)
        dosdevices = os.path.join(self.env["WINEPREFIX"], "dosdevices")
        if os.path.lexists(os.path.join(dosdevices, "d:")):
            os.remove(os.path.join(dosdevices, "d:"))
        os.symlink(self.d, os.path.join(dosdevices, "d:"))
        self.exe, self.studiomdl, self.example = exe, studiomdl, example

    def c_path(self, *parts):
        return os.path.join(self.c, *parts)

    def fresh(self):
        """Clears C:\\quarvel and C:\\converted, installs exe, example and compiler."""
        for name in ("quarvel", "converted"):
            shutil.rmtree(self.c_path(name), ignore_errors=True)
        for sub in ("bin", "maps", "sdk"):
            os.makedirs(self.c_path("quarvel", sub))
        shutil.copy(self.exe, self.c_path("quarvel", "bin", "quarvel.exe"))
        shutil.copy(self.studiomdl, self.c_path("quarvel", "sdk", "studiomdl.exe"))
        folder = os.path.dirname(self.example)
        for name in os.listdir(folder):
            shutil.copy(os.path.join(folder, name), self.c_path("quarvel", "maps", name))
        shutil.rmtree(os.path.join(self.d, "models"), ignore_errors=True)

    def config(self, text):
        with open(self.c_path("quarvel", "bin", "config.ini"), "w", newline="\r\n") as f:
            f.write(text)

    def run(self, *args, cwd=None):
        proc = subprocess.run([self.wine, r"C:\quarvel\bin\quarvel.exe", *args], env=self.env,
                              cwd=cwd or self.c_path("quarvel"), stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=300)
        return proc.returncode, proc.stdout.decode("latin-1"), proc.stderr.decode("latin-1")


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def expect(cond, what):
    if not cond:
        raise AssertionError(what)


def all_lines_crlf(data):
    return data.endswith(b"\r\n") and data.count(b"\n") == data.count(b"\r\n")


def host_mesh(host_exe, example, base):
    """The .smd the host build writes for the example."""
    with tempfile.TemporaryDirectory() as tmp:
        shutil.copy(host_exe, os.path.join(tmp, "quarvel"))
        with open(os.path.join(tmp, "config.ini"), "w") as f:
            f.write("[AppConfig]\nautocompile = no\n")
        out = os.path.join(tmp, "out")
        subprocess.run([os.path.join(tmp, "quarvel"), os.path.abspath(example), "-o", out],
                       stdin=subprocess.DEVNULL, capture_output=True, check=True, timeout=300)
        return read_bytes(os.path.join(out, base + ".smd"))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--exe", required=True)
    ap.add_argument("--studiomdl", required=True)
    ap.add_argument("--host-exe", required=True)
    ap.add_argument("--example", required=True)
    ap.add_argument("--samples", help="folder of sample levels with expected.json (optional)")
    ap.add_argument("--wine", default=shutil.which("wine") or "/usr/lib/wine/wine64")
    opts = ap.parse_args()

    name = os.path.basename(opts.example)
    base = os.path.splitext(name)[0]
    def settings(output="\\converted"):
        return f"[AppConfig]\nautocompile = no\noutput directory = {output}\n"

    no_compile = settings()
    tests = []

    def test(fn):
        tests.append(fn)
        return fn

    with tempfile.TemporaryDirectory() as root:
        box = WineBox(root, opts.wine, opts.exe, opts.studiomdl, opts.example)

        @test
        def first_run_writes_default_config_beside_the_exe():
            box.fresh()
            status, out, _ = box.run("--version")
            expect(status == 0, f"status {status}")
            expect(out.replace("\r\n", "\n") == VERSION_LINE + "\n", repr(out))
            # --version writes nothing (the folder may not be writable) ...
            expect(not os.path.exists(box.c_path("quarvel", "bin", "config.ini")),
                   "--version wrote config.ini")
            # ... a conversion run writes the defaults.
            status, _, err = box.run("C:\\quarvel\\maps\\notes.txt", "--no_pause")
            expect(status == 2, f"status {status}: {err}")
            ini = read_bytes(box.c_path("quarvel", "bin", "config.ini"))
            expect(all_lines_crlf(ini), "config.ini lines end in CR LF")
            lines = ini.decode("latin-1").split("\r\n")[:-1]
            expect(len(lines) == 23, f"{len(lines)} lines")
            expect(lines[3] == r"output directory = \converted", lines[3])

        @test
        def absolute_input_goes_to_converted_on_its_drive():
            box.fresh()
            box.config(no_compile)
            status, _, err = box.run("C:\\quarvel\\maps\\" + name)
            expect(status == 0, f"status {status}: {err}")
            smd = read_bytes(box.c_path("converted", base + ".smd"))
            qc = read_bytes(box.c_path("converted", base + ".qc"))
            expect(all_lines_crlf(smd) and all_lines_crlf(qc), ".smd and .qc lines end in CR LF")
            expect(smd.replace(b"\r\n", b"\n") == host_mesh(opts.host_exe, opts.example, base),
                   "the mesh differs from the host build's")
            expect(f"Successfully written to C:\\converted\\{base}.smd" in err, err)
            expect(any(f.lower().endswith(".bmp") for f in os.listdir(box.c_path("converted"))),
                   "textures extracted")

        @test
        def bare_name_from_its_folder_as_a_drop_does():
            box.fresh()
            box.config(no_compile)
            status, _, err = box.run(name, cwd=box.c_path("quarvel", "maps"))
            expect(status == 0, f"status {status}: {err}")
            expect(os.path.isfile(box.c_path("converted", base + ".smd")), "mesh in C:\\converted")

        @test
        def output_folder_on_another_drive():
            box.fresh()
            box.config(settings("D:\\models"))
            status, _, err = box.run("C:\\quarvel\\maps\\" + name)
            expect(status == 0, f"status {status}: {err}")
            expect(os.path.isfile(os.path.join(box.d, "models", base + ".qc")), "script in D:\\models")

        @test
        def errors_go_to_the_daily_log_beside_the_exe():
            box.fresh()
            box.config("[AppConfig]\nsmoothing = no\nsmoothing = yes\n")
            status, out, err = box.run("C:\\quarvel\\maps\\" + name)
            expect(status == 1, f"status {status}")
            expect("Press Enter to exit..." in out, repr(out))
            expect("Could not parse config file. See logs." in err, repr(err))
            log = box.c_path("quarvel", "bin", "logs",
                             f"error_{datetime.date.today().isoformat()}.log")
            data = read_bytes(log)
            expect(b"| ERROR    : Config file parsing failed.\r\n" in data, repr(data[:200]))

        def compile_config(extra=""):
            return ("[AppConfig]\nautocompile = yes\n"
                    "studiomdl = C:\\quarvel\\sdk\\studiomdl.exe\n" + extra)

        @test
        def compile_stage_runs_the_compiler_in_the_output_folder():
            box.fresh()
            box.config(compile_config())
            status, _, err = box.run("C:\\quarvel\\maps\\" + name, "-o", "C:\\quarvel\\out",
                                     "--outputname", "wood")
            expect(status == 0, f"status {status}: {err}")
            expect("INFO     : Compiling wood.mdl from " + base + ".qc" in err, err)
            expect("C:\\quarvel\\out\\wood.mdl compiled successfully!" in err, err)
            expect(os.path.isfile(box.c_path("quarvel", "out", "wood.mdl")), "wood.mdl written")

        @test
        def failed_compile_is_reported_and_the_run_ends_normally():
            box.fresh()
            box.config(compile_config())
            os.makedirs(box.c_path("quarvel", "out"))
            open(box.c_path("quarvel", "out", "fail.txt"), "w").close()
            status, out, err = box.run("C:\\quarvel\\maps\\" + name, "-o", "C:\\quarvel\\out")
            expect(status == 0, f"status {status}: {err}")
            expect("Something went wrong. Check the compiler output above for errors." in err, err)
            expect(out.endswith("Press Enter to exit..."), repr(out))

        @test
        def sample_levels_give_the_expected_meshes():
            """Every sample that converts gives the mesh and script whose hashes
            expected.json lists (written with LF there, CR LF here)."""
            if not opts.samples or not os.path.isdir(opts.samples):
                print("       (no sample levels: skipped)")
                return
            # Quake's liquid textures begin with "*", which no Windows file name can hold.
            not_on_windows = {"map/ericw_LibreQuake_e3m4.map"}
            with open(os.path.join(opts.samples, "expected.json")) as f:
                expected = [e for e in json.load(f)
                            if e["status"] == 0 and e["file"] not in not_on_windows]
            box.fresh()
            box.config(settings("C:\\quarvel\\out"))
            samples = "Z:" + os.path.abspath(opts.samples).replace("/", "\\")
            wrong = []
            for entry in expected:
                shutil.rmtree(box.c_path("quarvel", "out"), ignore_errors=True)
                level = samples + "\\" + entry["file"].replace("/", "\\")
                status, _, err = box.run(level)
                stem = os.path.splitext(os.path.basename(entry["file"]))[0]
                got = []
                for ext in (".smd", ".qc"):
                    path = box.c_path("quarvel", "out", stem + ext)
                    data = read_bytes(path) if os.path.isfile(path) else b""
                    got.append(hashlib.sha256(data.replace(b"\r\n", b"\n")).hexdigest())
                if status != 0 or got != [entry["smd_sha256"], entry["qc_sha256"]]:
                    wrong.append(f"{entry['file']}: status {status} {err[-300:]}")
            expect(not wrong, "\n".join(wrong))
            print(f"       ({len(expected)} sample levels match)")

        passed = failed = 0
        for fn in tests:
            try:
                fn()
                passed += 1
                print(f"[ OK ] {fn.__name__}")
            except Exception:  # noqa: BLE001 - every failure is reported the same way
                failed += 1
                print(f"[FAIL] {fn.__name__}")
                traceback.print_exc()
        print(f"wine: {passed} passed, {failed} failed")
        return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
