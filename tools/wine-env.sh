# Sourced by the test, demonstration and benchmark scripts: a Wine prefix of
# the build's own and a virtual display, with a persistent wineserver so that
# every program start costs a fraction of a second.
#   cs_env_start <state-dir>   sets WINEPREFIX, DISPLAY, WINEDEBUG and friends,
#                              and writes them to <state-dir>/env for others
#   cs_env_stop [state-dir]    ends the wineserver and the virtual display
#                              (of that state dir, or of this shell's start)
#   cs_lanes_start <dir> <n>   n environments <dir>/lane0... side by side, one
#                              prefix made and the others copied from it
#   cs_lanes_spec <first> <n>  ctest's resource file for lanes first..first+n-1
#   cs_lanes_stop <dir>        ends them
#   cs_runs_32bit              true when this machine runs 32-bit Windows
#                              programs; else CS_NO_32BIT_REASON says why

CS_WINE64=/usr/lib/wine/wine64
CS_WINESERVER=/usr/lib/wine/wineserver64
# The 32-bit loader hands 64-bit programs on to wine64; one server serves both.
CS_WINE32=${CS_WINE32:-/usr/lib/wine/wine}
[ -x "$CS_WINE64" ] || CS_WINE64=$(command -v wine64 || command -v wine)
[ -x "$CS_WINESERVER" ] || CS_WINESERVER=$(command -v wineserver64 || command -v wineserver)

cs_runs_32bit() {
  local answer
  if [ ! -x "$CS_WINE32" ]; then
    CS_NO_32BIT_REASON="no 32-bit Wine loader at $CS_WINE32 (package wine32:i386)"
    return 1
  fi
  # A kernel without 32-bit support refuses the loader itself.
  if ! answer=$("$CS_WINE32" --version 2>&1) || [[ "$answer" != wine-* ]]; then
    CS_NO_32BIT_REASON="this kernel cannot run the 32-bit Wine loader: ${answer:-no answer}"
    return 1
  fi
  return 0
}

# A virtual display whose number the server picks itself (-displayfd): it
# binds the first free one, so runs started together cannot choose the same.
cs_display_start() {
  local state=$1 number=
  rm -f "$state/display"
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$state/display" >"$state/xvfb.log" 2>&1 </dev/null &
  CS_XVFB_PID=$!
  echo "$CS_XVFB_PID" >"$state/xvfb.pid"
  for _ in $(seq 1 200); do
    # The number is complete once its line is.
    if [ "$(wc -l <"$state/display")" -ge 1 ]; then
      read -r number <"$state/display"
      break
    fi
    kill -0 "$CS_XVFB_PID" 2>/dev/null || break
    sleep 0.05
  done
  if [ -z "$number" ]; then
    echo "the virtual display did not start (Xvfb's log, $state/xvfb.log):" >&2
    cat "$state/xvfb.log" >&2
    return 1
  fi
  export DISPLAY=":$number"
}

# Makes the prefix once: wineboot, the font and window settings.
cs_prefix_make() {
  local state=$1
  [ -f "$WINEPREFIX/.cs-ready" ] && return 0
  # The prefix is made with an ordinary server, which ends by itself once
  # wineboot and regedit are done; waiting for a persistent one would never
  # end. A server left over from a half-made prefix goes first.
  "$CS_WINESERVER" -k >/dev/null 2>&1 || true
  "$CS_WINE64" wineboot -i >"$state/wineboot.log" 2>&1 </dev/null || true
  # Wine has no "Microsoft YaHei": a Chinese font from the distribution
  # stands in for it. Without a window manager, Wine waits 2 s on every
  # hidden or destroyed window unless it manages the windows itself.
  cat >"$state/prefix.reg" <<'REG'
REGEDIT4

[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]
"Microsoft YaHei"="WenQuanYi Micro Hei"

[HKEY_CURRENT_USER\Software\Wine\X11 Driver]
"Managed"="N"
"Decorated"="N"
REG
  "$CS_WINE64" regedit "$state/prefix.reg" >/dev/null 2>&1 </dev/null
  "$CS_WINESERVER" -w
  touch "$WINEPREFIX/.cs-ready"
}

cs_env_start() {
  local state=$1
  mkdir -p "$state"
  state=$(cd "$state" && pwd)
  CS_ENV_STATE=$state
  export WINEPREFIX="$state/wineprefix"
  export WINEARCH=win64
  export WINEDEBUG=${WINEDEBUG:--all}
  # A crashing program must fail its test, not wait in the debugger.
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d;${WINEDLLOVERRIDES:-}"
  export CS_WINE64 CS_WINE32 CS_WINESERVER

  rm -f "$state/xvfb.pid"
  if [ -z "${CS_USE_DISPLAY:-}" ]; then
    cs_display_start "$state" || return 1
  fi
  cs_prefix_make "$state"
  # It puts itself in the background once it listens.
  "$CS_WINESERVER" -p >/dev/null 2>&1 </dev/null
  # Wine links the user's Documents (and Desktop, Downloads...) to the Linux
  # home folder. The switch removes a settings file from Documents, and tests
  # and the demonstration create it there: each prefix keeps real folders of
  # its own, so that runs in other prefixes and the home folder are left alone.
  local link
  for link in "$WINEPREFIX"/drive_c/users/*/*; do
    if [ -L "$link" ]; then rm -f "$link" && mkdir -p "$link"; fi
  done
  # The prefix's service processes start with the first program and inherit
  # its output. Started here, detached, they cannot hold a test runner's
  # output pipe open (which would make it wait until the server ends).
  "$CS_WINE64" cmd.exe /c exit >/dev/null 2>&1 </dev/null || true
  # For whoever runs in this environment later (a test in a lane).
  {
    local name
    for name in WINEPREFIX WINEARCH WINEDEBUG WINEDLLOVERRIDES DISPLAY CS_WINE64 CS_WINE32 CS_WINESERVER; do
      printf 'export %s=%q\n' "$name" "${!name:-}"
    done
  } >"$state/env"
}

cs_env_stop() {
  local state=${1:-${CS_ENV_STATE:-}} pid=
  if [ -n "$state" ] && [ -f "$state/env" ]; then
    (. "$state/env" && "$CS_WINESERVER" -k >/dev/null 2>&1) || true
  else
    "$CS_WINESERVER" -k >/dev/null 2>&1 || true
  fi
  [ -z "$state" ] || pid=$(cat "$state/xvfb.pid" 2>/dev/null || true)
  if [ -z "$state" ] || [ "$state" = "${CS_ENV_STATE:-}" ]; then
    pid=${pid:-${CS_XVFB_PID:-}}
  fi
  if [ -n "$pid" ]; then
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  rm -f "${state:-/nonexistent}/xvfb.pid"
}

# Lanes for tests that run side by side: each a prefix, wineserver and display
# of its own. Making a prefix costs a minute of CPU on a busy machine; the
# first lane's is made and the others copy it while no server runs in it. Of
# its 1.3 GB, the system DLLs (system32, syswow64, winsxs), which nothing
# writes, are hard links; the rest (the registry, which wineserver replaces
# by renaming, and the user's folders) is copied.
cs_lanes_start() {
  local dir=$1 count=$2 lane
  mkdir -p "$dir"
  dir=$(cd "$dir" && pwd)
  (
    export WINEPREFIX="$dir/lane0/wineprefix" WINEARCH=win64 WINEDEBUG=${WINEDEBUG:--all}
    export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d;${WINEDLLOVERRIDES:-}"
    mkdir -p "$dir/lane0"
    if [ ! -f "$WINEPREFIX/.cs-ready" ]; then
      # wineboot wants a display.
      cs_display_start "$dir/lane0"
      cs_prefix_make "$dir/lane0"
      kill "$CS_XVFB_PID" 2>/dev/null || true
      wait "$CS_XVFB_PID" 2>/dev/null || true
    fi
  )
  for lane in $(seq 0 $((count - 1))); do
    if [ "$lane" -gt 0 ] && [ ! -f "$dir/lane$lane/wineprefix/.cs-ready" ]; then
      rm -rf "$dir/lane$lane/wineprefix"
      mkdir -p "$dir/lane$lane/wineprefix/drive_c/windows"
      local shared=(drive_c/windows/system32 drive_c/windows/syswow64 drive_c/windows/winsxs) part
      tar -C "$dir/lane0/wineprefix" "${shared[@]/#/--exclude=./}" -cf - . | tar -C "$dir/lane$lane/wineprefix" -xf -
      for part in "${shared[@]}"; do
        [ ! -d "$dir/lane0/wineprefix/$part" ] || cp -al "$dir/lane0/wineprefix/$part" "$dir/lane$lane/wineprefix/$part"
      done
    fi
    (cs_env_start "$dir/lane$lane") >/dev/null
  done
}

# cs_lanes_spec <first> <count>: ctest's resource file that hands out those
# lanes (tests ask for "lanes:1"; tools/run-test-program.sh enters the lane).
cs_lanes_spec() {
  local first=$1 count=$2 lane ids=()
  for lane in $(seq "$first" $((first + count - 1))); do
    ids+=("{\"id\": \"lane$lane\", \"slots\": 1}")
  done
  local IFS=,
  printf '{"version": {"major": 1, "minor": 0}, "local": [{"lanes": [%s]}]}\n' "${ids[*]}"
}

cs_lanes_stop() {
  local dir=$1 lane
  for lane in "$dir"/lane*; do
    [ -d "$lane" ] && cs_env_stop "$lane"
  done
  return 0
}
