#!/usr/bin/env bash
# Proves that the README's test command works on a pristine machine: builds a minimal Debian 12
# root (debootstrap, minbase variant) from this machine's own Debian mirror, clones the committed
# HEAD of this repository into it, and runs `scripts/test.sh` there inside a chroot. Needs root and
# a while (two full builds and every test). Prints the elapsed time; exits non-zero on any failure.
#
#   sudo scripts/check-fresh-machine.sh [ROOT]     ROOT defaults to /var/tmp/korvex-fresh-machine
#
# ROOT is wiped and rebuilt on every run, so it must be empty, missing, or a root this script made.
set -euo pipefail

start=$(date +%s)
repo=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)
head=$(git -C "$repo" rev-parse HEAD)
root=${1:-/var/tmp/korvex-fresh-machine}
marker=.korvex-fresh-machine

fail() {
  echo "check-fresh-machine: $*" >&2
  exit 1
}

[ "$(id -u)" -eq 0 ] || fail "needs root (it runs debootstrap, mount and chroot)"
[ $# -le 1 ] || fail "usage: $0 [ROOT]"

mkdir -p "$root"
root=$(realpath "$root")
case "$root/" in
"$repo"/*) fail "the root $root must not be inside the repository $repo" ;;
/) fail "refusing to use / as the root" ;;
esac

mounted_under() {
  awk -v r="$1" '$5 == r || index($5, r "/") == 1 { print $5 }' /proc/self/mountinfo
}

[ -z "$(mounted_under "$root")" ] || fail "something is still mounted under $root; unmount it first"
if [ -n "$(ls -A "$root")" ]; then
  [ -e "$root/$marker" ] || fail "$root is not empty and was not made by this script; give another folder"
  rm -rf --one-file-system "$root"
  mkdir -p "$root"
fi

# The first Debian mirror that serves bookworm itself, from the one-line or the deb822 sources.
debian_mirror() {
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    awk '$1 == "deb" {
           i = 2; if ($i ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
           if ($(i + 1) == "bookworm") { print $i; exit }
         }' "$f"
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk 'function flush() {
           if (types ~ /(^| )deb( |$)/ && (" " suites " ") ~ / bookworm /) { split(uris, u, " "); print u[1]; exit }
           types = uris = suites = ""
         }
         /^[ \t]*$/ { flush(); next }
         /^#/ { next }
         tolower($1) == "types:" { $1 = ""; types = $0 }
         tolower($1) == "uris:" { $1 = ""; uris = $0 }
         tolower($1) == "suites:" { $1 = ""; suites = $0 }
         END { flush() }' "$f"
  done
}
mirror=$(debian_mirror | sed -n '1{s/^ *//;p}')
[ -n "$mirror" ] || fail "no Debian bookworm mirror in /etc/apt/sources.list or /etc/apt/sources.list.d"

if ! command -v debootstrap >/dev/null; then
  echo "== installing debootstrap"
  DEBIAN_FRONTEND=noninteractive apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap
fi

cleanup() {
  local m
  # Deepest first; lazily if a process still holds one.
  for m in $(mounted_under "$root" | sort -r); do
    umount "$m" 2>/dev/null || umount -l "$m" 2>/dev/null || echo "could not unmount $m" >&2
  done
  local end=$(($(date +%s) - start))
  echo "== elapsed: $((end / 60)) min $((end % 60)) s"
}
trap cleanup EXIT

echo "== minimal Debian 12 root in $root from $mirror"
touch "$root/$marker"
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$root/$marker.debootstrap.log" 2>&1 ||
  { tail -n 40 "$root/$marker.debootstrap.log"; fail "debootstrap failed"; }

echo "== cloning $head"
mkdir -p "$root/root"
git clone --quiet --no-hardlinks "$repo" "$root/root/korvex"
git -C "$root/root/korvex" checkout --quiet --detach "$head"

cp -L /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
mount -t proc proc "$root/proc"
mount --rbind /sys "$root/sys"
mount --make-rslave "$root/sys"
mount --rbind /dev "$root/dev"
mount --make-rslave "$root/dev"

echo "== scripts/test.sh inside the chroot"
chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
  LANG=C.UTF-8 TERM="${TERM:-dumb}" /bin/bash -c 'cd /root/korvex && bash scripts/test.sh'
echo "== the fresh machine built and passed every test"
