#!/usr/bin/env bash
# The installer's and the uninstaller's pages as a user goes through them,
# under Xvfb: in Russian under a Russian wine locale, in English under
# another. Each page is waited for by its window's title, which says the
# language, and a screenshot of it is left in SHOTS/ (ru-1-folder.png and
# on) to be looked at.
# Usage: installer_pages.sh BUILD_DIR SHOTS (the wine prefix is
# BUILD_DIR/prefix).
set -euo pipefail
build=$1
shots=$2
export WINEPREFIX=$build/prefix WINEDEBUG=-all
fail() { echo "installer pages: $*" >&2; exit 1; }
for tool in Xvfb xdotool import; do
  command -v "$tool" >/dev/null || { echo "installer pages: no $tool; skipped"; exit 77; }
done

cd "$build"
cpack -G NSIS >/dev/null
installer=$(ls "$PWD"/aggression-inventory-*-win64.exe) || fail "no installer"
product="Методика диагностики агрессии"
user=$(ls -d "$WINEPREFIX"/drive_c/users/*/AppData/.. | grep -v /Public/ | head -1)
app="$user/AppData/Local/Programs/aggression-inventory"
rm -rf "$shots"
mkdir -p "$shots"
# wine takes the display language from the Unix locale, which must exist.
locales=$(mktemp -d)
localedef -i ru_RU -f UTF-8 "$locales/ru_RU.UTF-8" >/dev/null 2>&1 || true
[ -f "$locales/ru_RU.UTF-8/LC_CTYPE" ] || { rm -rf "$locales"; echo "installer pages: localedef cannot make ru_RU.UTF-8; skipped"; exit 77; }

# A display of our own, the first free one from :70 on.
display=70
while [ -e /tmp/.X11-unix/X$display ] || [ -e /tmp/.X$display-lock ]; do display=$((display + 1)); done
Xvfb :$display -screen 0 800x600x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'wineserver -k 2>/dev/null || true; kill $xvfb 2>/dev/null || true; rm -rf "$locales"' EXIT
export DISPLAY=:$display
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

# Waits for the window titled $1 (at most 30 s), gives it a moment to draw,
# shows it to $2.png, then presses Enter: the page's default button.
# The press must reach the page; the release need not, as the last page
# closes on the press and newer wine destroys its window at once.
page() {
  local title=$1 shot=$2 window=""
  for _ in $(seq 300); do
    window=$(xdotool search --name "^$title\$" 2>/dev/null | head -1) && [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || fail "no page titled \"$title\"; windows: $(xdotool search --name . getwindowname %@ 2>/dev/null | tr '\n' '|')"
  sleep 1.5
  import -window root "$shots/$shot.png"
  xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
  xdotool keydown --window "$window" Return || fail "page \"$title\" took no Enter"
  xdotool keyup --window "$window" Return 2>/dev/null || ! xdotool getwindowname "$window" >/dev/null 2>&1 ||
    fail "page \"$title\" took no release of Enter"
}

# language, locale, the two captions, the pages' titles (the folder, done,
# the uninstall's confirmation), and what the exporter says of a wrong
# option.
run() {
  local language=$1 locale=$2 setup=$3 uninstall=$4 folder=$5 done=$6 confirm=$7 usage=$8
  wineserver -k 2>/dev/null || true
  wineserver -w
  rm -rf "$app"
  LOCPATH=$locales LC_ALL=$locale wine "$installer" &
  page "$setup$folder" "$language-1-folder"
  page "$setup$done" "$language-2-installed"
  wait $! || fail "the installer ($language) failed"
  [ -f "$app/uninstall.exe" ] || fail "nothing installed ($language)"
  # The installed exporter speaks the same language.
  said=$(LOCPATH=$locales LC_ALL=$locale wine "$app/aggression-inventory-export.exe" --rows 2>&1 | tr -d '\r') || true
  grep -qF "$usage" <<<"$said" || fail "the exporter ($language) says: $said"
  # The uninstaller in a wine session of its own, as a user would run it
  # some other day: wine 10 holds the installer's last Enter down, its
  # release having found the page gone, and an uninstaller started in the
  # same session took it and went past its confirmation by itself.
  wineserver -k 2>/dev/null || true
  wineserver -w
  LOCPATH=$locales LC_ALL=$locale wine "$app/uninstall.exe" &
  page "$uninstall$confirm" "$language-3-uninstall"
  page "$uninstall$done" "$language-4-uninstalled"
  wineserver -w
  [ ! -e "$app/aggression-inventory.exe" ] || fail "not uninstalled ($language)"
}

run ru ru_RU.UTF-8 "Установка «$product»" "Удаление «$product»" ": Папка установки" ": Операция завершена" \
  ": Подтверждение" "неизвестный параметр «--rows»"
run en C.UTF-8 "$product Setup" "$product Uninstall" ": Installation Folder" ": Completed" ": Confirmation" \
  "unknown option '--rows'"
echo "the pages in Russian and in English: $(ls "$shots" | tr '\n' ' ')"
