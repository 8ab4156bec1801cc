#!/usr/bin/env bash
# Sets up, builds and starts Planet Idle in its window.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
ensure_packages
build RelWithDebInfo
exec "$here/build/planet-idle" "$@"
