#!/usr/bin/env python3
"""quorlin-inspect as a program: its output, messages and exit status.

Usage: command_line_test.py QUORLIN_INSPECT WORK_DIRECTORY
"""

import os
import re
import subprocess
import sys

DUMP = """$timescale 1 ns $end
$scope module top $end
$var wire 8 ! count [7:0] $end
$var reg 8 " mem[0] [7:0] $end
$var reg 8 # mem[1] [7:0] $end
$upscope $end
$enddefinitions $end
#0
$dumpvars
b11110000 !
bx "
bz #
$end
#20
b1 !
"""

# Names as real tools write them: unnamed scopes (`$scope module $end`), a net
# whose name holds a ".", and a top-level net beside an unnamed top scope.
NAMES = """$timescale 1 ns $end
$var wire 1 ! x $end
$scope module $end
$var wire 1 " x $end
$scope module $end
$var wire 1 # z $end
$upscope $end
$upscope $end
$scope module top $end
$scope module $end
$var wire 1 $ x $end
$upscope $end
$var wire 1 % a.b $end
$upscope $end
$enddefinitions $end
#0
0!
1"
0#
1$
1%
"""

BROKEN = """$scope module top $end
$var wire 1 ! a $end
$upscope $end
$enddefinitions $end
#0
1!
#5
1?
"""

# (arguments, exit status, expected standard output or None, text that the
# standard error must contain or None for empty)
CASES = [
    (["dump.vcd"], 0,
     "nodes: 4\nrecords: 3\ntransitions: 4\nlast time: 20\ntimescale: 1ns\n", None),
    # The statistics of an FST file count every change in it, as for the VCD
    # it was converted from, although the viewer reads its changes on demand.
    (["dump.fst"], 0,
     "nodes: 4\nrecords: 3\ntransitions: 4\nlast time: 20\ntimescale: 1ns\n", None),
    (["names.fst"], 0,
     "nodes: 9\nrecords: 5\ntransitions: 5\nlast time: 0\ntimescale: 1ns\n", None),
    (["dump.vcd", "--tree"], 0,
     "top module\n  count[7:0] variable 8\n  mem[0][7:0] variable 8\n"
     "  mem[1][7:0] variable 8\n", None),
    (["dump.vcd", "--at", "19", "top.count", "top.mem[0]", "top.mem[1][7:0]"], 0,
     "top.count f0\ntop.mem[0] XX\ntop.mem[1][7:0] ZZ\n", None),
    (["dump.vcd", "--at", "20", "--radix", "signed", "top.count"], 0, "top.count 1\n", None),
    (["dump.vcd", "--at", "0", "--radix", "binary", "top.mem[0]"], 0,
     "top.mem[0] xxxxxxxx\n", None),
    (["dump.vcd", "--at", "0", "top.count", "top.mem"], 2, "",
     "quorlin-inspect: ambiguous net top.mem: 'mem' in scope top could be "
     "mem[0][7:0], mem[1][7:0]"),
    (["dump.vcd", "--at", "0", "top.cnt"], 2, "",
     "quorlin-inspect: unknown net top.cnt: no net 'cnt' in scope top"),
    (["dump.vcd", "--at", "0", "bottom.count"], 2, "",
     "quorlin-inspect: unknown net bottom.count: no scope 'bottom' in the top level"),
    (["dump.vcd", "--at", "soon", "top.count"], 2, "", "is not a time"),
    (["names.vcd", "--tree"], 0,
     "x variable 1\n(no name) module\n  x variable 1\n  (no name) module\n"
     "    z variable 1\ntop module\n  (no name) module\n    x variable 1\n"
     "  a.b variable 1\n", None),
    (["names.vcd", "--at", "0", ".x", "..x", "...z", "top..x", "top.a.b"], 0,
     ".x 0\n..x 1\n...z 0\ntop..x 1\ntop.a.b 1\n", None),
    (["missing.vcd"], 1, "", "Can't parse missing.vcd correctly\n"
     "Can't open missing.vcd for read\n"),
    (["broken.vcd", "--tree"], 1, "", "Can't parse broken.vcd correctly\n"
     "Can't load transition on line 8\n"),
    (["--help"], 0, None, None),
]


def main():
    inspect, work = sys.argv[1], sys.argv[2]
    os.makedirs(work, exist_ok=True)
    for name, text in (("dump.vcd", DUMP), ("names.vcd", NAMES), ("broken.vcd", BROKEN)):
        with open(os.path.join(work, name), "w") as f:
            f.write(text)
    # Debian's vcd2fst (package gtkwave) writes the FST files.
    for name in ("dump", "names"):
        subprocess.run(["vcd2fst", "-v", name + ".vcd", "-f", name + ".fst"], cwd=work,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)

    failures = 0
    for args, status, out, err in CASES:
        result = subprocess.run([inspect] + args, cwd=work, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, text=True)
        problems = []
        if result.returncode != status:
            problems.append("exit %d, expected %d" % (result.returncode, status))
        # The summary's bytes and seconds vary; compare the lines before them.
        shown = result.stdout
        if len(args) == 1 and status == 0 and args[0].endswith((".vcd", ".fst")):
            lines = shown.splitlines()
            shown = "".join(l + "\n" for l in lines[:-2])
            if not (re.fullmatch(r"bytes: \d+", lines[-2]) and
                    re.fullmatch(r"seconds: \d+\.\d{6}", lines[-1])):
                problems.append("summary ends %r" % lines[-2:])
        if out is not None and shown != out:
            problems.append("stdout %r, expected %r" % (result.stdout, out))
        if out is None and not result.stdout.startswith("Usage: quorlin-inspect"):
            problems.append("stdout %r, expected the usage text" % result.stdout)
        if err is None and result.stderr:
            problems.append("unexpected stderr %r" % result.stderr)
        if err is not None and err not in result.stderr:
            problems.append("stderr %r lacks %r" % (result.stderr, err))
        if problems:
            failures += 1
            print("FAIL: quorlin-inspect %s: %s" % (" ".join(args), "; ".join(problems)))
    if failures:
        sys.exit(1)
    print("PASS: %d command lines" % len(CASES))


if __name__ == "__main__":
    main()
