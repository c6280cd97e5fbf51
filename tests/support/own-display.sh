#!/usr/bin/env bash
# CTest launcher: runs one test process on an X display of its own, a private Xvfb started for it, so
# no test's keyboard focus, pointer, window stacking or screen contents depend on a test running
# beside it. The server goes away however the test ends: pass, failure, crash, or ctest's kill at a
# timeout (the server is told to stop when this script dies).
#   tests/support/own-display.sh <test command> [arguments...]
# TONEDIAL_TEST_SCREEN sets the screen (default 3840x2160x24: the editors' size rule needs a tall
# screen, and a bare Xvfb would be 8-bit).
set -uo pipefail

if [ $# -eq 0 ]; then
    echo "usage: $0 <test command> [arguments...]" >&2
    exit 2
fi

# Listing a suite's tests at build time opens no window.
for argument in "$@"; do
    if [ "$argument" = --gtest_list_tests ]; then
        exec "$@"
    fi
done

screen=${TONEDIAL_TEST_SCREEN:-3840x2160x24}
temp=${TMPDIR:-/tmp}

# A launcher killed outright (ctest's kill at a timeout) leaves its folder: the next one clears it.
for old in "$temp"/tonedial-display-*-*; do
    [ -d "$old" ] || continue
    owner=${old##*/tonedial-display-}
    owner=${owner%%-*}
    kill -0 "$owner" 2> /dev/null || rm -rf "$old" 2> /dev/null
done

work=$(mktemp -d "$temp/tonedial-display-$$-XXXXXX") || exit 1
server=
test_pid=

finish()
{
    if [ -n "$server" ]; then
        kill "$server" 2> /dev/null
        wait "$server" 2> /dev/null
    fi
    rm -rf "$work"
}
trap finish EXIT

forward()
{
    [ -n "$test_pid" ] && kill "-$1" "$test_pid" 2> /dev/null
}
# A background command ignores SIGINT, so every stop request reaches the test as SIGTERM.
trap 'forward TERM' TERM INT HUP

# Only holders of this cookie may connect, as with xvfb-run. The server reads every cookie in its
# file whatever display it names; clients look theirs up by display number, added once it is known.
export XAUTHORITY="$work/Xauthority"
cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
if ! xauth -q -f "$XAUTHORITY" add :0 MIT-MAGIC-COOKIE-1 "$cookie" 2> "$work/xauth.log"; then
    echo "own-display: xauth failed: $(cat "$work/xauth.log")" >&2
    exit 1
fi

# The server picks a free display number and writes it to the pipe once it accepts connections.
# Nothing here draws with OpenGL: leaving GLX out halves the server's start-up, paid by every test.
# -noreset: by default the server resets whenever its last client leaves, and a program connecting
# during the reset (a test's second program, a helper's short look) is refused now and then.
mkfifo "$work/ready"
setpriv --pdeathsig TERM \
    Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset -extension GLX -auth "$XAUTHORITY" \
    3> "$work/ready" > "$work/Xvfb.log" 2>&1 < /dev/null &
server=$!

number=
if ! read -r -t 60 number < "$work/ready" || [ -z "$number" ]; then
    echo "own-display: Xvfb did not start:" >&2
    cat "$work/Xvfb.log" >&2
    exit 1
fi

xauth -q -f "$XAUTHORITY" add ":$number" MIT-MAGIC-COOKIE-1 "$cookie"
export DISPLAY=":$number"

"$@" &
test_pid=$!
# wait returns early when a forwarded signal arrives; keep waiting for the test's own status.
while true; do
    wait "$test_pid"
    status=$?
    if ! kill -0 "$test_pid" 2> /dev/null; then
        break
    fi
done

# A test killed by a signal is reported as such: the launcher dies of the same signal.
if [ "$status" -gt 128 ]; then
    signal=$((status - 128))
    finish
    trap - EXIT "$signal"
    kill "-$signal" $$
fi
exit "$status"
