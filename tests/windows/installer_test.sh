#!/usr/bin/env bash
# The Windows packages as a user meets them: cpack builds the zip and the
# installer; the installer is run silently under wine, then the uninstaller.
# Usage: installer_test.sh BUILD_DIR RUN_SHORTCUT (its wine prefix is
# BUILD_DIR/prefix; RUN_SHORTCUT starts a shortcut as a double click would).
set -euo pipefail
build=$1
run_shortcut=$2
export WINEPREFIX=$build/prefix WINEDEBUG=-all
fail() { echo "installer test: $*" >&2; exit 1; }

cd "$build"
cpack >/dev/null
zip=$(ls aggression-inventory-*-win64.zip) || fail "no zip"
installer=$(ls aggression-inventory-*-win64.exe) || fail "no installer"
listing=$(unzip -l "$zip")
for f in aggression-inventory.exe aggression-inventory-export.exe aggression-inventory-results.exe README.txt; do
  grep -q "/$f\$" <<<"$listing" || fail "$f not in $zip"
done
file -b "$installer" | grep -q "PE32+" || fail "$installer is no 64-bit program"

user=$(ls -d "$WINEPREFIX"/drive_c/users/*/AppData/.. | grep -v /Public/ | head -1)
app="$user/AppData/Local/Programs/aggression-inventory"
product="Методика диагностики агрессии"
menu="$user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/$product"
protocols="$user/Documents/aggression-inventory"
rm -rf "$app" "$menu" "$protocols" "$WINEPREFIX/drive_c/Tools&Apps"

# An earlier version's Start-menu folder, named after the package, goes.
old_menu="$(dirname "$menu")/aggression-inventory"
mkdir -p "$old_menu"
: >"$old_menu/README.lnk"
wine "$installer" /S || fail "the installer failed"
wineserver -w
[ ! -e "$old_menu" ] || fail "the earlier Start-menu folder is left: $(ls "$old_menu")"
for f in aggression-inventory.exe aggression-inventory-export.exe aggression-inventory-results.exe README.txt \
  uninstall.exe; do
  [ -f "$app/$f" ] || fail "$f not installed"
done
# The installer's own copy: the zip's was stripped apart, and the strip
# stamps the time into the file's header.
packaged=$(ls _CPack_Packages/win64/NSIS/*/aggression-inventory.exe)
cmp -s "$app/aggression-inventory.exe" "$packaged" ||
  fail "the installed program is not the packaged one: $(cmp "$app/aggression-inventory.exe" "$packaged" 2>&1;
    stat -c '%n %s bytes %y' "$app/aggression-inventory.exe" "$packaged")"
[ -d "$protocols" ] || fail "no folder for the protocols in Documents"
# The uninstall entry, as Settings > Apps shows it: the program's icon, its
# publisher, and the size installed in KB (within rounding of the files').
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\aggression-inventory'
entry=$(wine reg query "$key" | tr -d '\r') || fail "no uninstall entry"
value() { sed -n "s/^ *$1 *REG_[A-Z]* *//p" <<<"$entry"; }
[ "$(value DisplayIcon)" = "$(winepath -w "$app")\aggression-inventory.exe" ] || fail "uninstall entry's icon: $entry"
[ "$(value Publisher)" = aggression-inventory ] || fail "uninstall entry's publisher: $entry"
# reg query writes the console's code page, where Cyrillic is "?": the
# name from regedit's export, UTF-16.
wine regedit /E 'C:\entry.reg' "HKEY_CURRENT_USER\\${key#HKCU\\}" || fail "regedit cannot export the entry"
grep -qx "\"DisplayName\"=\"$product\"" <(iconv -f UTF-16 -t UTF-8 "$WINEPREFIX/drive_c/entry.reg" | tr -d '\r') ||
  fail "uninstall entry's name: $(iconv -f UTF-16 -t UTF-8 "$WINEPREFIX/drive_c/entry.reg")"
kb=$(( ($(find "$app" -type f -printf '%s+')0) / 1024 ))
size=$(( $(value EstimatedSize) ))
[ "$size" -ge $((kb - 2)) ] && [ "$size" -le $((kb + 2)) ] || fail "uninstall entry's size $size KB, installed $kb KB"
shortcut="$menu/Методика диагностики агрессии.lnk"
[ -f "$shortcut" ] || fail "no Start-menu shortcut"
# The shortcut's strings: its target, and the folder it starts in, where
# protokol.txt is written.
strings=$(strings -el "$shortcut")
grep -q 'aggression-inventory\.exe$' <<<"$strings" || fail "the shortcut does not start the program"
grep -qx '.*\\Documents\\aggression-inventory' <<<"$strings" ||
  fail "the shortcut does not start in Documents\\aggression-inventory: $strings"

# The results entry, started in the protocols folder: with no protocol yet
# it says so and writes nothing; an output it cannot write is told; with a
# protocol it writes the workbook and the report there and opens the report
# through the .html association (here a recorder, no browser), and only then.
results="$menu/Результаты (Excel и отчёт).lnk"
[ -f "$results" ] || fail "no Start-menu entry for the results"
opened="$WINEPREFIX/drive_c/opened.txt"
rm -f "$opened"
wine reg add 'HKCR\htmlfile\shell\open\command' /ve /d 'C:\windows\system32\cmd.exe /c echo %1>C:\opened.txt' /f \
  >/dev/null
run_results() { said=$(wine "$run_shortcut" "$(winepath -w "$results")" </dev/null 2>&1) && status=0 || status=$?; }
run_results
[ "$status" -eq 3 ] && grep -q '^No protocols yet' <<<"$said" ||
  fail "no message for no protocol (exit status $status): $said"
[ -z "$(ls "$protocols")" ] || fail "written with no protocol: $(ls "$protocols")"
# An empty protokol.txt (a first protocol that could not be saved) holds none.
: >"$protocols/protokol.txt"
run_results
[ "$status" -eq 3 ] && grep -q '^No protocols yet' <<<"$said" ||
  fail "no message for an empty protokol.txt (exit status $status): $said"
[ "$(ls "$protocols")" = protokol.txt ] || fail "written from an empty protokol.txt: $(ls "$protocols")"
cp "$(dirname "$0")/../fixtures/sample-protocol.txt" "$protocols/protokol.txt"
mkdir "$protocols/results.xlsx"
run_results
[ "$status" -eq 2 ] && grep -q '^Nothing was written' <<<"$said" ||
  fail "a workbook that cannot be written is not told (exit status $status): $said"
rmdir "$protocols/results.xlsx"
[ ! -e "$opened" ] || fail "the report was opened with nothing written: $(cat "$opened")"
run_results
[ "$status" -eq 0 ] || fail "the results entry failed (exit status $status): $said"
[ "$(head -c 2 "$protocols/results.xlsx" 2>/dev/null)" = PK ] || fail "no workbook written: $said"
[ "$(head -c 4 "$protocols/results.sav" 2>/dev/null)" = '$FL2' ] || fail "no SPSS data file written: $said"
grep -q '</html>' "$protocols/report.html" 2>/dev/null || fail "no report written: $said"
for _ in $(seq 50); do [ -s "$opened" ] && break; sleep 0.2; done
grep -qi '\\Documents\\aggression-inventory\\report\.html' "$opened" 2>/dev/null ||
  fail "the report was not opened: $(cat "$opened" 2>&1)"
# The installed README, in both its languages, leads to the Start-menu
# entry by its folder's name and has an entry for every file the results
# entry wrote.
readme=$(tr -d '\r' <"$app/README.txt")
for way in "«Пуск» -> «$product» -> «$product»" "Start menu -> \"$product\""; do
  tr -s ' \n' '  ' <<<"$readme" | grep -qF -- "$way" || fail "README.txt does not lead to the Start-menu entry: no '$way'"
done
for f in "$protocols"/*; do
  f=$(basename "$f")
  [ "$f" = protokol.txt ] || [ "$(grep -cE "^ +${f//./\\.}  " <<<"$readme")" -eq 2 ] ||
    fail "README.txt does not describe $f in both languages"
done

# A protocol written meanwhile stays when the program goes.
printf 'protocol\r\n' >"$protocols/protokol.txt"
wine "$app/uninstall.exe" /S || fail "the uninstaller failed"
wineserver -w  # it goes on as a copy of itself
[ ! -e "$app" ] || fail "left behind: $(ls "$app")"
[ ! -e "$menu" ] || fail "Start-menu entries left behind"
[ "$(cat "$protocols/protokol.txt")" = $'protocol\r' ] || fail "the uninstaller removed the protocols"

# Installed twice over itself into a folder whose path holds a & (as the
# user's name may), the export shortcut's prompt still finds the exporter.
wine "$installer" /S '/D=C:\Tools&Apps\aggression-inventory' || fail "the installer failed in a folder with &"
wineserver -w
wine "$installer" /S '/D=C:\Tools&Apps\aggression-inventory' || fail "the installer failed over itself"
wineserver -w
app="$WINEPREFIX/drive_c/Tools&Apps/aggression-inventory"
[ -f "$app/aggression-inventory-export.exe" ] || fail "not installed into the folder with &"
prompt=$(printf 'aggression-inventory-export protokol.txt --output results.csv\r\nexit\r\n' |
  wine "$run_shortcut" "$(winepath -w "$menu/Экспорт протоколов (командная строка).lnk")" 2>&1) ||
  fail "the export shortcut's prompt failed: $prompt"
grep -q '^Usage: aggression-inventory-export' <<<"$prompt" || fail "the export shortcut finds no exporter: $prompt"
head -c 14 "$protocols/results.csv" 2>/dev/null | grep -q '^file,protocol,' ||
  fail "the exporter command in the shortcut's prompt wrote no CSV: $prompt"
wine "$app/uninstall.exe" /S || fail "the uninstaller failed in the folder with &"
wineserver -w
[ ! -e "$app" ] || fail "left behind: $(ls "$app")"
[ ! -e "$menu" ] || fail "Start-menu entries left behind"
if wine reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\aggression-inventory' >/dev/null 2>&1; then
  fail "the uninstall registry key is left behind"
fi
echo "installed, started in $protocols, uninstalled; $(stat -c %s "$installer") bytes"
