# Sourced by the fuzz steps: builds the named targets of tools/fuzz/CMakeLists.txt
# with clang into $fuzz_build (build-fuzz unless VEMO_FUZZ_BUILD says otherwise).
fuzz_build=${VEMO_FUZZ_BUILD:-build-fuzz}

fuzz_build_targets() { # targets...
    cmake -S tools/fuzz -B "$fuzz_build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$fuzz_build" --target "$@" >/dev/null
}
