#!/bin/sh
# Runs a resource generator of the host build in place of its cross-built twin:
# run-host-tool.sh HOST_PROGRAM CROSS_PROGRAM ARGS... runs HOST_PROGRAM ARGS...
host="$1"
shift 2
exec "$host" "$@"
