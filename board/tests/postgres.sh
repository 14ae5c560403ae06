#!/usr/bin/env bash
# A throw-away PostgreSQL server for the board's tests, listening on a Unix socket in its own folder
# only (no TCP port). initdb refuses to run as root: as root the server runs as "nobody".
#   postgres.sh start DIR     makes DIR, starts the server, prints the address of database "board"
#   postgres.sh createdb DIR NAME   a fresh database; prints its address
#   postgres.sh crash DIR     stops it at once, as a power cut would (no shutdown checkpoint)
#   postgres.sh restart DIR   starts it again after a crash
#   postgres.sh stop DIR      stops it and removes DIR
# Exit status 77 when PostgreSQL is not installed.
set -euo pipefail
bin=""
for candidate in /usr/lib/postgresql/*/bin; do
  [ -x "$candidate/initdb" ] && bin=$candidate
done
[ -n "$bin" ] || { echo "postgres.sh: PostgreSQL is not installed" >&2; exit 77; }
command=$1
dir=$2

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u nobody -- "$@"
  else
    "$@"
  fi
}

address() { # DATABASE
  echo "postgresql:///$1?host=$dir&port=5432&user=board"
}

start_server() {
  as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/log" -w -t 60 \
    -o "-k $dir -p 5432 -c listen_addresses= -c max_connections=200" start >/dev/null
}

case $command in
  start)
    mkdir -p "$dir"
    chmod 755 "$dir"
    [ "$(id -u)" -eq 0 ] && chown nobody "$dir"
    as_owner "$bin/initdb" -D "$dir/data" -U board -A trust -E UTF8 --no-locale --no-sync >"$dir/initdb.log"
    start_server
    as_owner "$bin/createdb" -h "$dir" -p 5432 -U board board
    address board
    ;;
  createdb)
    as_owner "$bin/createdb" -h "$dir" -p 5432 -U board "$3"
    address "$3"
    ;;
  crash)
    as_owner "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null
    ;;
  restart)
    start_server
    ;;
  stop)
    as_owner "$bin/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null || true
    rm -rf "$dir"
    ;;
  *)
    echo "postgres.sh: start|createdb|crash|restart|stop DIR" >&2
    exit 2
    ;;
esac
