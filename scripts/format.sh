#!/usr/bin/env bash
# Formats the project's own C++ sources; with --check only reports files that differ.
# The sources are those git knows (tracked or new, not ignored), so the script runs in a git
# checkout only. Versions of clang-format format differently: version 14 is required, called by
# its versioned name (scripts/deps.sh installs it); CLANG_FORMAT names another program of that
# version.
set -euo pipefail
cd "$(dirname "$0")/.."
required_major=14
clang_format=${CLANG_FORMAT:-clang-format-$required_major}
if ! version=$("$clang_format" --version 2>/dev/null); then
    echo "error: $clang_format not found; clang-format $required_major is required" >&2
    exit 1
fi
if ! [[ $version =~ version\ ([0-9]+)\. ]] || [ "${BASH_REMATCH[1]}" != "$required_major" ]; then
    echo "error: clang-format $required_major is required, $clang_format is: $version" >&2
    exit 1
fi
# Outside a git checkout the list cannot be made: that fails instead of checking nothing.
if ! list=$(git ls-files -co --exclude-standard -- '*.cpp' '*.h'); then
    echo "error: the sources are listed by git, and $(pwd) is not a git checkout" >&2
    exit 1
fi
mapfile -t files < <(grep -v '^build' <<<"$list" || true)
if [ ${#files[@]} -eq 0 ] || [ -z "${files[0]}" ]; then
    echo "error: git lists no C++ source in $(pwd)" >&2
    exit 1
fi
if [ "${1:-}" = "--check" ]; then
    "$clang_format" --dry-run --Werror "${files[@]}"
else
    "$clang_format" -i "${files[@]}"
fi
