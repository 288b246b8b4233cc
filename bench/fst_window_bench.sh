#!/usr/bin/env bash
# Time to the first painted window, and memory held, for the same dump as a
# VCD and as an FST, with 50 nets named by a .do file:
#   bench/fst_window_bench.sh [SIZE_MB [BUILD [FOLDER]]]
# generates SIZE_MB (default 1024) of the load benchmark's VCD into FOLDER
# (default $TMPDIR or /tmp; kept for the next run), converts it with vcd2fst
# (Debian's gtkwave), writes a .do file of 50 nets spread over the
# hierarchy, and runs `quorlin FILE --config 50.do --screenshot` three times
# for each file under the offscreen platform. Prints the median wall time
# and the median peak resident memory of the viewer for each, and their
# ratios.
set -euo pipefail
size=${1:-1024}
build=${2:-build}
folder=${3:-${TMPDIR:-/tmp}}
vcd=$folder/quorlin_window_bench_$size.vcd
fst=$folder/quorlin_window_bench_$size.fst
do_file=$folder/quorlin_window_bench_$size.do
export QT_QPA_PLATFORM=offscreen

if [ ! -s "$vcd" ]; then
  echo "generating $vcd"
  "$build/bench/load_bench" "$size" "$vcd" 1 | head -1
fi
if [ ! -s "$fst" ]; then
  echo "converting to $fst"
  start=$(date +%s.%N)
  vcd2fst -v "$vcd" -f "$fst" >/dev/null
  echo "vcd2fst: $(echo "$(date +%s.%N) - $start" | bc) s"
fi
echo "VCD $(stat -L -c %s "$vcd") bytes, FST $(stat -L -c %s "$fst") bytes"

# Every 19th net of the hierarchy, 50 of them.
"$build/tools/quorlin-inspect" "$fst" --tree | python3 -c '
import sys
stack, nets = [], []
for line in sys.stdin:
    depth = (len(line) - len(line.lstrip(" "))) // 2
    name, kind = line.split()[:2]
    del stack[depth:]
    stack.append(name)
    if kind == "variable":
        nets.append(".".join(stack))
print("Quorlin Config File")
for net in nets[::19][:50]:
    print("<Net> " + net)
' > "$do_file"
echo "$(grep -c '^<Net>' "$do_file") nets in $do_file"

# Prints "SECONDS KILOBYTES" of one run: wall time, and the viewer's own
# peak resident memory sampled every 5 ms (the FST value pass runs in a child
# process, which is not counted: its memory is returned when it ends).
run_once() {
  python3 - "$build/src/ui/quorlin" "$1" "$do_file" "$folder/quorlin_window_bench.png" <<'PY'
import subprocess, sys, time
start = time.monotonic()
viewer = subprocess.Popen([sys.argv[1], sys.argv[2], "--config", sys.argv[3],
                           "--screenshot", sys.argv[4]],
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
peak = 0
while viewer.poll() is None:
    try:
        with open("/proc/%d/status" % viewer.pid) as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    peak = max(peak, int(line.split()[1]))
    except OSError:
        pass
    time.sleep(0.005)
if viewer.returncode != 0:
    sys.exit("quorlin failed on %s (exit %d)" % (sys.argv[2], viewer.returncode))
print("%.2f %d" % (time.monotonic() - start, peak))
PY
}
median() { sort -n | sed -n 2p; }

declare -A seconds kilobytes
for file in "$vcd" "$fst"; do
  runs=$(for i in 1 2 3; do run_once "$file"; done)
  seconds[$file]=$(echo "$runs" | awk '{print $1}' | median)
  kilobytes[$file]=$(echo "$runs" | awk '{print $2}' | median)
  echo "${file##*.}: first window with 50 nets in ${seconds[$file]} s, peak memory $((kilobytes[$file] / 1024)) MB (runs: $(echo $runs | tr '\n' ' '))"
done
echo "FST/VCD: time $(echo "scale=3; ${seconds[$fst]} / ${seconds[$vcd]}" | bc), memory $(echo "scale=3; ${kilobytes[$fst]} / ${kilobytes[$vcd]}" | bc)"
