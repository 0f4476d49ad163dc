#!/usr/bin/env bash
# scripts/run as a user starts it, against a simulator on loopback:
#  - plain, the program reads the user's own settings (here a configuration
#    folder that points at this test's simulator) and writes none for itself;
#    ending the script ends the program;
#  - with --simulator, the simulator's frame trace goes to its log file, not
#    to the terminal, and ending the script ends the program and the simulator;
#  - with --simulator, when the simulator ends first and the program after it,
#    the script ends with the program's status and removes its folder.
# Usage: RunScriptTest.sh REPO DEVSIM
set -uo pipefail
repo=$1
devsim=$2
tmp=$(mktemp -d)
pids=()
failures=0
cleanup() {
  for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null; done
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Waits up to $1 seconds for the command in the remaining arguments to succeed.
wait_for() {
  local limit=$1; shift
  for _ in $(seq $((limit * 10))); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}
traced() { grep -q '^<- ' "$1" 2>/dev/null; }
gone() { ! kill -0 "$1" 2>/dev/null; }
child_program() { pgrep -P "$1" -x dspcontrol; }

unset DSP_SETTINGS_FILE
export XDG_CONFIG_HOME=$tmp/config
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

# --- plain: the user's settings, nothing written for the program ---
"$devsim" --tcp 127.0.0.1:0 --port-file "$tmp/port" >"$tmp/own-sim.log" 2>&1 &
sim=$!
pids+=("$sim")
wait_for 10 test -s "$tmp/port" || fail "the test's simulator did not start"
mkdir -p "$XDG_CONFIG_HOME/dspcontrol"
printf '[Link]\nWifiAddress=127.0.0.1\nWifiPort=%s\n' "$(cat "$tmp/port")" >"$XDG_CONFIG_HOME/dspcontrol/settings.ini"
rm -f "$repo/build/run/settings.ini"
"$repo/scripts/run" >"$tmp/plain.out" 2>&1 &
run=$!
pids+=("$run")
if wait_for 90 traced "$tmp/own-sim.log"; then
  echo "plain: the program connected to the address of the user's settings"
else
  fail "plain: the program did not use the user's settings"
fi
[ -e "$repo/build/run/settings.ini" ] && fail "plain: the script wrote settings of its own"
# The script is the program itself; a program under it is ended at the test's end.
under=$(child_program "$run")
[ -n "$under" ] && pids+=("$under")
kill -TERM "$run"
wait_for 20 gone "$run" || fail "plain: the program did not end with the script"
kill "$sim" 2>/dev/null

# --- --simulator: trace to the log, the script's end ends both ---
rm -f "$repo/build/run/devsim.log"
"$repo/scripts/run" --simulator >"$tmp/sim.out" 2>&1 &
run=$!
pids+=("$run")
if wait_for 90 traced "$repo/build/run/devsim.log"; then
  echo "--simulator: the program connected; the trace is in build/run/devsim.log"
else
  fail "--simulator: no trace in build/run/devsim.log"
fi
grep -q '^<- \|^-> ' "$tmp/sim.out" && fail "--simulator: frames were printed to the terminal"
prog=$(child_program "$run")
simpid=$(pgrep -P "$run" -x devsim)
[ -n "$prog" ] && pids+=("$prog")
[ -n "$simpid" ] && pids+=("$simpid")
[ -n "$prog" ] || fail "--simulator: no program found under the script"
kill -TERM "$run"
wait_for 20 gone "$run" || fail "--simulator: the script did not end"
[ -n "$prog" ] && { wait_for 20 gone "$prog" || fail "--simulator: the program outlived the script"; }
[ -n "$simpid" ] && { wait_for 20 gone "$simpid" || fail "--simulator: the simulator outlived the script"; }

# --- --simulator, the simulator ends first: the script still ends with the
# program's status and leaves no throwaway folder behind ---
rm -f "$repo/build/run/devsim.log"
"$repo/scripts/run" --simulator >"$tmp/sim-first.out" 2>&1 &
run=$!
pids+=("$run")
wait_for 90 traced "$repo/build/run/devsim.log" || fail "simulator ends first: the program did not connect"
prog=$(child_program "$run")
simpid=$(pgrep -P "$run" -x devsim)
[ -n "$prog" ] && pids+=("$prog")
[ -n "$simpid" ] && pids+=("$simpid")
# The script's throwaway folder holds the settings it gave the program.
settings=""
[ -n "$prog" ] && settings=$(tr '\0' '\n' <"/proc/$prog/environ" | sed -n 's/^DSP_SETTINGS_FILE=//p')
if [ -z "$prog" ] || [ -z "$simpid" ] || [ -z "$settings" ]; then
  fail "simulator ends first: no program, simulator or settings file found under the script"
else
  folder=$(dirname "$settings")
  [ -d "$folder" ] || fail "simulator ends first: the throwaway folder $folder is not there while the program runs"
  kill -KILL "$simpid"
  wait_for 20 gone "$simpid" || fail "simulator ends first: the simulator did not end"
  # SIGTERM closes the window as the close button does; the program ends with 0.
  kill -TERM "$prog"
  if wait_for 20 gone "$run"; then
    wait "$run"
    status=$?
    [ "$status" -eq 0 ] || fail "simulator ends first: the script ended with $status, not the program's 0"
    [ -e "$folder" ] && fail "simulator ends first: the throwaway folder $folder was left behind"
  else
    fail "simulator ends first: the script did not end with the program"
  fi
fi

if [ "$failures" -eq 0 ]; then
  echo "scripts/run: all checks passed"
  exit 0
fi
echo "scripts/run: $failures check(s) failed"
echo "--- plain output"; cat "$tmp/plain.out"
echo "--- --simulator output"; cat "$tmp/sim.out"
echo "--- --simulator output, the simulator ending first"; cat "$tmp/sim-first.out"
exit 1
