#!/bin/bash
# Fails when a file under src/ includes a header of a layer above its own,
# and likewise for the authoring tool under tools/saverpack/. Unit tests
# (*_test.cc) are left out: they may drive a whole run from the top.
# A file's layer is the first folder of LAYERS its path starts with; quoted
# includes ("folder/file.h") are taken from src/. The layers, top first, are
# the tree of docs/architecture.md, which is checked to list the same.
# The tool's layers, top first, are TOOL_LAYERS (folders in one entry stand
# side by side: none includes another; "saverpack" is the command line at
# the top); its includes ("saverpack/host/host_file.h") are taken from
# tools/. The core never includes the tool.
# It then checks the map's names and the stub's list of calls looked up by
# name (below).
#
#   tests/layer_check.sh [REPOSITORY_ROOT]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
LAYERS=(win32 entry wizard uninstall install package lang platform)
TOOL_LAYERS=(saverpack "saverpack/winget saverpack/check" "saverpack/pack saverpack/inspect"
             "saverpack/catalogue saverpack/uninstaller saverpack/screensaver" saverpack/text saverpack/host)

rank() {  # rank PATH: index of its layer in LAYERS, or nothing
    local i
    for i in "${!LAYERS[@]}"; do
        [[ $1 == "${LAYERS[$i]}"/* ]] && { echo "$i"; return 0; }
    done
    return 0
}

documented=$(sed -n '/^## Layers/,/^## /p' "$root/docs/architecture.md" |
    sed -n '/^```/,/^```/p' | sed -n 's#^ *\([a-z0-9_/]*[a-z0-9_]\)/ .*#\1#p' | tr '\n' ' ')
if [[ $documented != "${LAYERS[*]} " ]]; then
    echo "docs/architecture.md lists the layers as: $documented"
    echo "this check knows them as:                ${LAYERS[*]}"
    exit 1
fi

# tool_rank PATH: sets rank to the index in TOOL_LAYERS of the layer of PATH
# (from tools/) and folder to its folder, or both to nothing; a file directly
# in saverpack/ is the top layer.
tool_rank() {
    local i candidate
    rank= folder=
    for i in "${!TOOL_LAYERS[@]}"; do
        ((i == 0)) && continue
        for candidate in ${TOOL_LAYERS[$i]}; do
            [[ $1 == "$candidate"/* ]] && { rank=$i folder=$candidate; return 0; }
        done
    done
    [[ $1 == saverpack/* ]] && rank=0 folder=saverpack
    return 0
}

failures=0
while IFS= read -r file; do
    path=${file#"$root/src/"}
    own=$(rank "$path")
    [[ -n $own ]] || continue
    while IFS= read -r included; do
        other=$(rank "$included")
        if [[ -n $other && $other -lt $own ]]; then
            echo "src/$path includes $included, a layer above its own"
            failures=$((failures + 1))
        fi
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(find "$root/src" \( -name '*.h' -o -name '*.cc' \) ! -name '*_test.cc' | sort)

while IFS= read -r file; do
    path=${file#"$root/"}
    if [[ $path == src/* ]]; then
        own=${#TOOL_LAYERS[@]} own_folder=  # the core, below the whole tool
    else
        tool_rank "${path#tools/}"
        own=$rank own_folder=$folder
    fi
    while IFS= read -r included; do
        tool_rank "$included"
        if [[ -n $rank && $rank -lt $own ]]; then
            echo "$path includes $included, a layer above its own"
            failures=$((failures + 1))
        elif [[ -n $rank && $rank -eq $own && $folder != "$own_folder" ]]; then
            echo "$path includes $included, a layer beside its own"
            failures=$((failures + 1))
        fi
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(find "$root/src" "$root/tools/saverpack" \( -name '*.h' -o -name '*.cc' \) \
         ! -name '*_test.cc' | sort)
if ((failures > 0)); then
    echo "$failures include(s) against the layers"
    exit 1
fi
echo "no file includes a layer above its own (${LAYERS[*]}; ${TOOL_LAYERS[*]})"

# The map names only what exists: every file it names in backquotes
# ("held_file.h", "tests/e2e/lib/wine.sh") is in the tree, by its path or by
# its name in some folder, and every function, type or member name
# ("FindRecordProblems", "FileSystem::CanCreateIn") is a word of the code.
# Names outside the tree (system headers) are listed in OUTSIDE_NAMES.
OUTSIDE_NAMES=" windows.h "
source_folders=("$root/src" "$root/tools" "$root/tests" "$root/bench" "$root/cmake"
                "$root/packaging" "$root/examples")
words=$(grep -rhoE '[A-Za-z_][A-Za-z0-9_]*' "${source_folders[@]}" \
    --include='*.h' --include='*.cc' --include='*.c' --include='*.sh' | sort -u)
files=$(cd "$root" && find . -path ./build -prune -o -type f -print | sed 's#^\./##')
missing=0
while IFS= read -r name; do
    [[ $OUTSIDE_NAMES == *" $name "* ]] && continue
    if [[ $name =~ ^[A-Za-z0-9][A-Za-z0-9_./-]*\.(h|cc|c|sh|py|cmake|in|nsi|rc|manifest)$ ]]; then
        grep -qxF -e "$name" <<<"$files" || grep -qE "(^|/)${name//./\\.}\$" <<<"$files" ||
            { echo "docs/architecture.md names $name, which is no file"; missing=$((missing + 1)); }
    elif [[ $name =~ ^[A-Z][a-z0-9]+[A-Z][A-Za-z0-9]*(::[A-Za-z0-9]+)?$ ]]; then
        for word in ${name//::/ }; do
            grep -qxF -e "$word" <<<"$words" ||
                { echo "docs/architecture.md names $word, which the code does not"; missing=$((missing + 1)); }
        done
    fi
done < <(grep -o '`[^`]*`' "$root/docs/architecture.md" | tr -d '`' | sort -u)
if ((missing > 0)); then
    echo "$missing name(s) of the map not found"
    exit 1
fi
echo "every file and function docs/architecture.md names exists"

# The calls the stub looks up by name (later_calls.h: LaterCall,
# LaterCallLoading, LaterKernelCall) are the calls the stub files' check
# refuses as imports (later_calls in tests/e2e/check_stub_files.sh): a call
# looked up but importable, or refused but no longer looked up, is a list
# gone stale.
looked_up=$(perl -0777 -ne 'while (/\bLater(?:Kernel)?Call(?:Loading)?(?:Address)?\s*(?:<[^;]*?>)?\s*\(\s*(?:"[^"]*"\s*,\s*)?"(\w+)"/g) { print "$1\n" }' \
    $(find "$root/src" \( -name '*.cc' -o -name '*.h' \) ! -name '*_test.cc') | sort -u)
refused=$(sed -n "s/^later_calls='\(.*\)'$/\1/p" "$root/tests/e2e/check_stub_files.sh" | tr '|' '\n' | sort -u)
if [[ -z $looked_up || $looked_up != "$refused" ]]; then
    echo "looked up by name but not refused as imports: $(comm -23 <(echo "$looked_up") <(echo "$refused") | tr '\n' ' ')"
    echo "refused as imports but looked up nowhere:     $(comm -13 <(echo "$looked_up") <(echo "$refused") | tr '\n' ' ')"
    exit 1
fi
echo "the $(wc -l <<<"$looked_up") calls looked up by name are the ones the stub files' check refuses as imports"
