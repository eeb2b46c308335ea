#!/usr/bin/env bash
# Every program and tool answers --help, --version and an unknown option the
# same way: help and version on standard output with status 0; an unknown
# option named on the first line of standard error, then the usage, status 2,
# nothing on standard output (so no screen is started) and no file written.
#   command_line_conventions.sh VERSION_FILE BIN_DIR TOOLS_DIR
set -u
version=$(head -1 "$1") bin=$2 tools=$3
work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT
cd "$work" || exit 1

# name | command as typed
table="
cashplan|$bin/cashplan
TRAVONAL|$bin/TRAVONAL
HSGRUN.EXE|$bin/HSGRUN.EXE
scrmgr|$bin/scrmgr
mksample|$bin/mksample
companydata|$bin/companydata
layer_check|$bin/layer_check
prn2pdf|bash $tools/prn2pdf
run-planner|bash $tools/run-planner
run-tests|bash $tools/run-tests
install-deps|bash $tools/install-deps
sanitize-tests|bash $tools/sanitize-tests
fuzz-smoke|bash $tools/fuzz-smoke
"

failures=0
fail() {
    echo "FAIL $name: $*"
    failures=$((failures + 1))
}

while IFS='|' read -r name command; do
    [ -n "$name" ] || continue
    # Standard input is a closed pipe: a program that started anyway would
    # read its end at once instead of waiting.
    $command --help </dev/null >out 2>err
    status=$?
    [ "$status" -eq 0 ] || fail "--help gave status $status"
    grep -q -- "--help" out && grep -q -- "--version" out || fail "--help does not list --help and --version"
    [ -s err ] && fail "--help wrote on standard error: $(head -1 err)"

    $command --version </dev/null >out 2>err
    status=$?
    [ "$status" -eq 0 ] || fail "--version gave status $status"
    grep -q "^$name $version" out || fail "--version printed '$(head -1 out)', not '$name $version'"

    for bad in --no-such-option -Z; do
        $command "$bad" </dev/null >out 2>err
        status=$?
        [ "$status" -eq 2 ] || fail "$bad gave status $status, not 2"
        head -1 err | grep -q -- "$bad" || fail "$bad: first line of standard error '$(head -1 err)' does not name it"
        grep -q -- "--help" err || fail "$bad: no usage after the first line"
        [ -s out ] && fail "$bad wrote on standard output: $(head -c 80 out | tr -d '\001\023\377')"
    done
    left=$(ls -A | grep -v '^out$' | grep -v '^err$')
    [ -z "$left" ] && continue
    fail "left files behind: $left"
    rm -rf -- $left
done <<<"$table"

# The graph program's own arguments still reach it: a file name it cannot
# use is reported as such, while --help never stood for a graph file.
"$bin/HSGRUN.EXE" --help >out 2>err
grep -q -- "--help\.HSD" out err && { name=HSGRUN.EXE; fail "--help was taken for a graph file name"; }

[ "$failures" -eq 0 ] || exit 1
echo "every program and tool follows the command-line conventions"
