# Sourced by the fuzz steps: builds the named targets of tools/fuzz/CMakeLists.txt
# with clang into $fuzz_build (build-fuzz unless VEMO_FUZZ_BUILD says otherwise).
fuzz_build=${VEMO_FUZZ_BUILD:-build-fuzz}

fuzz_build_targets() { # targets...
    cmake -S tools/fuzz -B "$fuzz_build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$fuzz_build" --target "$@" >/dev/null
}

# One bounded libFuzzer run: target binary, log and artifact name, corpus
# folder, seconds, memory limit in MB. Prints the last line of its log, or
# the end of the log and returns 1 when the fuzzer found something.
fuzz_run() { # target, name, corpus, seconds, rss_mb
    local log=$out/$2.log
    if ASAN_OPTIONS=detect_leaks=0 "$fuzz_build/$1" -seed="${VEMO_FUZZ_SEED:-1}" -max_total_time="$4" -timeout=10 \
        -rss_limit_mb="$5" -artifact_prefix="$out/$2-" "$3" >"$log" 2>&1; then
        echo "$2: $(tail -n 1 "$log")"
    else
        tail -n 40 "$log"
        return 1
    fi
}

# Runs each fuzzer named by its stem (icon-mask: target fuzz_icon_mask, corpus
# $out/icon-mask-corpus, log $out/icon-mask-fuzz.log) in turn; returns 1 when
# any of them found something.
fuzz_run_each() { # seconds, rss_mb, stems...
    local seconds=$1 rss_mb=$2 stem status=0
    shift 2
    for stem in "$@"; do
        fuzz_run "fuzz_${stem//-/_}" "$stem-fuzz" "$out/$stem-corpus" "$seconds" "$rss_mb" || status=1
    done
    return $status
}
