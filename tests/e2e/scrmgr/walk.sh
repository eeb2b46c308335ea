#!/usr/bin/env bash
# A participant's walk through both programs at 80 x 25 in tmux: every
# screen the walk reaches is waited for (polling, never a fixed sleep) and
# checked for what it must and must not show.
#   walk.sh CASE SCRMGR SCREENS BIN_DIR SAMPLE_DIR
set -u
case_name=$1 SCRMGR=$2 SCREENS=$3 BIN=$4 SAMPLE=$5
source "$(dirname "$0")/tmux_lib.sh"
command -v tmux >/dev/null || { echo "tmux is not installed"; exit 77; }

press() { $T send-keys -t e2e "$@"; }
# Keys, then the screen they lead to.
step() {
    local pattern=$1
    shift
    press "$@"
    wait_for "$pattern" 20
}
shows() { screen | grep -Eq -- "$1" || fail "the screen does not show: $1"; }
lacks() { screen | grep -Eq -- "$1" && fail "the screen still shows: $1"; return 0; }
row() { screen | sed -n "${1}p"; }
# The text the highlight is on (black on cyan in our terminal colours).
highlighted() {
    $T capture-pane -p -e -t e2e | sed -n 's/.*\x1b\[30m\x1b\[46m\([^\x1b]*\).*/\1/p' | head -1
}
expect_highlight() {
    local waited=0
    while [ "$(highlighted)" != "$1" ]; do
        sleep 0.1
        waited=$((waited + 1))
        [ "$waited" -ge 100 ] && fail "the highlight is on '$(highlighted)', not on '$1'"
    done
}

run_planner() {
    cp "$SAMPLE"/* "$WORK"/
    start_session 80 25 "SUITE_PRINTER=$WORK/PRN '$SCRMGR' --screens '$SCREENS' '$BIN/cashplan' 2>'$WORK/stderr'"
    wait_for "Press Enter to start"
    step "TO CONTINUE MAKE A SELECTION" Enter
}

case "$case_name" in
planner)
    run_planner
    # The main menu's message stays with the main menu.
    step "INPUT MENU" Enter
    lacks "TO CONTINUE"
    step "FORMS INPUT BY OTHER PARTIES" 4
    lacks "TO CONTINUE"
    step "ADD A FORM" 1
    step "H3  BANK LOAN" 1
    lacks "TO CONTINUE"
    press 3 Tab 1 Tab 100 Tab 50 Tab 20 Tab 2
    step "ADD A FORM" F10
    step "FORMS INPUT BY OTHER PARTIES" Escape
    # The delete confirmation: its own keys on the help line, the form's
    # amounts still in sight.
    step "Bank Loan" 3
    step "Delete this form\?" Enter
    row 23 | grep -q "keep the form" || fail "the help line does not show the confirmation's keys: $(row 23)"
    lacks "\[F10\] store"
    shows "100"
    step "DELETE FORMS" Escape
    step "FORMS INPUT BY OTHER PARTIES" Escape
    # Erase all, then the notice that nothing is stored: the answer given
    # in the confirmation went with it.
    step "Erase ALL stored forms\?" 4
    press Right
    wait_for "YES, delete"
    step "FORMS INPUT BY OTHER PARTIES" Enter
    step "No forms of other parties are stored" 2
    lacks "YES, delete"
    step "FORMS INPUT BY OTHER PARTIES" Enter
    step "INPUT MENU" Escape
    step "TO CONTINUE MAKE A SELECTION" Escape
    # The print pop-up: its keys on the help line; where the report went.
    step "5\. All" Right Right Enter
    row 23 | grep -q "\[Enter\] print" || fail "the help line does not show the print keys: $(row 23)"
    lacks "\[Esc\] quit"
    step "Report printed to .*PRN, [0-9]+ pages" 1
    [ -s "$WORK/PRN" ] || fail "nothing was printed"
    step "TO CONTINUE MAKE A SELECTION" Escape
    lacks "Report printed"
    # View -> NORVALE -> MARK -> BACK: the currency list comes back exactly.
    step "VIEW AREA OR HOME OFFICE" Left Enter
    step "Currency" Enter
    wait_for "◄"
    before=$(screen)
    step "Statement" Down Enter
    press 4
    wait_gone "Statement"
    [ "$(screen)" = "$before" ] || fail "the currency list came back changed; before:
$before"
    step "VIEW AREA OR HOME OFFICE" Escape
    step "TO CONTINUE MAKE A SELECTION" Escape
    press Escape
    expect_restored 0
    ;;
interrupted)
    run_planner
    press C-c
    expect_restored 130
    grep -q "changes of this run .* were not saved" "$WORK/stderr" || fail "no word on what was lost: $(cat "$WORK/stderr")"
    ;;
drive)
    mkdir "$WORK/disk"
    start_session 80 25 "'$SCRMGR' --screens '$SCREENS' --drive A='$WORK/disk' '$BIN/cashplan' 2>'$WORK/stderr'"
    wait_for "Press Enter to start"
    step "is not in" Enter
    shows "$WORK"
    shows "A: $WORK/disk"
    row 23 | grep -q "Type the drive letter" || fail "the help line does not show the question's keys: $(row 23)"
    step "Drive Q: is not set" q Enter
    step "Drive A: is set, but its folder does not hold the file either" a Enter
    press Escape
    expect_restored 0
    [ -z "$(ls "$WORK/disk")" ] || fail "the drive question wrote into the drive"
    ;;
charts)
    cp "$SAMPLE"/* "$WORK"/
    start_session 80 25 "PATH='$BIN':\$PATH '$SCRMGR' --screens '$SCREENS' '$BIN/TRAVONAL' 2>'$WORK/stderr'"
    wait_for "Press Enter to start"
    step "Sales and marketing cost" Enter
    step "CHOOSE THE AREA" Enter
    step "CHOOSE THE PRODUCT" Enter
    step "Press any key to go back" Enter
    step "HSGRUN.EXE draws the chart" x
    # The bar keeps the chart kind chosen last.
    expect_highlight "[Bars]"
    step "Press any key to go back" Right Right Enter
    step "HSGRUN.EXE draws the chart" x
    expect_highlight "[Lines]"
    step "^ +1 +[0-9]+\.[0-9][0-9]" Right Enter
    expect_highlight "[Table]"
    step "File name:" Right Enter
    press w o r k . c s v
    step "Worksheet saved as WORK.CSV" Enter
    [ -s "$WORK/WORK.CSV" ] || fail "no worksheet file"
    step "File name:" Enter
    step "No file name given: nothing was saved" Enter
    step "Sales and marketing cost" Escape
    # The ratio screen: the arrows go between the C and I ticks of a row.
    step "PERFORMANCE ANALYSIS" m Enter
    press Space Right Space
    wait_for "ROI +\[Y\]\[Y\]"
    press Left Space
    wait_for "ROI +\[ \]\[Y\]"
    step "Sales and marketing cost" Escape
    press q Enter
    expect_restored 0
    ;;
no_graph_program)
    cp "$SAMPLE"/* "$WORK"/
    start_session 80 25 "SUITE_GRAPH_PROGRAM='$WORK/NO-SUCH.EXE' '$SCRMGR' --screens '$SCREENS' '$BIN/TRAVONAL' 2>'$WORK/stderr'"
    wait_for "Press Enter to start"
    step "Sales and marketing cost" Enter
    step "CHOOSE THE AREA" Enter
    step "CHOOSE THE PRODUCT" Enter
    step "HSGRUN.EXE not found .*no chart was drawn" Enter
    lacks "The chart is shown"
    step "Sales and marketing cost" Escape
    press q Enter
    expect_restored 0
    ;;
*)
    echo "unknown case $case_name" >&2
    exit 2
    ;;
esac
echo "ok $case_name"
