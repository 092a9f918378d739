#!/usr/bin/env bash
# The house rules, in seconds, before any build: formatting (clang-format 14 with the checked-in
# .clang-format), layering (tools/check-layering.py) and generated content (make-sections,
# make-hud, make-sounds and make-themes --check). Runs every check, names what fails, exits 1 if any does.
# Installs clang-format and python3 when they are missing.
set -uo pipefail
cd "$(dirname "$0")/.."

command -v python3 > /dev/null && command -v clang-format > /dev/null ||
  bash tools/install-deps.sh clang-format python3 || exit 1

failed=()
step() {  # step NAME COMMAND...: runs one check, timed
  local name=$1 start=$SECONDS
  shift
  if "$@"; then
    echo "check: $name ok ($((SECONDS - start)) s)"
  else
    echo "check: $name FAILED ($((SECONDS - start)) s)"
    failed+=("$name")
  fi
}

# Every C++ file of the tree: tracked or new, not ignored (so no build folders).
cpp_files() {
  if git rev-parse --is-inside-work-tree > /dev/null 2>&1; then
    git ls-files -co --exclude-standard -- '*.cpp' '*.h' | while read -r f; do [ -f "$f" ] && echo "$f"; done
  else
    find . -path './build*' -prune -o -path './.*' -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) -print |
      sed 's|^\./||'
  fi
}

formatting() {
  local format=clang-format
  command -v clang-format-14 > /dev/null && format=clang-format-14
  if ! "$format" --version | grep -q 'version 14\.'; then
    echo "the tree is formatted with clang-format 14; $format is $("$format" --version)"
    return 1
  fi
  local files out status bad
  mapfile -t files < <(cpp_files)
  # One process per group of files, all cores; each misformatted file is named once.
  out=$(printf '%s\0' "${files[@]}" | xargs -0 -n 40 -P "$(nproc)" "$format" --dry-run -Werror 2>&1)
  status=$?
  bad=$(sed -n 's/^\([^ :]*\.\(cpp\|h\)\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' <<< "$out" | sort -u)
  if [ -n "$bad" ]; then
    echo "not formatted with .clang-format (run clang-format -i on them):"
    sed 's/^/  /' <<< "$bad"
    return 1
  fi
  if [ "$status" -ne 0 ]; then
    echo "$format failed:"
    head -20 <<< "$out"
    return 1
  fi
  echo "${#files[@]} files formatted"
}

step formatting formatting
step layering python3 tools/check-layering.py
step sections python3 tools/make-sections.py --check
step hud python3 tools/make-hud.py --check
step sounds python3 tools/make-sounds.py --check
step themes python3 tools/make-themes.py --check

if [ ${#failed[@]} -gt 0 ]; then
  echo "check: failed: ${failed[*]}"
  exit 1
fi
echo "check: every house rule holds"
