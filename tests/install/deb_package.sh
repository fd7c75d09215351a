#!/usr/bin/env bash
# Builds the Debian package from the build tree, unpacks it into a throw-away
# root, checks what it holds and depends on, and starts the game twice with
# the desktop entry's command (SDL's dummy video and audio drivers): once for
# a new player, once with XDG_DATA_HOME set and a stale archive link left by
# an older installation.
#   deb_package.sh BUILD-FOLDER APP-ID
set -euo pipefail
# The game allows one running copy per network namespace: run in a namespace
# of our own where we may, so that a game someone else runs on this machine
# does not make ours end as a second copy.
if [[ -z ${ZMX_OWN_NETNS:-} ]] && unshare -n true 2>/dev/null; then
  ZMX_OWN_NETNS=1 exec unshare -n bash "$0" "$@"
fi
build=$(readlink -f "$1") id=$2
work=$(mktemp -d)
pid=
cleanup() {
  if [[ -n $pid ]] && kill -0 "$pid" 2>/dev/null; then kill -KILL "$pid"; wait "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

echo "== cpack -G DEB"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/pkg" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack"; }
debs=("$work"/pkg/*.deb)
[[ ${#debs[@]} == 1 && -f ${debs[0]} ]] || fail "expected one .deb, got: ${debs[*]}"
deb=${debs[0]}
echo "$(basename "$deb")"
dpkg-deb -f "$deb" Package Version Architecture Section Depends

echo "== dpkg-deb -c"
dpkg-deb -c "$deb" | awk '{print $1, $NF}' | tee "$work/contents"
expected=(./usr/bin/zumbrix ./usr/libexec/zumbrix/zmx ./usr/share/zumbrix/resource.dat
  "./usr/share/applications/$id.desktop" "./usr/share/metainfo/$id.metainfo.xml"
  ./usr/bin/zmxlobby ./usr/lib/systemd/system/zmxlobby.service)
for size in 16 22 24 32 48 64 128 256; do expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/$id.png"); done
for f in "${expected[@]}"; do grep -q " $f\$" "$work/contents" || fail "the package lacks $f"; done
grep -q '^-rwxr-xr-x \./usr/bin/zumbrix$' "$work/contents" || fail "the launcher is not executable"
grep -q '^-rwxr-xr-x \./usr/bin/zmxlobby$' "$work/contents" || fail "zmxlobby is not executable"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2-2.0-0 zlib1g libc6 libstdc++6; do
  [[ $depends == *"$lib"* ]] || fail "Depends lacks $lib: $depends"
done

root="$work/root"
dpkg-deb -x "$deb" "$root"
desktop-file-validate "$root/usr/share/applications/$id.desktop"
appstreamcli validate --no-net "$root/usr/share/metainfo/$id.metainfo.xml" >/dev/null
command=$(sed -n 's/^Exec=//p' "$root/usr/share/applications/$id.desktop")
[[ -n $command ]] || fail "no Exec line"
touch "$work/unpacked"

# Starts the desktop entry's command with the package's bin/ first on PATH;
# the game must still run after three seconds in `folder`, started from
# the installed program.
start_game() {
  local folder=$1
  shift
  (
    export "$@"
    export PATH="$root/usr/bin:$PATH" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
    # shellcheck disable=SC2086
    exec $command
  ) >"$work/stdout" 2>"$work/stderr" &
  pid=$!
  sleep 3
  if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid" && status=0 || status=$?
    cat "$work/stderr"
    fail "the game ended within three seconds (status $status)"
  fi
  [[ $(readlink "/proc/$pid/exe") == "$root/usr/libexec/zumbrix/zmx" ]] || fail "not the installed game: $(readlink "/proc/$pid/exe")"
  [[ $(readlink "/proc/$pid/cwd") == "$folder" ]] || fail "started in $(readlink "/proc/$pid/cwd"), not $folder"
  [[ -f $folder/config.ini && ! -L $folder/config.ini ]] || fail "no config.ini in $folder"
  grep -q '^keys1=' "$folder/config.ini" || fail "config.ini lacks the settings"
  [[ -L $folder/resource.dat ]] || fail "resource.dat in $folder is not a link"
  [[ $(readlink -f "$folder/resource.dat") == "$root/usr/share/zumbrix/resource.dat" ]] ||
    fail "resource.dat points at $(readlink -f "$folder/resource.dat")"
  if grep -qi 'error\|not found\|cannot' "$work/stderr"; then cat "$work/stderr"; fail "complaints on standard error"; fi
  kill -TERM "$pid"
  wait "$pid" 2>/dev/null || true
  pid=
  echo "started and ran in $folder:"
  ls -l "$folder" | sed 1d
}

echo "== first start: HOME=$work/home, no XDG_DATA_HOME"
mkdir -p "$work/home"
start_game "$work/home/.local/share/zumbrix" HOME="$work/home" XDG_DATA_HOME=

echo "== second start: XDG_DATA_HOME=$work/xdg, a stale link and the player's own settings"
mkdir -p "$work/xdg/zumbrix"
ln -s /nonexistent/resource.dat "$work/xdg/zumbrix/resource.dat"
printf 'fullscreen=0\nmusic=3\n' >"$work/xdg/zumbrix/config.ini"
start_game "$work/xdg/zumbrix" HOME="$work/home" XDG_DATA_HOME="$work/xdg"
grep -qx 'music=3' "$work/xdg/zumbrix/config.ini" || fail "the player's settings were lost"

# Nothing was written beside the installed program.
written=$(find "$root" -newer "$work/unpacked" -not -type d)
[[ -z $written ]] || fail "files written under the installed tree: $written"
echo "PASS"
