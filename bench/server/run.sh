#!/usr/bin/env bash
# The games server's load benchmark on both engines, and PostgreSQL's own pgbench on
# the same statements for the ratio: builds what it needs in BUILD, starts a
# PostgreSQL cluster of its own in a scratch folder (as the postgres user when run
# as root), runs pi_server_load on SQLite and on PostgreSQL, then pgbench.
#
#   bench/server/run.sh BUILD [SECONDS] [PLAYERS] [CONNECTIONS]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="$(cd "${1:?usage: bench/server/run.sh BUILD [SECONDS] [PLAYERS] [CONNECTIONS]}" && pwd)"
seconds="${2:-300}"
players="${3:-1000}"
connections="${4:-64}"
pgbin=/usr/lib/postgresql/15/bin
ninja -C "$build" planet-idle-server pi_server_load >/dev/null

scratch="$(mktemp -d /tmp/pi-server-bench-XXXXXX)"
as_owner=()
if [ "$(id -u)" = 0 ]; then
  chown postgres "$scratch"
  as_owner=(runuser -u postgres --)
fi
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
cleanup() {
  "${as_owner[@]}" "$pgbin/pg_ctl" -D "$scratch/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$scratch"
}
trap cleanup EXIT
"${as_owner[@]}" "$pgbin/initdb" -D "$scratch/data" -A trust -U postgres >/dev/null
"${as_owner[@]}" "$pgbin/pg_ctl" -D "$scratch/data" -w -l "$scratch/pg.log" \
  -o "-c listen_addresses=127.0.0.1 -c port=$port -c unix_socket_directories=$scratch -c max_connections=300" start >/dev/null
psql() { "${as_owner[@]}" "$pgbin/psql" -q -h 127.0.0.1 -p "$port" -U postgres "$@"; }
psql -d postgres -c 'CREATE DATABASE load' -c 'CREATE DATABASE pgb'

echo "== SQLite"
"$build/pi_server_load" "$build/planet-idle-server" --data "$scratch/sqlite" --seconds "$seconds" \
  --players "$players" --connections "$connections"
echo "== PostgreSQL"
"$build/pi_server_load" "$build/planet-idle-server" --db "postgresql://postgres@127.0.0.1:$port/load" \
  --seconds "$seconds" --players "$players" --connections "$connections"

echo "== pgbench, the server's statements for one round of a player (4 requests)"
# the server's schema, by starting it once on the database
"$build/planet-idle-server" --db "postgresql://postgres@127.0.0.1:$port/pgb" --listen 127.0.0.1:0 >/dev/null &
srv=$!
for _ in $(seq 100); do
  [ "$(psql -d pgb -tAc "SELECT count(*) FROM information_schema.tables WHERE table_name = 'saves'")" = 1 ] && break
  sleep 0.1
done
kill "$srv"; wait "$srv" 2>/dev/null || true
psql -d pgb -v players="$players" -f "$here/pgbench-setup.sql"
"${as_owner[@]}" "$pgbin/pgbench" -h 127.0.0.1 -p "$port" -U postgres -n -M prepared -c "$connections" -j 8 \
  -T "$seconds" -D players="$players" -f "$here/pgbench-round.sql" pgb | grep -E 'tps|latency|transactions'
