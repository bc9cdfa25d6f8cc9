#!/usr/bin/env python3
"""End-to-end tests of the Windows executable under Wine.

Runs quarvel.exe the way users do on Windows: an input given as C:\\...\\name
or as a bare name from another working folder, config.ini and logs\\ beside
the executable, the default output folder \\converted on the input's drive,
D:\\models, CR LF text files, and the compile stage with a stand-in
studiomdl.exe. The mesh must be the same bytes as the host build writes,
apart from line breaks. Then a table of the situations only Windows has:
non-English folder and file names, devices and pipes named as packages, a
config.ini saved as UTF-8, a compiler in a non-English folder; and the
console window showing non-English names readably.

usage: wine_e2e.py --exe quarvel.exe --studiomdl studiomdl.exe
                   --pipe-holder pipe_holder.exe
                   --host-exe build/quarvel --example examples/props.map
"""

import argparse
import datetime
import hashlib
import json
import os
import pty
import re
import select
import shutil
import subprocess
import sys
import tempfile
import time
import traceback

VERSION_LINE = "GoldSrc Quarvel 0.8.6-beta"
PROMPT = "Press Enter to exit..."


class WineBox:
    """A Wine prefix of its own with C:\\quarvel\\{bin,maps,sdk} and a D: drive."""

    def __init__(self, root, wine, exe, studiomdl, example):
        self.root = root
        self.wine = wine
        # An existing prefix (WINEPREFIX) saves Wine's slow first start.
        prefix = os.environ.get("WINEPREFIX") or os.path.join(root, "prefix")
        # Wine takes Unix file names and the terminal's text as UTF-8.
        self.env = dict(os.environ, WINEPREFIX=prefix, WINEDEBUG="-all", LANG="C.UTF-8")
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

    def config(self, text, encoding="latin-1"):
        with open(self.c_path("quarvel", "bin", "config.ini"), "w", newline="\r\n",
                  encoding=encoding) as f:
            f.write(text)

    def command(self, *args, exe_folder="bin"):
        return [self.wine, "C:\\quarvel\\" + exe_folder + "\\quarvel.exe", *args]

    def run(self, *args, cwd=None, timeout=300, exe_folder="bin"):
        """Status, standard output and error (as UTF-8) of a run with input
        closed; the executable is C:\\quarvel\\<exe_folder>\\quarvel.exe."""
        proc = subprocess.run(self.command(*args, exe_folder=exe_folder), env=self.env,
                              cwd=cwd or self.c_path("quarvel"), stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=timeout)
        return (proc.returncode, proc.stdout.decode("utf-8", "replace"),
                proc.stderr.decode("utf-8", "replace"))

    def todays_log(self, exe_folder="bin"):
        """The daily log beside the executable as UTF-8 text; "" when absent."""
        path = self.c_path("quarvel", exe_folder, "logs",
                           f"error_{datetime.date.today().isoformat()}.log")
        return read_bytes(path).decode("utf-8", "replace") if os.path.isfile(path) else ""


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


class Case:
    """A situation a Windows user meets: prepare(box) sets it up and returns
    the arguments (and optionally "cwd", "exe_folder" below C:\\quarvel, and
    "after", which is called once the run ended). The run must end with status, show the prompt or not, have
    console in its console output, and have log in the daily log (None: the
    log holds no ERROR line). check(box) looks at the files afterwards."""

    def __init__(self, name, prepare, status, prompt, console, log=None, check=None):
        self.name, self.prepare, self.check = name, prepare, check
        self.status, self.prompt, self.console, self.log = status, prompt, console, log


def run_case(box, case):
    """The differences from what the case expects, as a list of texts."""
    setup = case.prepare(box)
    try:
        status, out, err = box.run(*setup["args"], cwd=setup.get("cwd"), timeout=120,
                                   exe_folder=setup.get("exe_folder", "bin"))
    except subprocess.TimeoutExpired:
        return ["still running after 120 s"]
    finally:
        if "after" in setup:
            setup["after"]()
    console = out + err
    log = box.todays_log(setup.get("exe_folder", "bin"))
    wrong = []
    if status != case.status:
        wrong.append(f"status {status}, not {case.status}")
    if (PROMPT in out) != case.prompt:
        wrong.append("the prompt came" if PROMPT in out else "no prompt")
    if case.console not in console.replace("\r\n", "\n"):
        wrong.append(f"console lacks {case.console!r}")
    if case.log is None and "| ERROR" in log:
        wrong.append(f"log holds an error: {log[:300]!r}")
    if case.log is not None and case.log not in log:
        wrong.append(f"log lacks {case.log!r}: {log[:300]!r}")
    if not wrong and case.check:
        wrong.extend(case.check(box))
    if wrong:
        wrong.append(f"console: {console[-600:]!r}")
    return wrong


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--exe", required=True)
    ap.add_argument("--studiomdl", required=True)
    ap.add_argument("--pipe-holder", required=True)
    ap.add_argument("--host-exe", required=True)
    ap.add_argument("--example", required=True)
    ap.add_argument("--samples", help="folder of sample levels with expected.json (optional)")
    ap.add_argument("--wine", default=shutil.which("wine") or "/usr/lib/wine/wine64")
    ap.add_argument("--only", help="run only the tests whose name holds this text")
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
            # The 23 lines every version wrote, and after them in [AppConfig]
            # each further key below its comment line.
            first = [line for i, line in enumerate(lines)
                     if not line.startswith(";") and not (i and lines[i - 1].startswith(";"))]
            expect(len(first) == 23, f"{len(first)} lines")
            expect(first[3] == r"output directory = \converted", first[3])
            expect(first[8] == "autocompile = yes", first[8])
            expect("fit for studiomdl = no" in lines[:lines.index("[halflife]")], repr(lines))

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
        def no_autocompile_wins_over_the_settings():
            box.fresh()
            box.config(compile_config())
            status, _, err = box.run("C:\\quarvel\\maps\\" + name, "-o", "C:\\quarvel\\out",
                                     "--no_autocompile")
            expect(status == 0, f"status {status}: {err}")
            expect("; compile: off" in err, err)
            expect(not os.path.exists(box.c_path("quarvel", "out", base + ".mdl")), "compiled")

        @test
        def bad_option_values_are_usage_errors():
            for options, error in [
                    (["--offset", "1", "2", "abc"], "argument --offset: invalid number value: 'abc'"),
                    (["-s", "200"],
                     "argument -s/--smoothing: invalid value: '200' (must be from 0 to 180)"),
                    (["-o"], "argument -o/--output: expected one argument")]:
                box.fresh()
                box.config(no_compile)
                status, out, err = box.run("C:\\quarvel\\maps\\" + name, *options)
                expect(status == 2, f"{options}: status {status}: {err}")
                expect("GoldSrc Quarvel: error: " + error in err, err)
                expect(out.endswith("Press Enter to exit..."), repr(out))
                expect(not os.path.exists(box.c_path("converted")), "output written")

        @test
        def failed_compile_is_the_files_failure():
            box.fresh()
            box.config(compile_config())
            os.makedirs(box.c_path("quarvel", "out"))
            open(box.c_path("quarvel", "out", "fail.txt"), "w").close()
            with open(box.c_path("quarvel", "out", base + ".mdl"), "w") as f:
                f.write("old")
            status, out, err = box.run("C:\\quarvel\\maps\\" + name, "-o", "C:\\quarvel\\out")
            expect(status == 1, f"status {status}: {err}")
            error = ("ERROR    : Could not compile C:\\quarvel\\out\\" + base +
                     ".qc: ERROR: asked to fail")
            expect(error in err, err)
            expect(error in box.todays_log(), box.todays_log())
            record = read_bytes(box.c_path("quarvel", "out", "quarvel.log")).decode("latin-1")
            expect(all_lines_crlf(record.encode("latin-1")), "quarvel.log lines end in CR LF")
            record = record.replace("\r\n", "\n")
            expect(error in record, record[-800:])
            expect("  autocompile = yes\n" in record, record[:800])
            expect("The run took " in record, record[-300:])
            expect(f"C:\\quarvel\\out\\{base}.mdl is left from an earlier run" in err, err)
            expect("; compile: failed (ERROR: asked to fail)" in err, err)
            expect(out.endswith("Press Enter to exit..."), repr(out))

        @test
        def compiler_that_is_no_program_is_the_files_failure():
            box.fresh()
            box.config(compile_config())
            notes = box.c_path("quarvel", "sdk", "notes.exe")
            with open(notes, "w") as f:
                f.write("not a program\n")
            for compiler in ("C:\\quarvel\\sdk", "C:\\quarvel\\sdk\\notes.exe"):
                status, _, err = box.run("C:\\quarvel\\maps\\" + name, "-o", "C:\\quarvel\\out",
                                         "-m", compiler)
                expect(status == 1, f"{compiler}: status {status}: {err}")
                expect("; compile: failed (" in err, err)

        @test
        def folder_run_ends_with_its_totals_and_failures():
            """A dropped folder with good levels, a broken one and one whose
            output names an earlier level's: the closing lines list the
            failures, the earlier output stays."""
            box.fresh()
            box.config(no_compile)
            maps = box.c_path("quarvel", "maps")
            with open(os.path.join(maps, "broken.map"), "w") as f:
                f.write('{\n"classname" "worldspawn"\n{\n( 0 0 0 ) ( 1 0 0 ) abc\n')
            with open(os.path.join(maps, base + ".obj"), "w") as f:
                f.write("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n")
            status, out, err = box.run("C:\\quarvel\\maps", "-o", "C:\\quarvel\\out")
            expect(status == 1, f"status {status}: {err}")
            collision = (f"C:\\quarvel\\maps\\{base}.obj would overwrite {base}.smd and {base}.qc, "
                         f"which C:\\quarvel\\maps\\{name} wrote in this run; "
                         "convert it into another folder with -o")
            closing = ("INFO     : 2 converted, 2 failed\n"
                       "  C:\\quarvel\\maps\\broken.map: Unexpected face data: ( 0 0 0 ) ( 1 0 0 ) abc\n"
                       f"  C:\\quarvel\\maps\\{base}.obj: {collision}\n")
            expect(err.replace("\r\n", "\n").endswith(closing), err[-800:])
            smd = read_bytes(box.c_path("quarvel", "out", base + ".smd"))
            expect(smd.replace(b"\r\n", b"\n") == host_mesh(opts.host_exe, opts.example, base),
                   "the first level's mesh was overwritten")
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

        # --- Situations only Windows has, one row each -------------------

        cards, crate = "\u041a\u0430\u0440\u0442\u044b", "\u044f\u0449\u0438\u043a"  # Карты, ящик
        tools, cafe = "\u0418\u043d\u0441\u0442\u0440\u0443\u043c\u0435\u043d\u0442\u044b", "Caf\u00e9"

        def example_as(folder, stem):
            """The example's folder copied to C:\\quarvel\\<folder>, the level named <stem>."""
            target = box.c_path("quarvel", folder)
            os.makedirs(target, exist_ok=True)
            src = os.path.dirname(opts.example)
            for entry in os.listdir(src):
                dest = stem + ".map" if entry == name else entry
                shutil.copy(os.path.join(src, entry), os.path.join(target, dest))
            return "C:\\quarvel\\" + folder + "\\" + stem + ".map"

        def host_mesh_named(stem):
            """The host build's mesh for the example saved as <stem>.map."""
            with tempfile.TemporaryDirectory() as tmp:
                src = os.path.dirname(opts.example)
                for entry in os.listdir(src):
                    shutil.copy(os.path.join(src, entry),
                                os.path.join(tmp, stem + ".map" if entry == name else entry))
                return host_mesh(opts.host_exe, os.path.join(tmp, stem + ".map"), stem)

        def same_mesh_as_host(stem):
            def check(b):
                path = b.c_path("converted", stem + ".smd")
                if not os.path.isfile(path):
                    return [f"no {stem}.smd in C:\\converted"]
                smd = read_bytes(path)
                if smd.replace(b"\r\n", b"\n") != host_mesh_named(stem):
                    return ["the mesh differs from the host build's"]
                return []
            return check

        def file_at(*parts):
            return lambda b: [] if os.path.isfile(b.c_path(*parts)) else [f"no {parts[-1]}"]

        def level_naming_package(wad):
            """A level without its packages whose "wad" key names only wad."""
            os.makedirs(box.c_path("quarvel", "alone"), exist_ok=True)
            with open(opts.example, encoding="latin-1") as f:
                text = f.read()
            text = text.replace('"wad" "props.wad"', '"wad" "' + wad + '"')
            with open(box.c_path("quarvel", "alone", "device.map"), "w", encoding="latin-1") as f:
                f.write(text)
            return "C:\\quarvel\\alone\\device.map"

        def package_beside_level_renamed(b):
            """A level whose "wad" key names an absolute path of another
            machine, its package beside it under another name."""
            level = level_naming_package("D:\\Sierra\\Half-Life\\props.wad")
            shutil.copy(os.path.join(os.path.dirname(opts.example), "props.wad"),
                        b.c_path("quarvel", "alone", "renamed.wad"))
            return {"args": [level]}

        def dropped_from_its_folder(b):
            example_as(cards, crate)
            return {"args": [crate + ".map"], "cwd": b.c_path("quarvel", cards)}

        def with_pipe(pipe):
            """A pipe held open by another program that never writes to it."""
            holder = subprocess.Popen(
                [box.wine, opts.pipe_holder, pipe, "110"], env=box.env, stdin=subprocess.DEVNULL,
                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
            ready = holder.stdout.readline().decode("latin-1").strip()
            expect(ready == "ready", f"pipe holder: {ready!r}")

            def after():
                holder.kill()
                holder.wait()
            return {"args": [level_naming_package(pipe)], "after": after}

        def utf8_config(bom):
            def prepare(b):
                b.config(("\ufeff" if bom else "") + settings("C:\\quarvel\\" + cafe),
                         encoding="utf-8")
                return {"args": ["C:\\quarvel\\maps\\" + name]}
            return prepare

        def compiler_in(folder):
            def prepare(b):
                os.makedirs(b.c_path("quarvel", folder))
                shutil.copy(opts.studiomdl, b.c_path("quarvel", folder, "studiomdl.exe"))
                b.config("[AppConfig]\nautocompile = yes\nstudiomdl = C:\\quarvel\\" + folder +
                         "\\studiomdl.exe\n", encoding="utf-8")
                return {"args": ["C:\\quarvel\\maps\\" + name, "-o", "C:\\quarvel\\out"]}
            return prepare

        def exe_in(folder, config):
            """The executable in C:\\quarvel\\<folder> with that config.ini."""
            def prepare(b):
                os.makedirs(b.c_path("quarvel", folder))
                shutil.copy(opts.exe, b.c_path("quarvel", folder, "quarvel.exe"))
                with open(b.c_path("quarvel", folder, "config.ini"), "w", encoding="utf-8") as f:
                    f.write(config)
                return {"args": ["C:\\quarvel\\maps\\" + name], "exe_folder": folder}
            return prepare

        def read_only_exe_folder(*args):
            """The executable alone in C:\\quarvel\\ro, which nobody may write
            to (immutable, so that root cannot either), as Program Files."""
            def prepare(b):
                folder = b.c_path("quarvel", "ro")
                os.makedirs(folder)
                shutil.copy(opts.exe, os.path.join(folder, "quarvel.exe"))
                lock = subprocess.run(["chattr", "+i", folder], capture_output=True).returncode == 0
                if not lock:
                    os.chmod(folder, 0o555)

                def after():
                    if lock:
                        subprocess.run(["chattr", "-i", folder], check=True)
                    else:
                        os.chmod(folder, 0o755)
                return {"args": list(args), "exe_folder": "ro", "after": after}
            return prepare

        def only_the_exe_in(folder):
            def check(b):
                entries = os.listdir(b.c_path("quarvel", folder))
                return [] if entries == ["quarvel.exe"] else [f"{folder} holds {entries}"]
            return check

        def plain(prepare):
            """Default settings without the compile stage, then prepare."""
            def wrapped(b):
                b.config(no_compile)
                return prepare(b)
            return wrapped

        pipe = "\\\\.\\pipe\\quarvel-e2e"
        cases = [
            Case("non-English folder and file names",
                 plain(lambda b: {"args": [example_as(cards, crate)]}),
                 status=0, prompt=True,
                 console=f"Successfully written to C:\\converted\\{crate}.smd",
                 check=same_mesh_as_host(crate)),
            Case("non-English file name dropped from its folder",
                 plain(dropped_from_its_folder),
                 status=0, prompt=True,
                 console=f"Successfully written to \\converted\\{crate}.smd",
                 check=file_at("converted", crate + ".qc")),
            Case("executable in a non-English folder, its settings and log beside it",
                 exe_in(tools + " " + cafe, "[AppConfig]\nsmoothing = no\nsmoothing = yes\n"),
                 status=1, prompt=True, console="Could not parse config file. See logs.",
                 log="| ERROR    : Config file parsing failed."),
            # A relative package path is looked up beside the level first,
            # and a device name is a device in any folder.
            Case("wad key naming CON",
                 plain(lambda b: {"args": [level_naming_package("CON")]}),
                 status=1, prompt=True,
                 console="Error: Could not open C:\\quarvel\\alone\\CON: not a regular file\n"
                         "  in C:\\quarvel\\alone\\device.map, line 10\n",
                 log="ERROR    : Could not open C:\\quarvel\\alone\\CON: not a regular file"),
            Case("wad key naming COM1.wad",
                 plain(lambda b: {"args": [level_naming_package("D:\\COM1.wad")]}),
                 status=1, prompt=True,
                 console="Error: Could not open D:\\COM1.wad: not a regular file\n",
                 log="ERROR    : Could not open D:\\COM1.wad: not a regular file"),
            # Wine reports no such file for a pipe, so the package is skipped
            # before it is opened (Windows would open it: the unit tests
            # show that reading a pipe is refused).
            Case("wad key naming a pipe",
                 plain(lambda b: with_pipe(pipe)),
                 status=1, prompt=True,
                 console=f"Package {pipe} was not found. Skipping it.",
                 log="WARNING  : Texture CRATE1TOP not found"),
            Case("wad key naming an absent absolute path, the package beside the level renamed",
                 plain(package_beside_level_renamed),
                 status=0, prompt=True,
                 console="Extracting CRATE1TOP from C:\\quarvel\\alone\\renamed.wad.\n"),
            Case("config.ini in UTF-8 with a byte-order mark, Caf\u00e9 in a path",
                 utf8_config(bom=True), status=0, prompt=True,
                 console=f"Successfully written to C:\\quarvel\\{cafe}\\{base}.smd",
                 check=file_at("quarvel", cafe, base + ".qc")),
            Case("config.ini in UTF-8 without a byte-order mark, Caf\u00e9 in a path",
                 utf8_config(bom=False), status=0, prompt=True,
                 console=f"Successfully written to C:\\quarvel\\{cafe}\\{base}.smd",
                 check=file_at("quarvel", cafe, base + ".qc")),
            Case("studiomdl in a non-English folder",
                 compiler_in(tools), status=0, prompt=True,
                 console=f"C:\\quarvel\\out\\{base}.mdl compiled successfully!",
                 check=file_at("quarvel", "out", base + ".mdl")),
            Case("read-only executable folder: --version writes nothing",
                 read_only_exe_folder("--version"), status=0, prompt=False,
                 console=VERSION_LINE, check=only_the_exe_in("ro")),
            Case("read-only executable folder: defaults in memory, messages on the console",
                 read_only_exe_folder("C:\\quarvel\\maps\\" + name), status=0, prompt=True,
                 console="Could not create C:\\quarvel\\ro\\config.ini: Access denied. "
                         "The default settings are used for this run.",
                 check=lambda b: only_the_exe_in("ro")(b) + file_at("converted", base + ".smd")(b)),
        ]

        @test
        def windows_situations():
            wrong = []
            for case in cases:
                box.fresh()
                problems = run_case(box, case)
                print(f"       [{'ok' if not problems else 'WRONG'}] {case.name}")
                wrong.extend(f"{case.name}: {p}" for p in problems)
            expect(not wrong, "\n".join(wrong))

        @test
        def console_window_shows_non_english_names():
            """In a console window (a terminal here, which Wine gives a console),
            the path of a level in a non-English folder is shown readably."""
            box.fresh()
            box.config(no_compile)
            level = example_as(cards, crate)
            master, slave = pty.openpty()
            proc = subprocess.Popen(box.command(level), env=box.env, cwd=box.c_path("quarvel"),
                                    stdin=slave, stdout=slave, stderr=slave)
            os.close(slave)
            shown = b""
            deadline = time.time() + 120
            while proc.poll() is None and time.time() < deadline:
                if select.select([master], [], [], 0.5)[0]:
                    try:
                        shown += os.read(master, 65536)
                    except OSError:
                        break
                    if PROMPT.encode() in shown:
                        os.write(master, b"\r")
            if proc.poll() is None:
                proc.kill()
            proc.wait()
            os.close(master)
            # Without the terminal's control sequences (cursor shown and hidden).
            text = re.sub(r"\x1b\[[0-9;?]*[A-Za-z]", "", shown.decode("utf-8", "replace"))
            expect(f"C:\\converted\\{crate}.smd" in text, repr(text[-600:]))

        passed = failed = 0
        for fn in tests:
            if opts.only and opts.only not in fn.__name__:
                continue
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
