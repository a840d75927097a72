#!/usr/bin/env bash
# Builds everything with ThreadSanitizer in build-tsan/ and runs every test. Not part of ./test: it
# doubles the build.
#
# No report is suppressed. Qt, GLib, GStreamer and the other system
# libraries are not instrumented: ignore_noninstrumented_modules makes the
# calls they make into the sanitizer's interceptors (their malloc, memcpy,
# locks) count as theirs and unseen, as their own memory accesses are. Our
# code is seen whole, also where it runs under Qt's event loop or threads
# (a suppression naming a Qt library would match every report whose stack
# passes through it, our own code's included).
#
# Tests start programs with posix_spawn (tests/support/ChildProgram.h), not
# QProcess: Qt 6.4's QProcess starts children with clone(CLONE_VM|CLONE_VFORK)
# straight from Qt, and the child runs in our memory through intercepted calls
# until it execs, after which ThreadSanitizer misreads synchronisation in the
# whole test process.
#
# Usage: scripts/tsan-test.sh [ctest arguments, e.g. -R ReadAhead]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh packages-build.txt packages-test.txt
# The build runs instrumented tools too (the icon renderer). Children that
# tests fork may start threads of their own (runAsNobody's bodies search).
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:die_after_fork=0:ignore_noninstrumented_modules=1"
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

ctest --test-dir build-tsan --output-on-failure -j"${VEMO_TEST_JOBS:-${VEMO_JOBS:-8}}" "$@"
