#!/usr/bin/env bash
# scripts/deps against stand-ins for dpkg-query, apt-cache, apt-get and sudo
# that say which packages are missing, which the release has, and whether
# the install fails: the size line before the install, apt's and dpkg's
# lines kept back unless it fails, and a release without wine.
set -euo pipefail
src=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fake=$tmp/bin
mkdir -p "$fake"
cat >"$fake/dpkg-query" <<'EOF'
#!/bin/sh
for p; do :; done
case " $FAKE_MISSING " in *" $p "*) exit 1 ;; esac
printf 'install ok installed'
EOF
cat >"$fake/apt-cache" <<'EOF'
#!/bin/sh
for p; do :; done
case " $FAKE_UNAVAILABLE " in *" $p "*) exit 0 ;; esac
echo "Package: $p"
# As much as a real record and more, past what a pipe holds.
i=0
while [ $i -lt 2000 ]; do echo " a line of the package's description, as long as such lines are"; i=$((i + 1)); done
EOF
cat >"$fake/apt-get" <<'EOF'
#!/bin/sh
echo "apt-get $*" >>"$FAKE_CALLS"
case " $* " in *" update "*) exit 0 ;; esac
echo "Reading package lists..."
echo "Need to get 5 MB of archives."
echo "After this operation, 9 MB of additional disk space will be used."
for i in 1 2 3; do echo "Unpacking package$i ..."; echo "Setting up package$i ..."; done
[ -z "$FAKE_FAIL" ] || { echo "E: Sub-process /usr/bin/dpkg returned an error code (1)"; exit 100; }
EOF
printf '#!/bin/sh\nexec "$@"\n' >"$fake/sudo"
chmod +x "$fake"/*

status=0
check() {
  local name=$1 missing=$2 unavailable=$3 fail=$4 want_status=$5 want_install=$6
  local got=0
  : >"$tmp/calls"
  PATH=$fake:$PATH TMPDIR=$tmp FAKE_CALLS=$tmp/calls FAKE_MISSING=$missing FAKE_UNAVAILABLE=$unavailable \
    FAKE_FAIL=$fail "$src/scripts/deps" test >"$tmp/out" 2>"$tmp/err" || got=$?
  local install
  install=$(sed -n 's/^apt-get .* install .*--no-install-recommends //p' "$tmp/calls")
  bad() { echo "FAIL $name: $*"; echo "-- out:"; cat "$tmp/out"; echo "-- err:"; cat "$tmp/err"; status=1; }
  [ "$got" -eq "$want_status" ] || bad "status $got, not $want_status"
  [ "$install" = "$want_install" ] || bad "installed '$install', not '$want_install'"
  if [ -n "$want_install" ]; then
    [ "$(grep -c '^scripts/deps: Need to get 5 MB of archives. After this operation, 9 MB' "$tmp/out")" -eq 1 ] ||
      bad "no single line with the sizes"
  fi
  if [ "$fail" ]; then
    grep -q '^Unpacking package1' "$tmp/err" || bad "a failed install does not show dpkg's lines"
  else
    ! grep -q 'Unpacking' "$tmp/out" "$tmp/err" || bad "dpkg's lines shown"
  fi
  case "$unavailable" in
    *wine*) grep -q 'no wine package' "$tmp/out" || bad "no word of wine's absence" ;;
  esac
}

#     case                      missing          unavailable  fail  status  installed
check "one missing"             "tidy"           ""           ""    0       "tidy"
check "install fails"           "tidy"           ""           1     1       "tidy"
check "no wine in the release"  "tidy wine wine64" "wine wine64" "" 0       "tidy"
check "wine there"              "tidy wine"      ""           ""    0       "wine tidy"
check "only wine, none there"   "wine wine64"    "wine wine64" ""   0       ""
# Only wine missing and none in the release: no apt-get update either.
[ ! -s "$tmp/calls" ] || { echo "FAIL only wine: apt-get called: $(cat "$tmp/calls")"; status=1; }
check "nothing missing"         ""               ""           ""    0       ""
exit "$status"
