#!/usr/bin/env bash
# scripts/run builds the application's target and nothing else, configures
# once and then incrementally, and starts the application with the
# arguments it was given. It runs on a copy of the scripts in a temporary
# folder, with stand-ins for the package installer, cmake and ccache. Run
# through sudo, it builds and starts the application as the user who called
# sudo (stand-ins for id and runuser play root and that user).
set -euo pipefail
src="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
project="$tmp/project"
mkdir -p "$project/scripts" "$tmp/bin"
cp "$src/scripts/run" "$src/scripts/common.sh" "$project/scripts/"
printf '#!/usr/bin/env bash\necho "deps as $(id -u)" >>"$CALLS"\n' >"$project/scripts/deps"
printf '#!/usr/bin/env bash\nexit 0\n' >"$tmp/bin/ccache"
# cmake: notes each call; a configure writes build.ninja, a build leaves an
# application that prints its arguments and ends with code 3.
cat >"$tmp/bin/cmake" <<'STAND_IN'
#!/usr/bin/env bash
echo "cmake $* as $(id -u)" >>"$CALLS"
args=("$@")
for ((i = 0; i < ${#args[@]}; ++i)); do
  case "${args[i]}" in
  -B) mkdir -p "${args[i + 1]}" && touch "${args[i + 1]}/build.ninja" ;;
  --build)
    app="${args[i + 1]}/Clients/Editor/Floorwright"
    mkdir -p "$(dirname "$app")"
    printf '#!/usr/bin/env bash\necho "Floorwright $*"\necho "as $(id -u)"\nexit 3\n' >"$app"
    chmod +x "$app"
    ;;
  esac
done
STAND_IN
# id: root, or the user 1000 once runuser has switched to them.
cat >"$tmp/bin/id" <<'STAND_IN'
#!/usr/bin/env bash
if [ -n "${AS_USER:-}" ]; then echo 1000; else echo 0; fi
STAND_IN
cat >"$tmp/bin/runuser" <<'STAND_IN'
#!/usr/bin/env bash
echo "runuser $*" >>"$CALLS"
[ "$1" = -u ] && [ "$3" = -- ] || exit 99
shift 3
AS_USER="$1" exec "$@"
STAND_IN
chmod +x "$tmp/bin/cmake" "$tmp/bin/ccache" "$tmp/bin/id" "$tmp/bin/runuser"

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

: >"$CALLS"
status=0
out=$(SUDO_USER=alice bash "$project/scripts/run" plant.map 2>&1) || status=$?
echo "--- run through sudo: exit $status"
echo "$out"
cat "$CALLS"
check "sudo: the packages are installed as root" grep -qx 'deps as 0' "$CALLS"
check "sudo: the rest runs as the user who called sudo" \
  grep -q -- '^runuser -u alice -- env -u SUDO_USER -u CCACHE_DIR bash .*/scripts/run plant.map$' "$CALLS"
check "sudo: nothing is built as root" bash -c '! grep -q -- "--build .* as 0$" "$CALLS"'
check "sudo: the application starts as the user, with the arguments" \
  bash -c 'grep -qx "Floorwright plant.map" <<<"$0" && grep -qx "as 1000" <<<"$0"' "$out"
check "sudo: its exit code passes through" test "$status" -eq 3

if [ "$failures" -ne 0 ]; then
  exit 1
fi
echo "PASS"
