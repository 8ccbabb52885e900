#!/usr/bin/env bash
# Loads the bash completion script of orvane (the file given) and completes
# typed command lines as bash would, checking what is offered.
# Usage: CompletionTest.sh <orvane.bash>
set -uo pipefail
source "$1" || { echo "cannot load $1"; exit 1; }
failures=0

# The words bash offers for the command line "$@", the last word being typed.
offered() {
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _orvane 2>/dev/null
  printf '%s\n' "${COMPREPLY[@]}"
}

# expect WORD COMMAND-LINE...: WORD is among the words offered.
expect() {
  local want="$1"
  shift
  if ! offered "$@" | grep -qx -- "$want"; then
    echo "completing '$*': '$want' not offered (offered: $(offered "$@" | tr '\n' ' '))"
    failures=$((failures + 1))
  fi
}

# refuse WORD COMMAND-LINE...: WORD is not offered.
refuse() {
  local unwanted="$1"
  shift
  if offered "$@" | grep -qx -- "$unwanted"; then
    echo "completing '$*': '$unwanted' offered"
    failures=$((failures + 1))
  fi
}

expect tank-response orvane tank-
expect make-example orvane ma
expect --theta orvane tank-response --config x.xml --th
expect --table orvane tank-response --ta
expect --root orvane em-ratio --ro
expect --format orvane root dump --fo
expect json orvane muon-profile --format j
expect electron orvane pe --particle e
expect build orvane pe b
expect ls orvane root l
expect skelmar orvane make-example sk
expect --tracks orvane make-example skelmar --tr
expect bash orvane completion b
# The generators' names of 0.1.0 are gone.
refuse tabular-tank-data orvane tab
refuse --grid orvane make-example skelmar --gr
# After an option that takes a file, file names are offered.
cd "$(dirname "$1")"
expect orvane.bash orvane tank-response --config orvane.b

if [ "$failures" -ne 0 ]; then
  echo "$failures completions wrong"
  exit 1
fi
echo "all completions offered as expected"
