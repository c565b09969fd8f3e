# Shared by scripts/run and scripts/test: ccache settings and the configure step.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
ccache --max-size=8G >/dev/null 2>&1 || true

# FW_JOBS caps the parallel jobs (several builds sharing one machine).
jobs() {
  local n
  n=${FW_JOBS:-$(nproc 2>/dev/null || echo 2)}
  echo "$n"
}

# configure <build dir> <cmake args...>
configure() {
  local dir="$1"; shift
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S "$root" -B "$dir" -G Ninja "$@"
  else
    # Settings given here win over an older configuration of the directory.
    cmake "$dir" "$@" >/dev/null
  fi
}
