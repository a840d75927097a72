# Display and sound for the tests, sourced by ./test: a private Xvfb and a
# PulseAudio daemon with a null sink, each with its own runtime folder so that
# test runs side by side (or a desktop session) never meet. Both stop in
# stop_test_services, which is safe to call more than once.
vemo_services_dir=""
vemo_xvfb_pid=""
vemo_pulse_pid=""

vemo_wait_for() { # tries, command...
    local tries=$1 i
    shift
    for ((i = 0; i < tries; i++)); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

vemo_start_xvfb() {
    local display_file=$vemo_services_dir/display
    # -displayfd picks a free display and writes its number once it is ready.
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
        3>"$display_file" >"$vemo_services_dir/xvfb.log" 2>&1 &
    vemo_xvfb_pid=$!
    if vemo_wait_for 100 test -s "$display_file"; then
        export DISPLAY=":$(head -n1 "$display_file")"
    else
        echo "warning: Xvfb did not start; see $vemo_services_dir/xvfb.log" >&2
        vemo_xvfb_pid=""
    fi
}

vemo_start_pulseaudio() {
    export PULSE_RUNTIME_PATH=$XDG_RUNTIME_DIR/pulse
    unset PULSE_SERVER
    # As root pulseaudio warns but runs as a per-user daemon; -n skips the
    # desktop's default.pa so only the null sink exists.
    pulseaudio --daemonize=yes --use-pid-file=yes --exit-idle-time=-1 -n \
        --load="module-null-sink sink_name=vemo_null" \
        --load="module-native-protocol-unix" \
        --log-target=file:"$vemo_services_dir/pulse.log" >/dev/null 2>&1 || true
    if vemo_wait_for 100 pactl info >/dev/null 2>&1; then
        pactl set-default-sink vemo_null >/dev/null 2>&1 || true
        vemo_pulse_pid=$(cat "$PULSE_RUNTIME_PATH/pid" 2>/dev/null || true)
    else
        echo "warning: PulseAudio did not start; see $vemo_services_dir/pulse.log" >&2
    fi
}

start_test_services() {
    vemo_services_dir=$(mktemp -d "${TMPDIR:-/tmp}/vemo-test-services.XXXXXX")
    export XDG_RUNTIME_DIR=$vemo_services_dir/runtime
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    vemo_start_xvfb
    vemo_start_pulseaudio
}

vemo_is_gone() { ! kill -0 "$1" 2>/dev/null; }

# The daemon is no child of ours: poll until it has gone.
vemo_stop_daemon() {
    local pid=$1
    [ -n "$pid" ] || return 0
    kill "$pid" 2>/dev/null || return 0
    vemo_wait_for 50 vemo_is_gone "$pid" || kill -9 "$pid" 2>/dev/null || true
}

vemo_stop_child() {
    local pid=$1
    [ -n "$pid" ] || return 0
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

stop_test_services() {
    vemo_stop_daemon "$vemo_pulse_pid"
    vemo_stop_child "$vemo_xvfb_pid"
    vemo_pulse_pid=""
    vemo_xvfb_pid=""
    if [ -n "$vemo_services_dir" ]; then
        rm -rf "$vemo_services_dir"
        vemo_services_dir=""
    fi
}
