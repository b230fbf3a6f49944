#!/bin/sh
# Runs the window benchmark on a virtual display of 1920 x 1080 with a window manager
# (openbox), as a desktop shows the plug-in's window:
#   sh bench/window-bench.sh [build folder] [benchmark arguments]
# The build folder defaults to build/release. BENCH_WRAPPER, when set, runs the benchmark
# under another command (a profiler: BENCH_WRAPPER="perf record -g").
set -eu
build=${1:-build/release}
[ $# -gt 0 ] && shift
bench="$(cd "$build" && pwd)/bench/virelune_window_bench"
ready=$(mktemp -u)

xvfb-run -a -s "-screen 0 1920x1080x24" sh -c '
    ready=$1; bench=$2; shift 2
    openbox --startup "touch $ready" >/dev/null 2>&1 &
    wm=$!
    while [ ! -e "$ready" ]; do sleep 0.1; done
    status=0
    ${BENCH_WRAPPER:-} "$bench" "$@" || status=$?
    kill $wm
    rm -f "$ready"
    exit $status' sh "$ready" "$bench" "$@"
