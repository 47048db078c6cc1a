#!/usr/bin/env bash
# scripts/leftovers, in a tree of its own with a program in its build
# folder: it ends the copies the suite started (marked in their
# environment, or started with a clean one by a marked parent) and leaves
# alone the copy the user started, in any run and without a mark.
set -euo pipefail
src=$1
tree=$(mktemp -d)
pids=()
cleanup() {
  [ ${#pids[@]} -eq 0 ] || kill -KILL "${pids[@]}" 2>/dev/null
  rm -rf "$tree"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
alive() { kill -0 "$1" 2>/dev/null && [ "$(awk '{ print $3 }' "/proc/$1/stat" 2>/dev/null)" != Z ]; }
# Whether process $1 ends within five seconds.
ends() {
  for _ in $(seq 50); do alive "$1" || return 0; sleep 0.1; done
  return 1
}

mkdir -p "$tree/scripts" "$tree/build"
cp "$src/scripts/leftovers" "$tree/scripts/"
cp "$(command -v sleep)" "$tree/build/prog"
mark=leftovers-test.$$

# The user's, with no mark (this script's own environment holds at most
# the mark of the run that started it, another one).
env -u AI_SUITE_RUN "$tree/build/prog" 300 &
user=$!
# Its mark comes before a long variable, more than a pipe holds.
AI_SUITE_RUN=$mark LONG=$(printf '%0100000d' 0) "$tree/build/prog" 300 &
suite=$!
# Its program has an empty environment; the shell that started it the mark.
AI_SUITE_RUN=$mark sh -c 'env -i "$1" 300 & wait' sh "$tree/build/prog" &
shell=$!
pids=("$user" "$suite" "$shell")
sleep 0.3

status=0
AI_SUITE_RUN=$mark "$tree/scripts/leftovers" 2>"$tree/err" || status=$?
[ "$status" -eq 1 ] || fail "status $status, not 1, with the suite's programs running"
ends "$suite" || fail "the suite's program still runs"
ends "$shell" || fail "the program started with a clean environment still runs"
alive "$user" || fail "the user's program was ended"
grep -q "^ *$suite " "$tree/err" || fail "the report does not name $suite: $(cat "$tree/err")"
! grep -q "^ *$user " "$tree/err" || fail "the report names the user's program"

# Nothing of this run's left: silent, status 0, the user's program still running.
AI_SUITE_RUN=$mark "$tree/scripts/leftovers" 2>"$tree/err" || fail "status $? with none of the suite's left"
[ ! -s "$tree/err" ] || fail "not silent: $(cat "$tree/err")"
AI_SUITE_RUN=other-run "$tree/scripts/leftovers" 2>/dev/null || fail "another run's mark ended something"
status=0
env -u AI_SUITE_RUN "$tree/scripts/leftovers" 2>/dev/null || status=$?
[ "$status" -eq 2 ] || fail "without a mark: status $status, not 2"
alive "$user" || fail "the user's program was ended"
