#!/usr/bin/env bash
# End-to-end cases of the terminal screen manager in tmux.
#   cases.sh CASE SCRMGR SCREENS BIN_DIR SAMPLE_DIR FAKE_CHILD
set -u
case_name=$1 SCRMGR=$2 SCREENS=$3 BIN=$4 SAMPLE=$5 FAKE=$6
source "$(dirname "$0")/tmux_lib.sh"
command -v tmux >/dev/null || { echo "tmux is not installed"; exit 77; }

run_planner() {
    cp "$SAMPLE"/* "$WORK"/
    start_session 100 30 "SUITE_PRINTER=$WORK/printout.txt '$SCRMGR' --screens '$SCREENS' '$BIN/cashplan' 2>'$WORK/stderr'"
    wait_for "Press Enter to start"
    keys Enter
    wait_for "TO CONTINUE MAKE A SELECTION"
}

case "$case_name" in
planner_view)
    run_planner
    before=$(stat -c %Y "$WORK/COMPANY.DAT")
    sleep 1
    keys Right Enter
    wait_for "VIEW AREA OR HOME OFFICE"
    keys Enter
    wait_for "Currency"
    keys Enter
    wait_for "1\.RECEIPTS"
    keys Enter
    wait_for "Initial Holdings +│ +[0-9]+\."
    keys Escape
    wait_for "1\.RECEIPTS"
    for _ in 1 2 3 4; do keys Escape; done
    expect_restored 0
    [ "$(stat -c %Y "$WORK/COMPANY.DAT")" -gt "$before" ] || fail "COMPANY.DAT was not saved"
    [ -s "$WORK/COMPANY.EST" ] || fail "COMPANY.EST was not saved"
    ;;
planner_rate)
    run_planner
    old=$(screen | grep -E "^ *│ *SUDMARK" | awk '{print $3}')
    [ -n "$old" ] || fail "no final cash for the second area"
    keys Enter
    wait_for "INPUT MENU"
    keys 3
    wait_for "Exchange rates for this period"
    keys Tab 5 Tab Escape
    wait_for "INPUT MENU"
    keys Escape
    wait_for "TO CONTINUE MAKE A SELECTION"
    new=$(screen | grep -E "^ *│ *SUDMARK" | awk '{print $3}')
    [ -n "$new" ] && [ "$new" != "$old" ] || fail "final cash stayed $old after the rate change (now '$new')"
    keys Escape
    expect_restored 0
    ;;
planner_form)
    run_planner
    keys Enter
    wait_for "INPUT MENU"
    keys 4
    wait_for "FORMS INPUT BY OTHER PARTIES"
    keys 1
    wait_for "ADD A FORM"
    keys 1
    wait_for "H3  BANK LOAN"
    keys 3 Tab 1 Tab 100 Tab 50 Tab 20 Tab 2 F10
    wait_for "ADD A FORM"
    keys Escape
    wait_for "FORMS INPUT BY OTHER PARTIES"
    grep -q "^H3" "$WORK/DECFOR.OTH" || fail "the H3 form was not stored"
    keys Escape Escape
    wait_for "TO CONTINUE MAKE A SELECTION"
    keys Escape
    expect_restored 0
    ;;
planner_print_all)
    run_planner
    keys Right Right Enter
    wait_for "5\. All"
    keys 5
    wait_for "5\. All"
    wait_gone "PRINTING"
    [ -s "$WORK/printout.txt" ] || fail "nothing was printed"
    keys Escape Escape
    expect_restored 0
    ;;
travonal_chart)
    cp "$SAMPLE"/* "$WORK"/
    start_session 100 30 "PATH='$BIN':\$PATH '$SCRMGR' --screens '$SCREENS' '$BIN/TRAVONAL' 2>'$WORK/stderr'"
    wait_for "Press Enter to start"
    keys Enter
    wait_for "Sales and marketing cost"
    keys Enter
    wait_for "CHOOSE THE AREA"
    keys Enter
    wait_for "CHOOSE THE PRODUCT"
    keys Enter
    wait_for "Press any key to go back" 20
    ls "$WORK" | grep -qi '^G1\.PNG$' || fail "no chart image"
    keys x
    wait_for "\[Table\]"
    keys Right Right Right Enter
    wait_for "^ +1 +[0-9]+\.[0-9][0-9]"
    keys Escape
    wait_for "Sales and marketing cost"
    keys q Enter
    expect_restored 0
    ;;
ctrl_c)
    run_planner
    keys C-c
    expect_restored 130
    grep -q "interrupted" "$WORK/stderr" || fail "no word about the interruption"
    ;;
child_killed)
    run_planner
    child=$(managed_program)
    [ -n "$child" ] && grep -q cashplan "/proc/$child/cmdline" || fail "no planner process"
    kill -9 "$child"
    expect_restored 137
    ;;
manager_signals)
    # SIGTERM goes through the orderly restore, a crash through the
    # signal-safe one; both stop the program too.
    for signal in TERM SEGV; do
        run_planner
        shell=$($T display -p -t e2e '#{pane_pid}')
        manager=$(children_of "$shell" | head -1)
        child=$(children_of "$manager" | head -1)
        kill -s "$signal" "$manager"
        [ "$signal" = TERM ] && expect_restored 143 || expect_restored 139
        sleep 0.3
        [ -d "/proc/$child" ] && ! grep -q '^State:.*Z' "/proc/$child/status" && fail "the planner survived SIG$signal"
        $T kill-server
        sleep 0.2
    done
    ;;
child_message)
    start_session 100 30 "FAKE_CHILD_FAIL=1 '$SCRMGR' --screens '$SCREENS' '$FAKE'"
    wait_for "C A S H - F L O W"
    keys Enter
    expect_restored 4
    screen | grep -q "fake child: giving up" || fail "the program's message is not shown after the restore"
    ;;
relaunch)
    # Typed at a terminal, the program starts itself under the screen manager.
    start_session 100 30 "FAKE_CHILD_RELAUNCH=1 FAKE_CHILD_FAIL=1 '$FAKE'"
    wait_for "C A S H - F L O W"
    keys Escape
    expect_restored 4
    screen | grep -q "fake child: giving up" || fail "the program's message is not shown after the restore"
    ;;
small_terminal)
    start_session 70 20 "FAKE_CHILD_FAIL=1 '$SCRMGR' --screens '$SCREENS' '$FAKE'"
    wait_for "needs a terminal of at least 80 x 25"
    $T resize-window -t e2e -x 100 -y 30
    wait_for "C A S H - F L O W"
    keys Escape
    expect_restored 4
    ;;
*)
    echo "unknown case $case_name" >&2
    exit 2
    ;;
esac
echo "ok $case_name"
