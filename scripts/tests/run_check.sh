#!/usr/bin/env bash
# scripts/run builds the application's target and nothing else, configures
# once and then incrementally, and starts the application with the
# arguments it was given. It runs on a copy of the scripts in a temporary
# folder, with stand-ins for the package installer, cmake and ccache.
set -euo pipefail
src="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
project="$tmp/project"
mkdir -p "$project/scripts" "$tmp/bin"
cp "$src/scripts/run" "$src/scripts/common.sh" "$project/scripts/"
printf '#!/usr/bin/env bash\nexit 0\n' >"$project/scripts/deps"
printf '#!/usr/bin/env bash\nexit 0\n' >"$tmp/bin/ccache"
# cmake: notes each call; a configure writes build.ninja, a build leaves an
# application that prints its arguments and ends with code 3.
cat >"$tmp/bin/cmake" <<'STAND_IN'
#!/usr/bin/env bash
echo "cmake $*" >>"$CALLS"
args=("$@")
for ((i = 0; i < ${#args[@]}; ++i)); do
  case "${args[i]}" in
  -B) mkdir -p "${args[i + 1]}" && touch "${args[i + 1]}/build.ninja" ;;
  --build)
    app="${args[i + 1]}/Clients/Editor/Floorwright"
    mkdir -p "$(dirname "$app")"
    printf '#!/usr/bin/env bash\necho "Floorwright $*"\nexit 3\n' >"$app"
    chmod +x "$app"
    ;;
  esac
done
STAND_IN
chmod +x "$tmp/bin/cmake" "$tmp/bin/ccache"

export PATH="$tmp/bin:$PATH" CALLS="$tmp/calls" CCACHE_DIR="$tmp/ccache" FW_JOBS=2
failures=0
check() { # check <what> <command...>
  local what="$1"
  shift
  if ! "$@"; then
    echo "FAIL: $what"
    failures=$((failures + 1))
  fi
}

for round in first second; do
  : >"$CALLS"
  status=0
  out=$(bash "$project/scripts/run" plant.map -language de 2>&1) || status=$?
  echo "--- $round run: exit $status"
  echo "$out"
  cat "$CALLS"
  check "$round run: the application starts with the arguments" \
    grep -qx 'Floorwright plant.map -language de' <<<"$out"
  check "$round run: its exit code passes through" test "$status" -eq 3
  builds=$(grep -c -- '--build' "$CALLS" || true)
  check "$round run: one build step" test "$builds" -eq 1
  check "$round run: the build is of the application's target alone" \
    grep -qE -- "--build $project/build/run( .*)? --target Floorwright( |$)" "$CALLS"
done
check "the second run configures the existing folder again, not afresh" \
  bash -c '! grep -q -- " -S " "$CALLS"'

if [ "$failures" -ne 0 ]; then
  exit 1
fi
echo "PASS"
