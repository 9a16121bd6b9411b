# Sourced by every script that runs Wine (the test runner, the prefix boot,
# the bench, the demo and the screenshots): Wine's environment, set once
# here, and the start and end of the server of the script's prefix.
#   wine_prefix <folder> <win64|win32>  makes <folder> the prefix to use
#   start_wine [probe log]  the server and its background services, stdio
#               away from ours; given desktopready.exe and a log file, also
#               the desktop process, waited for (status 1 when it does not
#               come up; Wine's messages in the log)
#   stop_wine   ends the program the script started ($app_pid) and the server
export WINEDEBUG=${WINEDEBUG:--all}
# No .NET or Gecko installers, no menu entries written onto the host.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
app_pid=
wine_prefix() {
  export WINEPREFIX=$1 WINEARCH=$2
}
start_wine() {
  wineserver -p </dev/null >/dev/null 2>&1
  wine cmd /c exit 0 </dev/null >/dev/null 2>&1
  [ -z "${1:-}" ] || wait_desktop "$1" "${2:?start_wine: no log file for the desktop process}"
}
# Before the first window. Wine starts the desktop process with a prefix's
# first window and waits 10 s for it; on a loaded machine it may take longer,
# and every window made until it is up fails at once ("nodrv_CreateWindow
# ... The explorer process failed to start."). So the probe is tried until
# it makes its window, for up to 120 s; a failure for any other reason ends
# the waiting at once. The desktop process writes to the log while it runs.
wait_desktop() {
  local probe=$1 log=$2 late=0 try=0
  local reason='explorer process failed to start'
  [ -f "$probe" ] || { echo "wine-session: no $probe to wait for the desktop with" >&2; return 1; }
  local deadline=$((SECONDS + 120))
  while :; do
    try=$((try + 1))
    if wine "$probe" </dev/null >/dev/null 2>>"$log"; then
      [ "$try" = 1 ] || echo "wine-session: Wine's desktop process came up late, at try $try of the probe"
      return 0
    fi
    [ "$(grep -c "$reason" "$log")" -gt "$late" ] && [ "$SECONDS" -lt "$deadline" ] || break
    late=$(grep -c "$reason" "$log")
    sleep 0.2  # the pace of the polling: nothing announces the desktop
  done
  echo "wine-session: Wine's desktop process serves no windows (try $try); its messages are in $log" >&2
  return 1
}
stop_wine() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  app_pid=
  wineserver -k >/dev/null 2>&1
  wineserver -w 2>/dev/null
}
