#!/usr/bin/env bash
# Waits until the service starts a wineserver session sets off have finished, in WINEPREFIX.
# Usage: settle-wine.sh [WINE64-LOADER [SERVICE-PROBE]]
# SPDX-License-Identifier: Apache-2.0

# The first process of a session sets off service starts: the auto-start services, then RpcSs from the
# desktop process, or sometimes not at all. A launcher run without arguments that asks for the service
# dispatcher while a start is pending is handed that start and runs as the service, so wait until RpcSs,
# the last of them, runs, starting it where the session did not, and, where the tests' service probe is
# given, until it lists no pending start. Gives up after a minute.
wine=${1:-${WYR_WINE:-/usr/lib/wine/wine64}}
probe=${2:-}
deadline=$((SECONDS + 60))
while [ "$SECONDS" -lt "$deadline" ]; do
  state=$("$wine" sc query rpcss 2>/dev/null | tr -d '\r' | sed -n 's/^ *STATE *: *[0-9]* *//p')
  case $state in
    RUNNING*)
      [ -z "$probe" ] && exit 0
      pending=$("$wine" "$probe" pending 2>/dev/null | tr -d '\r')
      [ -z "$pending" ] && exit 0
      ;;
    STOPPED*) "$wine" sc start rpcss >/dev/null 2>&1 ;;
  esac
  sleep 0.5
done
echo "warning: wine's services have not settled (RpcSs: ${state:-unknown}; pending: ${pending:-none}); a launcher run without arguments may be handed a pending service start" >&2
exit 1
