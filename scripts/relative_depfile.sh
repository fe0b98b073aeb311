#!/usr/bin/env bash
# The compiler launcher of a build whose checkout path holds a character that Ninja's reader
# of dependency files takes for the end of a name (a quote, say; see CMakeLists.txt): runs
# the compiler, then names the checkout and the build folder in its dependency file relative
# to the build folder, where Ninja runs.
# Usage: relative_depfile.sh <source folder> <build folder> <source relative to build> <compiler> <argument>...
src=$1 bin=$2 rel=$3
shift 3
"$@" || exit
dep= prev=
for a in "$@"; do
    if [ "$prev" = -MF ]; then dep=$a; fi
    prev=$a
done
if [ -z "$dep" ] || [ ! -f "$dep" ]; then exit 0; fi
# the compiler's escapes in a dependency file: a blank and # after a backslash, $ doubled
escaped() {
    local p=${1//\\/\\\\}
    p=${p// /\\ }
    p=${p//#/\\#}
    printf '%s' "${p//\$/\$\$}"
}
text=$(< "$dep")
text=${text//"$(escaped "$bin")/"/}
text=${text//"$(escaped "$src")/"/"$rel/"}
printf '%s\n' "$text" >| "$dep"
