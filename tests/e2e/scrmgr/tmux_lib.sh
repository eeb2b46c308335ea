# Helpers for driving the screen manager in a private tmux server.
# Usage: source it, then `start_session CMD...`, `keys ...`, `wait_for TEXT`.

SOCKET="scrmgr-e2e-$$-$RANDOM"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/scrmgr-e2e-XXXXXX")
T="tmux -L $SOCKET -f /dev/null"

cleanup() {
    $T kill-server 2>/dev/null
    rm -rf -- "$WORK"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    echo "---- screen ----" >&2
    $T capture-pane -p -t e2e >&2
    exit 1
}

# start_session WIDTH HEIGHT COMMAND: runs COMMAND in $WORK, then prints
# EXIT=<status> and stays open so the restored terminal can be read.
start_session() {
    local width=$1 height=$2
    shift 2
    $T new-session -d -x "$width" -y "$height" -s e2e \
        "cd '$WORK' && echo SHELL-BEFORE && TERM=tmux-256color ESCDELAY=25 $*; echo EXIT=\$?; sleep 600" \
        || fail "cannot start tmux"
}

screen() { $T capture-pane -p -J -t e2e; }

# wait_for PATTERN [SECONDS]: polls the pane until grep -E finds PATTERN.
wait_for() {
    local pattern=$1 limit=${2:-10} waited=0
    while ! screen | grep -Eq -- "$pattern"; do
        sleep 0.1
        waited=$((waited + 1))
        [ "$waited" -ge $((limit * 10)) ] && fail "timed out waiting for: $pattern"
    done
}

wait_gone() {
    local pattern=$1 limit=${2:-10} waited=0
    while screen | grep -Eq -- "$pattern"; do
        sleep 0.1
        waited=$((waited + 1))
        [ "$waited" -ge $((limit * 10)) ] && fail "timed out waiting for the end of: $pattern"
    done
}

keys() { $T send-keys -t e2e "$@"; sleep 0.15; }

# The processes whose parent is $1 (read from /proc, no extra tools).
children_of() {
    local stat
    for stat in /proc/[0-9]*/stat; do
        read -r pid _ _ ppid _ < "$stat" 2>/dev/null || continue
        [ "$ppid" = "$1" ] && echo "$pid"
    done
}

# The program the screen manager runs: the shell of the pane -> scrmgr -> program.
managed_program() {
    local shell manager
    shell=$($T display -p -t e2e '#{pane_pid}')
    manager=$(children_of "$shell" | head -1)
    [ -n "$manager" ] && children_of "$manager" | head -1
}

alternate_screen_on() { [ "$($T display -p -t e2e '#{alternate_on}')" = 1 ]; }

# The screen manager has gone and the shell's own screen is back.
expect_restored() {
    local status=$1
    wait_for "^EXIT=$status\$"
    alternate_screen_on && fail "still on the alternate screen"
    screen | grep -q SHELL-BEFORE || fail "the shell's screen was not restored"
}
