# Sourced by every script that runs Wine (the test runner, the prefix boot,
# the bench, the demo and the screenshots): Wine's environment, set once
# here, and the start and end of the server of the script's prefix.
#   wine_prefix <folder> <win64|win32>  makes <folder> the prefix to use
#   start_wine  the server and its background services, stdio away from ours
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
}
stop_wine() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  app_pid=
  wineserver -k >/dev/null 2>&1
  wineserver -w 2>/dev/null
}
