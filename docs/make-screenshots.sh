#!/usr/bin/env bash
# Renews the README's screenshots in docs/images with the demo:
#   docs/make-screenshots.sh [build dir, default build/release]
# Needs the word list of Debian's wamerican package.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
demo=${1:-$root/build/release}/bin/zelcompletion-demo
words=/usr/share/dict/american-english
[ -x "$demo" ] || { echo "no demo at $demo: build first (scripts/demo)" >&2; exit 1; }
[ -r "$words" ] || { echo "$words missing: apt-get install wamerican" >&2; exit 1; }

# A configuration of its own, so that no history of the user's shows up.
config=$(mktemp -d)
trap 'rm -rf "$config"' EXIT
for shot in none:compl manual:compl auto:compl shortauto:elep dropdown:compl dropdownauto:compl; do
    mode=${shot%%:*}
    prefix=${shot#*:}
    env -u DISPLAY -u WAYLAND_DISPLAY XDG_CONFIG_HOME="$config" "$demo" --items "$words" \
        --mode "$mode" --prefix "$prefix" --screenshot "$root/docs/images/mode-$mode.png" >/dev/null
done
# The QML example, over its own word list.
quick=${1:-$root/build/release}/bin/zelcompletion-quick-example
if [ -x "$quick" ]; then
    env -u DISPLAY -u WAYLAND_DISPLAY QT_QUICK_CONTROLS_STYLE=Basic "$quick" --prefix ap \
        --screenshot "$root/docs/images/quick-field.png" >/dev/null
fi
for shot in prefix:xylo wordstart:phone substring:lophon fuzzy:xlphn all:phon; do
    kind=${shot%%:*}
    prefix=${shot#*:}
    env -u DISPLAY -u WAYLAND_DISPLAY XDG_CONFIG_HOME="$config" "$demo" --items "$words" \
        --match "$kind" --prefix "$prefix" --screenshot "$root/docs/images/match-$kind.png" >/dev/null
done
echo "$root/docs/images"
