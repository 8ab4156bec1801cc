# Sourced by scripts/web.sh: fills a clone's prefix with the browser's libraries of
# one key, from the cache of built libraries outside the checkout when it holds a
# whole entry of that key, and otherwise by building them (then storing them there).
# The rules of an entry are in deps_cache.py beside this file.
deps_cache_tool="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/deps_cache.py"

# deps_cached ROOT KEY KEEP PREFIX BUILD...: leaves the libraries of KEY in PREFIX.
# BUILD (a command and its arguments) installs them into PREFIX; it runs only when
# neither the clone nor the cache has them. ROOT "off" keeps no cache. PREFIX.key
# names the key the clone's prefix holds; PREFIX.building the key of a build that was
# cut off, which the next run goes on with.
deps_cached() {
  local root="$1" key="$2" keep="$3" prefix="$4"
  shift 4
  if [ -f "$prefix.key" ] && [ "$(cat "$prefix.key")" = "$key" ] && [ -d "$prefix" ]; then
    return 0
  fi
  rm -f "$prefix.key"
  if [ "$root" = off ]; then
    deps_cache_build "$key" "$prefix" "$@"
    echo "$key" >"$prefix.key"
    return 0
  fi
  python3 "$deps_cache_tool" init "$root"
  local rc=0 lock_fd
  python3 "$deps_cache_tool" restore "$root" "$key" "$prefix" || rc=$?
  if [ "$rc" -ne 0 ]; then
    [ "$rc" -eq 3 ] || [ "$rc" -eq 4 ] || return "$rc"
    # one clone builds at a time; one that waited copies what the other stored
    exec {lock_fd}<"$root"
    flock "$lock_fd"
    rc=0
    python3 "$deps_cache_tool" restore "$root" "$key" "$prefix" 2>/dev/null || rc=$?
    if [ "$rc" -ne 0 ]; then
      deps_cache_build "$key" "$prefix" "$@"
      python3 "$deps_cache_tool" store "$root" "$key" "$prefix" --keep "$keep"
      echo "The libraries are kept in $root/$key"
    else
      echo "The libraries come from $root/$key"
    fi
    exec {lock_fd}<&-
  else
    echo "The libraries come from $root/$key"
  fi
  echo "$key" >"$prefix.key"
}

# A build of another key starts from an empty prefix; one of the same key that was
# cut off goes on where it stopped.
deps_cache_build() {
  local key="$1" prefix="$2"
  shift 2
  [ "$(cat "$prefix.building" 2>/dev/null || true)" = "$key" ] || rm -rf "$prefix"
  mkdir -p "$prefix"
  echo "$key" >"$prefix.building"
  "$@"
  rm -f "$prefix.building"
}
