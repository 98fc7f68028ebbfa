#!/bin/sh
# Stand-in for the service manager command (systemctl) in the tests. Each call
# is appended as one line to $KOVA_GERENCIADOR_REGISTRO; a call whose first
# argument is listed in $KOVA_GERENCIADOR_FALHA (blank-separated) fails with
# exit code 1 and a message on standard error, as the real manager does.
if [ -n "$KOVA_GERENCIADOR_REGISTRO" ]; then
  echo "$*" >>"$KOVA_GERENCIADOR_REGISTRO"
fi
for verbo in $KOVA_GERENCIADOR_FALHA; do
  if [ "$verbo" = "$1" ]; then
    echo "Failed to $1 unit: simulated failure." >&2
    exit 1
  fi
done
exit 0
