#!/usr/bin/env bash
# Runs the installed programs the way a participant does, in a fresh folder
# outside the source tree holding a copy of the installed sample company: a
# scripted planner session and a TRAVONAL chart (drawn by the installed
# HSGRUN.EXE), then the manual page of cashplan.
#
#   run_installed.sh BIN_DIR SHARE_DIR MAN_DIR CHART_REPLIES
# BIN_DIR: the installed programs; SHARE_DIR: the installed share/cashplan;
# MAN_DIR: the installed share/man.
set -euo pipefail
bin=$1 share=$2 man_dir=$3 chart_replies=$4
work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT
fail() { echo "run_installed: $*" >&2; exit 1; }

mkdir "$work/company"
cp "$share"/sample/* "$work/company/"
cp "$chart_replies" "$work/chart.replies"
cd "$work/company"
# Neither program may rely on a setting of the caller's.
unset SUITE_SCREEN SUITE_SHARE_DIR SUITE_PRINTER

"$bin/scrmgr" --script "$share/demo.replies" "$bin/cashplan" >"$work/planner.txt" 2>"$work/planner.err" ||
  fail "the planner session ended with $?: $(cat "$work/planner.err")"
grep -q '^> DISPLAY,FINALCASH' "$work/planner.txt" || fail "the planner showed no main menu"
tail -1 "$work/planner.txt" | grep -qx '\[exit status 0\]' || fail "the planner did not end normally"

rm -f G1.PNG G1.SVG
"$bin/scrmgr" --script "$work/chart.replies" "$bin/TRAVONAL" >"$work/chart.txt" 2>"$work/chart.err" ||
  fail "the chart session ended with $?: $(cat "$work/chart.err")"
[ -s G1.PNG ] && [ -s G1.SVG ] || fail "HSGRUN.EXE drew no chart: $(cat "$work/chart.err")"

# At a terminal, `cashplan` alone starts the planner under the installed
# screen manager, which draws the installed screens; Esc on the first screen
# leaves without writing anything.
server="run-installed-$$"
trap 'tmux -L "$server" kill-server 2>/dev/null || true; rm -rf -- "$work"' EXIT
tmux -L "$server" -f /dev/null new-session -d -x 100 -y 30 -c "$work/company" \
  "env PATH='$bin:/usr/bin:/bin' TERM=tmux-256color ESCDELAY=25 cashplan; echo \"[ended \$?]\"; sleep 60"
wait_for_screen() {
  for _ in $(seq 200); do
    tmux -L "$server" capture-pane -p | grep -qF "$1" && return 0
    sleep 0.05
  done
  fail "the terminal never showed '$1':
$(tmux -L "$server" capture-pane -p)"
}
wait_for_screen "Press Enter to start"
tmux -L "$server" send-keys Escape
wait_for_screen "[ended 0]"
tmux -L "$server" kill-server || true

page=$(MANPATH="$man_dir" MANWIDTH=80 man -P cat cashplan 2>/dev/null) || fail "man cashplan failed"
grep -q 'cash-flow planner' <<<"$page" || fail "man cashplan shows no page"
echo "run_installed: planner session, chart, the planner at a terminal and the manual page from $bin"
