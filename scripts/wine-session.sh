# Sourced by the demo and screenshot scripts: the Wine server of the
# script's own prefix (WINEPREFIX) and the program it started ($app_pid).
app_pid=
# Wine's server and its background services, with stdio away from ours.
start_wine() {
  wineserver -p </dev/null >/dev/null 2>&1
  wine cmd /c exit 0 </dev/null >/dev/null 2>&1
}
stop_wine() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  app_pid=
  wineserver -k >/dev/null 2>&1
  wineserver -w 2>/dev/null
}
