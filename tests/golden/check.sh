#!/usr/bin/env bash
# check.sh MIMI_TRACE GOLDEN_DIR NAME: runs mimi-trace with NAME.args and compares with NAME.trace.
set -euo pipefail
trace_tool=$1 dir=$2 name=$3
read -r -a args < "$dir/$name.args"
# an --input argument names a script in the golden folder
for i in "${!args[@]}"; do
  if [[ ${args[$i]} == --input && $((i + 1)) -lt ${#args[@]} && ${args[i + 1]} != - ]]; then
    args[i + 1]="$dir/${args[i + 1]}"
  fi
  if [[ ${args[$i]} == --ini && $((i + 1)) -lt ${#args[@]} ]]; then
    args[i + 1]="$dir/${args[i + 1]}"
  fi
done
actual=$(mktemp)
trap 'rm -f "$actual"' EXIT
status=0
"$trace_tool" "${args[@]}" > "$actual" || status=$?
echo "exit $status" >> "$actual"
if [[ ${UPDATE_GOLDEN:-0} == 1 ]]; then
  cp "$actual" "$dir/$name.trace"
  echo "updated $name.trace"
  exit 0
fi
if ! diff -u "$dir/$name.trace" "$actual" | head -n 60; then :; fi
cmp -s "$dir/$name.trace" "$actual"
