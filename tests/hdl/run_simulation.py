#!/usr/bin/env python3
"""Simulates one design with one simulator and checks what Quorlin reads back.

The test bench prints lines "CHECK TIME [UNIT] NAME RADIX VALUE" (RADIX h, u,
s or b) with $strobe, $display or report; every one must equal what
`quorlin-inspect --at TIME --radix ... NAME` shows in the simulator's VCD.
The hierarchy that `quorlin-inspect --tree` prints must equal the design's
expected tree (DESIGN.tree) for this simulator. And every net, at a sample of
times, must show the value that a plain second reading of the dump's text
gives; the dump cut short anywhere must load or fail with the reader's
message. A VCD is also converted to FST by vcd2fst, which must read back to
the same hierarchy and values. With --format fst the simulator writes FST
and every check applies to it (its text for the plain reading comes from
fst2vcd).

Yosys's own simulator runs a design without its test bench: DESIGN.yosys
gives the options of its "sim" command (a line "sim OPTIONS") and the CHECK
lines that the design's logic gives, in place of what a bench would print.

Exit status: 0 pass, 1 fail, 77 skipped (simulator not installed, only
outside CI).
"""

import argparse
import bisect
import collections
import os
import re
import shutil
import subprocess
import sys

SKIPPED = 77

# Programs each simulator needs, and the Debian packages that bring them.
TOOLS = {
    "icarus": ["iverilog", "vvp"],
    "verilator": ["verilator", "make", "g++"],
    "ghdl": ["ghdl"],
    "yosys": ["yosys"],
}
PACKAGE = {"iverilog": "iverilog", "vvp": "iverilog", "verilator": "verilator",
           "make": "make", "g++": "g++", "ghdl": "ghdl", "yosys": "yosys"}

# Simulators that run the design alone, not its test bench: a tree line for
# every simulator ("*") does not apply to them.
BENCHLESS = {"yosys"}

# The scope a simulator wraps around the design's top module.
ROOT_SCOPE = {"verilator": "TOP"}

# GHDL's FST writer puts the top entity's contents at the top level (the
# bench's names lose their first scope) and writes VHDL integers as single
# bits, so their printed values cannot be in the dump.
FST_TOP_DROPPED = {"ghdl"}
FST_LOST_NETS = {"ghdl": {"total", "counter.total", "counter.n"}}

RADIX = {"h": "hex", "u": "unsigned", "s": "signed", "b": "binary"}

CHECK_LINE = re.compile(
    r"CHECK\s+(?P<time>-?\d+)(?:\s+(?P<unit>[munpf]?s))?\s+"
    r"(?P<name>\S+)\s+(?P<radix>[hubs])\s+(?P<value>\S+)")

# VHDL's nine std_logic values shown in the four states of the viewer.
REAL_TYPES = ("real", "realtime", "shortreal", "real_parameter")
FOUR_STATE = str.maketrans("UuXxWw-ZzLlHh", "xxxxxxxzz0011")


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def in_ci():
    return os.environ.get("CI", "").lower() in ("true", "1", "yes")


def require_simulator(simulator):
    missing = [p for p in TOOLS[simulator] if shutil.which(p) is None]
    if not missing:
        return
    packages = " ".join(sorted({PACKAGE[p] for p in missing}))
    what = "%s is not installed (no %s)" % (simulator, ", ".join(missing))
    if in_ci():
        fail("%s; CI runs every simulator: install Debian's %s" % (what, packages))
    print("SKIPPED: %s; install Debian's %s to run this test" % (what, packages))
    sys.exit(SKIPPED)


def run(command, cwd, what):
    result = subprocess.run(command, cwd=cwd, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, text=True)
    if result.returncode != 0:
        fail("%s failed (exit %d): %s\n%s" % (what, result.returncode,
                                               " ".join(command), result.stdout))
    return result.stdout


def simulate(simulator, source, top, design, work, dump_format="vcd"):
    """Runs the design in `work`; returns the simulator's output and the dump's
    path. An FST dump goes where the bench's $dumpfile names (a .vcd name)."""
    vcd = os.path.join(work, design + ".vcd")
    fst = dump_format == "fst"
    if simulator == "icarus":
        language = ["-g2012"] if source.endswith(".sv") else []
        run(["iverilog"] + language + ["-o", top + ".vvp", source], work, "iverilog")
        output = run(["vvp", "-n", top + ".vvp"] + (["-fst"] if fst else []), work, "vvp")
    elif simulator == "verilator":
        run(["verilator", "--binary", "--trace-fst" if fst else "--trace", "--trace-structs", "-j", "4", "-Wno-fatal", "-Wno-lint",
             "-Wno-style", "-MAKEFLAGS", "OPT_FAST=-O0 OPT_GLOBAL=-O0", "--Mdir", "obj",
             "--top-module", top, "-o", top, source], work, "verilator")
        output = run([os.path.join(work, "obj", top)], work, "the Verilator model")
    elif simulator == "yosys":
        options, output = yosys_run(os.path.splitext(source)[0] + ".yosys")
        # Every wire kept, so registers nothing reads are dumped too.
        script = ("read_verilog -defer %s; hierarchy -top %s; setattr -set keep 1 w:*; "
                  "prep -top %s; sim %s -vcd %s" % (source, top, top, options, vcd))
        run(["yosys", "-q", "-p", script], work, "yosys")
    else:
        run(["ghdl", "-a", "--std=08", source], work, "ghdl -a")
        run(["ghdl", "-e", "--std=08", top], work, "ghdl -e")
        output = run(["ghdl", "-r", "--std=08", top, ("--fst=" if fst else "--vcd=") + vcd], work, "ghdl -r")
    if not os.path.isfile(vcd):
        fail("the simulation wrote no %s" % vcd)
    return output, vcd


def yosys_run(path):
    """Reads DESIGN.yosys: the options of "sim", and the CHECK lines."""
    options, checks = None, []
    with open(path) as run_file:
        for line in run_file:
            line = line.split("#", 1)[0].strip()
            if line.startswith("sim "):
                options = line[len("sim "):]
            elif line:
                checks.append(line)
    if options is None:
        fail("%s has no line \"sim OPTIONS\"" % path)
    return options, "\n".join(checks)


def inspect(inspect_path, vcd, *args):
    result = subprocess.run([inspect_path, vcd] + list(args), stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True)
    return result.returncode, result.stdout, result.stderr


def load_summary(inspect_path, vcd):
    code, out, err = inspect(inspect_path, vcd)
    if code != 0:
        fail("quorlin-inspect could not load %s (exit %d):\n%s" % (vcd, code, err))
    return dict(line.split(": ", 1) for line in out.splitlines())


def expected_value(radix, printed):
    if radix == "b":
        return printed.translate(FOUR_STATE)
    if radix == "h" and re.search("[xXzZ]", printed):
        # Verilog's %h writes x/z digits by other rules than the viewer's.
        fail("the test bench prints the unknown value %s in hex; print it in binary"
             % printed)
    return printed


def parse_checks(output, root, timescale):
    checks = []
    for line in output.splitlines():
        match = CHECK_LINE.search(line)
        if not match:
            continue
        unit = match.group("unit")
        if unit and timescale != "1" + unit:
            fail("the test bench prints times in %s but the VCD's timescale is %s"
                 % (unit, timescale))
        name = root + "." + match.group("name") if root else match.group("name")
        checks.append((int(match.group("time")), match.group("radix"), name,
                       expected_value(match.group("radix"), match.group("value"))))
    return checks


def compare_values(inspect_path, vcd, checks, origin):
    """Asks quorlin-inspect once per time and radix; returns the mismatches."""
    groups = collections.defaultdict(list)
    for time, radix, name, value in checks:
        groups[(time, radix)].append((name, value))
    problems = []
    for (time, radix), expected in sorted(groups.items()):
        names = sorted({name for name, _ in expected})
        code, out, err = inspect(inspect_path, vcd, "--at", str(time), "--radix",
                                 RADIX[radix], *names)
        if code != 0:
            problems.append("--at %d: exit %d: %s" % (time, code, err.strip()))
            continue
        shown = dict((line.split(" ", 1) + [""])[:2] for line in out.splitlines())
        for name, value in expected:
            if shown.get(name) != value:
                problems.append("%s at %d in %s: %s %s, quorlin-inspect shows %s"
                                % (name, time, RADIX[radix], origin, value or "nothing",
                                   shown.get(name)))
    return problems


def read_dump(vcd):
    """Reads the VCD by the plain rules of IEEE 1364, apart from Quorlin's
    reader: returns {net path: (width, [(time, digits)])} for every net whose
    path is unique, and the dump's time stamps. A real or a string has width
    None and its text for digits (a real's number written as %.15g)."""
    with open(vcd) as f:
        tokens = iter(f.read().split())
    codes = collections.defaultdict(set)
    widths = {}
    text_codes = set()
    changes = collections.defaultdict(list)
    scopes, stamps, time = [], [], 0
    header = True
    for token in tokens:
        if header:
            if token == "$scope":
                next(tokens)
                scopes.append(next(tokens))
            elif token == "$upscope":
                scopes.pop()
            elif token == "$var":
                fields = list(iter(tokens.__next__, "$end"))
                size, code, name = fields[1], fields[2], "".join(fields[3:])
                codes[".".join(scopes + [name])].add(code)
                widths.setdefault(code, int(size))
                if fields[0] in REAL_TYPES:
                    text_codes.add(code)
                continue
            elif token == "$enddefinitions":
                header = False
            if token.startswith("$") and token != "$end":
                for _ in iter(tokens.__next__, "$end"):
                    pass
        elif token.startswith("#"):
            time = int(token[1:])
            stamps.append(time)
        elif token == "$comment":
            for _ in iter(tokens.__next__, "$end"):
                pass
        elif token[0] in "bB":
            changes[next(tokens)].append((time, token[1:]))
        elif token[0] in "rR":
            changes[next(tokens)].append((time, "%.15g" % float(token[1:])))
        elif token[0] in "sS":
            code = next(tokens)
            text_codes.add(code)
            changes[code].append((time, token[1:].encode().decode("unicode_escape")))
        elif not token.startswith("$"):
            changes[token[1:]].append((time, token[0]))
    nets = {}
    for path, path_codes in codes.items():
        if len(path_codes) == 1:
            code = next(iter(path_codes))
            # A real's text is its value; it has no bits to extend or cut.
            nets[path] = (None if code in text_codes else widths[code], changes[code])
    return nets, stamps


def binary_label(digits, width):
    """The binary text of a change: four states, left-extended to the width
    with x, z or 0 as its leftmost digit says, and cut to the width."""
    digits = digits.translate(FOUR_STATE).lower()
    if len(digits) < width:
        fill = digits[0] if digits[:1] in ("x", "z") else "0"
        digits = fill * (width - len(digits)) + digits
    return digits[len(digits) - width:]


def dump_checks(vcd):
    """Every net at a spread of times, first and last included, the value
    being the last change at or before the time (the first one before it)."""
    nets, stamps = read_dump(vcd)
    stamps = sorted(set(stamps))
    picked = sorted({stamps[i * (len(stamps) - 1) // 11] for i in range(12)} |
                    {stamps[-1] + 1, stamps[len(stamps) // 2] - 1}) if stamps else []
    checks = []
    for path, (width, history) in nets.items():
        times = [at for at, _ in history]
        for time in picked:
            governing = max(bisect.bisect_right(times, time) - 1, 0)
            value = history[governing][1] if history and width is None else \
                binary_label(history[governing][1], width) if history else ""
            checks.append((time, "b", path, value))
    return checks


def parse_tree(text):
    """Turns --tree output into a multiset of (path, kind, width)."""
    nodes = collections.Counter()
    stack = []
    for line in text.splitlines():
        depth = (len(line) - len(line.lstrip(" "))) // 2
        fields = line.split()
        name, kind = fields[0], fields[1]
        width = int(fields[2]) if kind == "variable" else None
        del stack[depth:]
        stack.append(name)
        nodes[(".".join(stack), kind, width)] += 1
    return nodes


def expand_numbers(path):
    """tap[{0..2}] stands for tap[0], tap[1] and tap[2]."""
    match = re.search(r"\{(\d+)\.\.(\d+)\}", path)
    if not match:
        return [path]
    first, last = int(match.group(1)), int(match.group(2))
    return [expanded for number in range(first, last + 1)
            for expanded in expand_numbers(path[:match.start()] + str(number) +
                                           path[match.end():])]


def expected_tree(path, simulator, dump_format="vcd"):
    """Reads DESIGN.tree: lines "SIMULATORS PATH KIND [WIDTH]", SIMULATORS being
    "*" (every simulator that runs the test bench) or a comma-separated list,
    {A..B} in PATH every number from A to B. A simulator written
    SIMULATOR:FORMAT applies to its dumps of that format only (FST keeps no
    declared size for a real: it is 64 bits)."""
    nodes = collections.Counter()
    root = ROOT_SCOPE.get(simulator)
    if root:
        nodes[(root, "module", None)] += 1
    with open(path) as tree:
        for line in tree:
            fields = line.split("#", 1)[0].split()
            if not fields:
                continue
            simulators, node, kind = fields[0], fields[1], fields[2]
            if simulators == "*" and simulator in BENCHLESS:
                continue
            if simulators != "*" and not ({simulator, simulator + ":" + dump_format} &
                                          set(simulators.split(","))):
                continue
            width = int(fields[3]) if kind == "variable" else None
            for expanded in expand_numbers(node):
                nodes[(root + "." + expanded if root else expanded, kind, width)] += 1
    return nodes


def check_truncated(inspect_path, vcd, work):
    """A dump cut anywhere (a simulation killed, a disk full) loads or fails
    with the reader's message, never crashes or hangs."""
    with open(vcd, "rb") as f:
        data = f.read()
    problems = []
    cut_path = os.path.join(work, "cut.vcd")
    for cut in sorted({len(data) * i // 9 + i for i in range(1, 9)}):
        with open(cut_path, "wb") as f:
            f.write(data[:cut])
        try:
            result = subprocess.run([inspect_path, cut_path, "--tree"], stdout=subprocess.DEVNULL,
                                    stderr=subprocess.PIPE, text=True, timeout=30)
        except subprocess.TimeoutExpired:
            problems.append("the dump cut after %d bytes hangs the reader" % cut)
            continue
        failed_cleanly = result.returncode == 1 and "Can't parse" in result.stderr
        if result.returncode != 0 and not failed_cleanly:
            problems.append("the dump cut after %d bytes: exit %d %s"
                            % (cut, result.returncode, result.stderr.strip()))
    return problems


def require_fst_tools():
    """vcd2fst and fst2vcd come with Debian's gtkwave package."""
    missing = [p for p in ("vcd2fst", "fst2vcd") if shutil.which(p) is None]
    if not missing:
        return
    what = "no %s" % ", ".join(missing)
    if in_ci():
        fail("%s; CI converts every dump: install Debian's gtkwave" % what)
    print("SKIPPED: %s; install Debian's gtkwave to run this test" % what)
    sys.exit(SKIPPED)


def lower_case_scalars(vcd, out):
    """vcd2fst drops scalar changes whose digit is an upper-case letter
    (GHDL's "U!"); Quorlin reads either case alike."""
    with open(vcd) as src, open(out, "w") as dst:
        for line in src:
            if re.match(r"[UXZHLW]\S+$", line.strip()):
                line = line[0].lower() + line[1:]
            dst.write(line)


def check_converted(inspect_path, vcd, from_dump, work):
    """The VCD converted by vcd2fst reads back to the VCD's hierarchy and the
    same value of every net at the sample times. FST gives a real 64 bits
    and a string none, whatever the VCD declared, so their widths are not
    compared."""
    lowered = os.path.join(work, "lowered.vcd")
    fst = os.path.join(work, "converted.fst")
    lower_case_scalars(vcd, lowered)
    run(["vcd2fst", "-v", lowered, "-f", fst], work, "vcd2fst")
    problems = compare_values(inspect_path, fst, from_dump, "the VCD converted to FST holds")
    texts = {path for path, (width, _) in read_dump(vcd)[0].items() if width is None}
    trees = []
    for path in (vcd, fst):
        code, tree, err = inspect(inspect_path, path, "--tree")
        if code != 0:
            return problems + ["--tree of %s failed (exit %d): %s" % (path, code, err)]
        nodes = collections.Counter()
        for (node, kind, width), count in parse_tree(tree).items():
            nodes[(node, kind, None if node in texts else width)] += count
        trees.append(nodes)
    return problems + ["converted FST: " + p for p in compare_trees(trees[1], trees[0])]


def describe(node):
    path, kind, width = node
    return "%s %s%s" % (path, kind, "" if width is None else " %d" % width)


def compare_trees(shown, expected):
    problems = []
    for node in sorted((expected - shown).elements(), key=describe):
        problems.append("missing from --tree: " + describe(node))
    for node in sorted((shown - expected).elements(), key=describe):
        problems.append("not in the design: " + describe(node))
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--simulator", required=True, choices=sorted(TOOLS))
    parser.add_argument("--source", required=True, help="the design and its test bench")
    parser.add_argument("--top", required=True, help="the test bench's top unit")
    parser.add_argument("--tree", required=True, help="the design's expected hierarchy")
    parser.add_argument("--inspect", required=True, help="the quorlin-inspect program")
    parser.add_argument("--work", required=True, help="directory for the simulation")
    parser.add_argument("--format", default="vcd", choices=("vcd", "fst"),
                        help="the dump format the simulator writes")
    args = parser.parse_args()

    require_simulator(args.simulator)
    require_fst_tools()
    design = os.path.splitext(os.path.basename(args.source))[0]
    source = os.path.abspath(args.source)
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)

    output, vcd = simulate(args.simulator, source, args.top, design, args.work, args.format)
    # The values of the dump's text: an FST dump is turned into text by the
    # reference reader's fst2vcd.
    text = vcd
    if args.format == "fst":
        text = os.path.join(args.work, design + ".text.vcd")
        with open(text, "w") as out:
            subprocess.run(["fst2vcd", "-f", vcd], stdout=out, check=True)
    summary = load_summary(args.inspect, vcd)
    checks = parse_checks(output, ROOT_SCOPE.get(args.simulator), summary["timescale"])
    if args.format == "fst" and args.simulator in FST_TOP_DROPPED:
        checks = [(time, radix, name.split(".", 1)[1], value)
                  for time, radix, name, value in checks
                  if name.split(".", 1)[1] not in FST_LOST_NETS[args.simulator]]
    if not checks:
        fail("the test bench printed no CHECK lines:\n" + output)

    origin = "the design gives" if args.simulator in BENCHLESS else "the simulator printed"
    problems = compare_values(args.inspect, vcd, checks, origin)
    from_dump = dump_checks(text)
    problems += compare_values(args.inspect, vcd, from_dump, "the dump's text holds")
    if args.format == "vcd":
        problems += check_converted(args.inspect, vcd, from_dump, args.work)
    code, tree, err = inspect(args.inspect, vcd, "--tree")
    if code != 0:
        fail("quorlin-inspect --tree failed (exit %d): %s" % (code, err))
    shown = parse_tree(tree)
    problems += compare_trees(shown, expected_tree(args.tree, args.simulator, args.format))
    problems += check_truncated(args.inspect, vcd, args.work)

    if problems:
        fail("%s with %s (%s):\n  %s" % (design, args.simulator, args.format, "\n  ".join(problems)))
    print("PASS: %s with %s (%s): %d printed values, %d values of the dump and %d "
          "hierarchy nodes match (%s transitions)"
          % (design, args.simulator, args.format, len(checks), len(from_dump), sum(shown.values()),
             summary["transitions"]))


if __name__ == "__main__":
    main()
