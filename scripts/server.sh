#!/usr/bin/env bash
# Sets up, builds and starts the games server (planet-idle-server): sign-in, the two
# leaderboards and the cloud saves for the desktop game and the browser page, on
# SQLite in ~/.local/share/planet-idle-server (or --data DIR), and the browser site
# of ./scripts/web.sh (build-web/site) at the same address when it has been built.
# Arguments go to the server (planet-idle-server --help lists them).
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
ensure_packages "${SERVER_PACKAGES[@]}"
# the same configuration as play.sh, so the two share build/
build RelWithDebInfo planet-idle-server -DPI_BUILD_TESTS=OFF -DPI_BUILD_BENCH=OFF -DPI_BUILD_SERVER=ON
args=("$@")
if [[ " $* " != *" --site "* ]] && [ -d "$here/build-web/site" ]; then
  args+=(--site "$here/build-web/site")
fi
exec "$here/build/planet-idle-server" "${args[@]}"
