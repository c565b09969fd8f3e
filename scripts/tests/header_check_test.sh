#!/usr/bin/env bash
# fw_header_check on a small library: a header that another one includes
# before anything else gets no source of its own, and is still checked
# there; anything ahead of that include but the guard and comments gives it
# a source of its own. The build of the checks fails on a header that
# compiles only after another one.
set -euo pipefail
src="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
lib="$tmp/project/include"
mkdir -p "$lib/sub"
cat >"$tmp/project/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(HeaderCheckTest CXX)
include($src/cmake/FwHelpers.cmake)
add_library(lib INTERFACE)
target_include_directories(lib INTERFACE \${PROJECT_SOURCE_DIR}/include)
fw_header_check(lib \${PROJECT_SOURCE_DIR}/include)
CMAKE
cat >"$lib/Top.h" <<'H'
// Top of the chain.
/* A comment
   of two lines. */
#ifndef TOP_H
#define TOP_H
#include "sub/Middle.h"
inline int top() { return middle() + 1; }
#endif
H
cat >"$lib/sub/Middle.h" <<'H'
#pragma once
#include "Base.h"
inline int middle() { return base() + 1; }
H
cat >"$lib/sub/Base.h" <<'H'
#ifndef BASE_H
#define BASE_H
inline int base() { return 1; }
#endif
H
cat >"$lib/Flagged.h" <<'H'
#ifndef FLAGGED_H
#define FLAGGED_H
#define FLAGGED_WITH_VALUE 1
#include "Other.h"
#endif
H
cat >"$lib/Other.h" <<'H'
#ifndef OTHER_H
#define OTHER_H
inline int other() { return 2; }
#endif
H

fail() { echo "FAILED: $*"; exit 1; }
build="$tmp/build"
cmake -S "$tmp/project" -B "$build" -G Ninja >/dev/null
sources=$(cd "$build/header_check/lib" && find . -name '*.cpp' | LC_ALL=C sort | tr '\n' ' ')
[ "$sources" = "./Flagged.h.cpp ./Other.h.cpp ./Top.h.cpp " ] || fail "check sources: $sources"
cmake --build "$build" --target header_check >/dev/null || fail "sound headers do not pass"

# Base.h now needs Other.h, which it does not include: the chain from
# Top.h finds it although Base.h has no source of its own.
cat >"$lib/sub/Base.h" <<'H'
#ifndef BASE_H
#define BASE_H
inline int base() { return other(); }
#endif
H
if out=$(cmake --build "$build" --target header_check 2>&1); then
  fail "a header that needs another one passed"
fi
grep -q "Base.h" <<<"$out" || fail "the failure does not name Base.h: $out"

# A header's edit configures again: with a line ahead of its first include,
# Top.h no longer checks Middle.h, which gets a source of its own (and
# checks Base.h there).
cat >"$lib/sub/Base.h" <<'H'
#ifndef BASE_H
#define BASE_H
inline int base() { return 1; }
#endif
H
sed -i 's|^#include "sub/Middle.h"|int beforeMiddle();\n#include "sub/Middle.h"|' "$lib/Top.h"
cmake --build "$build" --target header_check >/dev/null || fail "sound headers do not pass after the edit"
sources=$(cd "$build/header_check/lib" && find . -name '*.cpp' | LC_ALL=C sort | tr '\n' ' ')
[ "$sources" = "./Flagged.h.cpp ./Other.h.cpp ./Top.h.cpp ./sub/Middle.h.cpp " ] ||
  fail "check sources after the edit: $sources"
echo "header check: ok"
