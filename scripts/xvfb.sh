# SPDX-License-Identifier: MIT
# Sourced by the scripts that show programs on a virtual X server:
# start_xvfb starts one, exports its DISPLAY and stops it when the script
# exits.
start_xvfb() {
  local displayfile
  displayfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$displayfile" 2>/dev/null &
  qb_xvfb=$!
  trap 'kill "$qb_xvfb" 2>/dev/null || true' EXIT
  # Xvfb writes the display's number once it accepts clients.
  for _ in $(seq 100); do
    [ -s "$displayfile" ] && break
    sleep 0.05
  done
  export DISPLAY=":$(cat "$displayfile")"
  rm -f "$displayfile"
}
