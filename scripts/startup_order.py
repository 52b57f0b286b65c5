#!/usr/bin/env python3
"""Writes cmake/startup_order.ld: the functions of the program that run while it starts.

Usage: scripts/startup_order.py BUILD_DIR DATA_FOLDER [DATA_FOLDER ...]
       scripts/startup_order.py BUILD_DIR --traces CALLGRIND_OUT [CALLGRIND_OUT ...]

BUILD_DIR is a Release build (build/bench) that holds zelto, zelto-server and the
libraries' objects. Each DATA_FOLDER is copied afresh and the program is started on
it under callgrind, on a private virtual display with its own server, as a person
would start it; once it has been idle for a few seconds the trace is taken and the
program ended. Every function of ours that ran in any of the starts is then named by
the code section the compiler gave it (a constructor's section carries the name of
one of its aliases, a clone's the clone's own name), read from the objects'
symbol tables, and the list goes into the linker script that places those sections
first in the program's code.

Run it after changes to what the program does at start, on the folders the start is
measured on (an empty one and the benchmark's 100,000-bill profile). A function the
list does not name runs just the same, from among the others.

Installs what it needs on first use (valgrind, Xvfb, xdpyinfo) through scripts/setup.sh.
"""
import collections, glob, os, re, shutil, subprocess, sys, tempfile, threading, time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "cmake", "startup_order.ld")


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        parts = f.read().rsplit(")", 1)[1].split()
    return int(parts[11]) + int(parts[12])


def traced_start(build, data, display, out):
    work = tempfile.mkdtemp(prefix="zelto-order-")
    home = os.path.join(work, "home")
    shutil.copytree(data, home, ignore=shutil.ignore_patterns("*.lock", "*-shm", "*-wal"))
    os.chmod(home, 0o700)
    xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1400x900x24", "-nolisten", "tcp", "-noreset"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    env = dict(os.environ, DISPLAY=display, ZELTO_HOME=home)
    for _ in range(100):
        if subprocess.run(["xdpyinfo"], env=env, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL).returncode == 0:
            break
        time.sleep(0.05)
    srv = subprocess.Popen([os.path.join(build, "zelto-server"), "--port", "0", "--data",
                            os.path.join(home, "zelto-server.db")], stdout=subprocess.PIPE, text=True)
    line = srv.stdout.readline().strip()
    if not line.startswith("LISTENING "):
        raise SystemExit(f"zelto-server did not start: {line!r}")
    host = f"http://127.0.0.1:{line.split()[1]}/"
    env.update(ZELTO_API_HOST=host, ZELTO_STORAGE_HOST=host)
    env["ZELTO_START_TIMES"] = "1"
    app = subprocess.Popen(["valgrind", "--tool=callgrind", "--demangle=no", f"--callgrind-out-file={out}",
                            os.path.join(build, "zelto")], env=env,
                           stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    try:
        # The program says when its window first showed the home's month; after
        # that, the start ends once it has been idle for three seconds (the
        # deferred start-up work runs in between).
        for line in app.stderr:
            if line.startswith("start-times: month shown"):
                break
        else:
            raise SystemExit(f"the traced start of {data} ended before it showed the month")
        threading.Thread(target=lambda: app.stderr.read(), daemon=True).start()
        start = time.monotonic()
        last, since = cpu_ticks(app.pid), time.monotonic()
        while time.monotonic() - start < 300:
            time.sleep(0.5)
            now = cpu_ticks(app.pid)
            if now - last > 2:
                last, since = now, time.monotonic()
            elif time.monotonic() - since >= 3.0:
                break
        subprocess.run(["callgrind_control", "--dump", str(app.pid)], stdout=subprocess.DEVNULL)
        time.sleep(2)
    finally:
        for p in (app, srv, xvfb):
            p.terminate()
            try:
                p.wait(10)
            except subprocess.TimeoutExpired:
                p.kill()
        shutil.rmtree(work, ignore_errors=True)
    dumps = sorted(glob.glob(out + ".*"))
    if not dumps:
        raise SystemExit("callgrind wrote no trace")
    return dumps


def functions_run(path, program):
    """The names of the functions of `program` that ran, from one callgrind output.

    Valgrind counts only the program's .text section as the program's code: the
    functions this list already placed before it are named, but their object is
    unknown ("???"). Only names our objects define are kept later on."""
    names = {"ob": {}, "fn": {}}
    ran = set()
    ob = fn = None
    costs_of_call = False
    ref = re.compile(r"(c?)(ob|fn)=\((\d+)\)(?: (.*))?$")
    for line in open(path, errors="replace"):
        line = line.rstrip("\n")
        m = ref.match(line)
        if m:
            kind, num, name = m.group(2), m.group(3), m.group(4)
            if name:
                names[kind][num] = name
            if not m.group(1):
                if kind == "ob":
                    ob = names["ob"].get(num)
                else:
                    fn = names["fn"].get(num)
            continue
        if line.startswith("calls="):
            costs_of_call = True
        elif line[:1].isdigit() or line[:1] in "+-*":
            if costs_of_call:
                costs_of_call = False
            elif ob and os.path.basename(ob) in (program, "???") and fn:
                ran.add(re.sub(r"'\d+$", "", fn))
    return ran


def code_sections(build):
    """Symbol name -> names of the code sections that define it, from our objects."""
    objects = [os.path.join(build, "src", "libzelto_core.a"), os.path.join(build, "src", "libzelto_ui.a")]
    objects += glob.glob(os.path.join(build, "src", "CMakeFiles", "zelto*.dir", "**", "*.o"), recursive=True)
    sections = collections.defaultdict(set)
    sym = re.compile(r"^[0-9a-f]+ .{6}F (\.text\.\S+)\s+[0-9a-f]+\s+(?:\.hidden\s+)?(\S+)$")
    for chunk in range(0, len(objects), 50):
        out = subprocess.run(["objdump", "-t"] + objects[chunk:chunk + 50], capture_output=True, text=True,
                             check=True).stdout
        for line in out.splitlines():
            m = sym.match(line)
            if m:
                sections[m.group(2)].add(m.group(1))
    return sections


def main():
    if len(sys.argv) < 3:
        raise SystemExit(__doc__)
    build = os.path.abspath(sys.argv[1])
    subprocess.run(["bash", os.path.join(ROOT, "scripts", "setup.sh")], check=True,
                   env=dict(os.environ, ZELTO_EXTRA_PACKAGES="valgrind xvfb x11-utils"))
    ran = set()
    if sys.argv[2] == "--traces":
        dumps = sys.argv[3:]
    else:
        traces = tempfile.mkdtemp(prefix="zelto-order-trace-")
        dumps = []
        for i, data in enumerate(sys.argv[2:]):
            display = f":{int(os.environ.get('ZELTO_ORDER_DISPLAY', '93')) + i}"
            dumps += traced_start(build, data, display, os.path.join(traces, f"start{i}.out"))
    for dump in dumps:
        ran |= functions_run(dump, "zelto")
    sections = code_sections(build)
    chosen = set()
    for name in ran:
        for section in sections.get(name, ()):
            # Static constructors and main already sit together at the front of the code.
            if not section.startswith(".text.startup"):
                chosen.add(section)
    # A start that reached its month runs well over a thousand of our functions.
    if len(chosen) < 300:
        raise SystemExit(f"only {len(chosen)} functions of the program in the traces: the start was not traced whole")
    with open(OUT, "w") as f:
        f.write("/* The code sections of the functions that run while the program starts, made by\n"
                "   scripts/startup_order.py: the linker places them together before the rest of\n"
                "   the code (see src/CMakeLists.txt). */\n")
        f.write("SECTIONS\n{\n  .text.startup_order :\n  {\n")
        for section in sorted(chosen):
            f.write(f"    *({section})\n")
        f.write("  }\n}\nINSERT BEFORE .text;\n")
    if sys.argv[2] != "--traces":
        shutil.rmtree(traces, ignore_errors=True)
    print(f"{len(ran)} functions ran, {len(chosen)} sections listed in {OUT}")


if __name__ == "__main__":
    main()
