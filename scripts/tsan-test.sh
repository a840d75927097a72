#!/usr/bin/env bash
# Builds everything with ThreadSanitizer in build-tsan/ and runs every test. Not part of ./test: it
# doubles the build. Qt's libraries are not instrumented, so reports whose
# every frame is inside them are suppressed (scripts/tsan.supp); the build
# runs instrumented tools too (the icon renderer), so the suppressions hold
# for it as well. Tests run one to a process, as ctest runs them: once a
# QProcess has started while other threads ran (a search's workers finish
# on their own), ThreadSanitizer can no longer follow the threads the same
# process starts after it (false reports, or "starting new threads after
# multi-threaded fork is not supported").
# Usage: scripts/tsan-test.sh [ctest arguments, e.g. -R ReadAhead]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh packages-build.txt packages-test.txt
# Tests that start programs while threads run go on past the fork.
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:die_after_fork=0:suppressions=$PWD/scripts/tsan.supp"
if [ ! -f build-tsan/build.ninja ]; then
    cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVEMO_TESTS=ON \
        -DCMAKE_C_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" \
        -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" \
        -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread
fi
cmake --build build-tsan -j"${VEMO_JOBS:-8}"

source scripts/test-services.sh
trap stop_test_services EXIT
trap 'exit 130' INT TERM
start_test_services

ctest --test-dir build-tsan --output-on-failure -j"${VEMO_JOBS:-8}" "$@"
