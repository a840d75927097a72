# Display and sound for the tests: Xvfb and a PulseAudio null sink, stopped on exit.
vemo_xvfb_pid=""
start_test_services() {
    export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
    chmod 700 "$XDG_RUNTIME_DIR"
    if [ -z "${DISPLAY:-}" ]; then
        export DISPLAY=:97
        Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
        vemo_xvfb_pid=$!
    fi
    if ! pactl info >/dev/null 2>&1; then
        pulseaudio --daemonize=yes --exit-idle-time=-1 --system=false \
            -n --load="module-null-sink sink_name=vemo_null" \
            --load="module-native-protocol-unix" >/dev/null 2>&1 || true
        for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
        pactl set-default-sink vemo_null >/dev/null 2>&1 || true
    fi
}
stop_test_services() {
    pulseaudio --kill >/dev/null 2>&1 || true
    [ -n "$vemo_xvfb_pid" ] && kill "$vemo_xvfb_pid" 2>/dev/null || true
}
