#!/usr/bin/env bash
# Each Windows program carries the icon and the version resource that
# Explorer's properties and the task manager show: the product's version and
# its name and description in Russian (Cyrillic, not bytes of the wrong code
# page).
# Usage: resources_test.sh WINDRES VERSION PROGRAM.exe...
set -euo pipefail
windres=$1 version=$2
shift 2
for exe; do
  rc=$("$windres" -i "$exe" -O rc) || { echo "$exe: its resources cannot be read" >&2; exit 1; }
  for want in 'RT_GROUP_ICON' 'BLOCK "041904B0"' "VALUE \"ProductVersion\", \"$version\"" \
    "VALUE \"OriginalFilename\", \"$(basename "$exe")\"" 'VALUE "FileDescription", L"\x04' \
    'VALUE "ProductName", L"\x04'; do
    grep -qF "$want" <<<"$rc" || { echo "$exe: no $want in its resources" >&2; exit 1; }
  done
done
