#!/usr/bin/env bash
# Set up, build and act: ./dev.sh run | editor | test | bench
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$(pwd)
JOBS=${JOBS:-$(nproc)}

BUILD_PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev libqscintilla2-qt6-dev libcurl4-openssl-dev
    libjpeg62-turbo-dev libgtest-dev libcpp-httplib-dev libxkbcommon-dev libxcb1-dev)
# The black-box tests of the built programs drive them in a real X server, the real-desktop tests
# with a window manager and a compositor; the desktop's own validator checks the autostart entry.
TEST_PACKAGES=(xvfb xauth xdotool desktop-file-utils openbox xcompmgr x11-utils imagemagick)
BENCH_PACKAGES=(lua5.4 fpc hyperfine libvips-tools libjpeg-turbo-progs imagemagick findutils coreutils feh xvfb)

usage() {
    echo "usage: $0 run | editor | test | bench" >&2
    exit 2
}

install_missing() {
    local missing=()
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local install=(apt-get install -y -qq --no-install-recommends "${missing[@]}")
    if [ "$(id -u)" -ne 0 ] && ! command -v sudo >/dev/null; then
        # Nobody here may install: say what to run, and let the build show what is really missing.
        echo "Missing packages: ${missing[*]}" >&2
        echo "Run as root:  apt-get update && ${install[*]}" >&2
        return 0
    fi
    echo "Installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" "${install[@]}"
}

# build DIR [cmake options...]
build() {
    local dir=$1 log
    shift
    mkdir -p "$dir"
    log="$dir/configure.log"
    if ! cmake -S "$ROOT" -B "$dir" -G Ninja "$@" >"$log" 2>&1; then
        cat "$log" >&2
        echo "Configuring $dir failed (the output above is kept in $log)." >&2
        exit 1
    fi
    cmake --build "$dir" -j "$JOBS"
}

start_program() {
    local program="$ROOT/build/bin/$1"
    shift
    if [ ! -x "$program" ]; then
        echo "$(basename "$program") is not built yet: the program does not exist in this tree." >&2
        exit 1
    fi
    exec "$program" "$@"
}

# run_suite DIR LABEL: ctest over a build folder; fails on a failed test or on any sanitizer report.
run_suite() {
    local dir=$1 label=$2 log
    log="$dir/ctest-output.log"
    echo "== $label tests"
    local rc=0
    (cd "$dir" && QT_QPA_PLATFORM=offscreen ctest -j "$JOBS" --output-on-failure --output-log "$log") || rc=$?
    if grep -q -E 'ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:' "$log" 2>/dev/null; then
        echo "Sanitizer report in the $label run:" >&2
        grep -n -E 'ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:' "$log" | head -20 >&2
        rc=1
    fi
    return $rc
}

[ $# -ge 1 ] || usage
verb=$1
shift
case "$verb" in
run | editor)
    install_missing "${BUILD_PACKAGES[@]}"
    build "$ROOT/build"
    if [ "$verb" = run ]; then start_program glimmora "$@"; else start_program oseditor "$@"; fi
    ;;
test)
    install_missing "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
    build "$ROOT/build" -DBUILD_TESTING=ON
    run_suite "$ROOT/build" normal
    build "$ROOT/build-asan" -DBUILD_TESTING=ON -DGLIMMORA_SANITIZE=ON
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
    export LSAN_OPTIONS="suppressions=$ROOT/tests/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    run_suite "$ROOT/build-asan" sanitizer
    ;;
bench)
    install_missing "${BUILD_PACKAGES[@]}" "${BENCH_PACKAGES[@]}"
    build "$ROOT/build" -DCMAKE_BUILD_TYPE=Release
    shopt -s nullglob
    benches=("$ROOT"/bench/*.sh)
    if [ ${#benches[@]} -eq 0 ]; then
        echo "No benchmarks in this tree yet."
        exit 0
    fi
    for b in "${benches[@]}"; do
        BIN="$ROOT/build/bin" BENCH_BIN="$ROOT/build/bench" bash "$b"
    done
    ;;
*) usage ;;
esac
