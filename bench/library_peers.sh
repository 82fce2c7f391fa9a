#!/bin/sh
# bench/library_peers.sh: the loops of library_bench in the peers the
# evaluator is compared with, each as its own process; a missing peer is
# said so and left out.
here=$(cd "$(dirname "$0")" && pwd)
run() {
    name=$1
    shift
    echo "-- $name"
    if command -v "$1" >/dev/null 2>&1; then "$@"; else echo "   ($1 is not installed)"; fi
}
run "Guile's evaluator" guile --no-auto-compile "$here/peers/library.scm"
run "Emacs's interpreter" emacs --batch -Q -l "$here/peers/library.el"
run "Lua 5.4" lua5.4 "$here/peers/library.lua"
