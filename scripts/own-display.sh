#!/usr/bin/env bash
# Runs a command on an X server of its own (Xvfb, Mesa's software renderer),
# so that windowed tests running side by side never take each other's focus:
# a window without the focus reads no keys and no mouse. The server picks a
# free display number itself (-displayfd), which is safe with many starts at
# once.
set -u
fdfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fdfile" 2>/dev/null &
server=$!
for _ in $(seq 1 200); do
  [ -s "$fdfile" ] && break
  kill -0 "$server" 2>/dev/null || break
  sleep 0.02
done
if [ ! -s "$fdfile" ]; then
  echo "own-display: Xvfb did not start" >&2
  rm -f "$fdfile"
  exit 1
fi
export DISPLAY=":$(head -n1 "$fdfile")"
rm -f "$fdfile"
"$@"
status=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
exit $status
