#!/usr/bin/env bash
# The written style, checked: every C++ file as clang-format (.clang-format) would write it, every shell
# script clean under shellcheck, and every commit subject from the commit that added this check on
# shorter than 72 characters (tools/git-hooks/commit-msg checks the same before a commit is made).
#   bash style.sh BUILD_DIR SOURCE_DIR      (the build folder is not used)
set -euo pipefail
cd "$2"
status=0

if [ -d .git ] || [ -f .git ]; then
  mapfile -t cpp < <(git ls-files '*.cpp' '*.h')
  mapfile -t shell < <(git ls-files '*.sh' run test deps.sh .ci/run tools/git-hooks/commit-msg)
else
  mapfile -t cpp < <(find . -path ./build -prune -o -path ./build-asan -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) -print)
  mapfile -t shell < <(find . -path ./build -prune -o -path ./build-asan -prune -o -type f -name '*.sh' -print)
  shell+=(run test deps.sh .ci/run tools/git-hooks/commit-msg)
fi

command -v clang-format >/dev/null || { echo "FAIL: clang-format is not installed (deps.sh lists it)"; exit 1; }
if ! clang-format --dry-run --Werror "${cpp[@]}" 2>"${TMPDIR:-/tmp}/mimi-style.$$"; then
  echo "FAIL: files not in the written style (fix with: clang-format -i FILE):"
  grep -o '^[^:]*:' "${TMPDIR:-/tmp}/mimi-style.$$" | sort -u | sed 's/:$//; s/^/  /'
  status=1
fi
rm -f "${TMPDIR:-/tmp}/mimi-style.$$"
echo "clang-format: ${#cpp[@]} files checked"

command -v shellcheck >/dev/null || { echo "FAIL: shellcheck is not installed (deps.sh lists it)"; exit 1; }
if ! shellcheck -x "${shell[@]}"; then
  echo "FAIL: shellcheck finds fault with the scripts above"
  status=1
fi
echo "shellcheck: ${#shell[@]} scripts checked"

# Commit subjects, from the commit that added this check on (older history stays as it was).
if git rev-parse --git-dir >/dev/null 2>&1; then
  first=$(git log --diff-filter=A --format=%H -- tests/scripts/style.sh | tail -n 1)
  if [ -n "$first" ] && git cat-file -e "$first" 2>/dev/null; then
    long=$({ echo "$first"; git rev-list --ancestry-path "$first..HEAD"; } |
      while read -r commit; do
        subject=$(git log -1 --format=%s "$commit")
        if [ ${#subject} -ge 72 ]; then echo "  ${commit:0:10} (${#subject}) $subject"; fi
      done)
    if [ -n "$long" ]; then
      echo "FAIL: commit subjects of 72 characters or more (details belong in the body):"
      echo "$long"
      status=1
    fi
    echo "commit subjects: checked from ${first:0:10}"
  fi
fi
exit $status
