#!/usr/bin/env bash
# Checks on the sources that no compiler makes: the include rules between the layers, and the
# formatting of every C++ file against .clang-format. Exit status 1 with each offence named.
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root" || exit 1
status=0

offend() {
    echo "check-sources: $1"
    status=1
}

# Layering: save and base know nothing of the application frame; only host/ picks the audio
# backend; includes name folders below src/ or the top, never "src/...".
while IFS= read -r hit; do offend "$hit: save and base must not include app/"; done < <(
    git grep -n -E '#include "app/' -- src/save src/base)
while IFS= read -r hit; do offend "$hit: only host/ includes the audio backends"; done < <(
    git grep -n -E '#include "host/audio/' -- src)
while IFS= read -r hit; do offend "$hit: include the subsystem folder, not src/"; done < <(
    git grep -n -E '#include "src/' -- src host tools tests bench fuzz game)
# A token names a device of one standard library; another may refuse it (libc++ aborts on
# "default"), so randomness comes from RunSeed or a default-constructed device.
while IFS= read -r hit; do offend "$hit: no std::random_device with a token"; done < <(
    git grep -n -E 'random_device *[({] *"' -- src host tools tests bench fuzz game)

# Formatting, with the clang-format the setup installs. Generated tables are left as generated.
if [[ "${RINTO_CHECK_FORMAT:-1}" != 0 ]]; then
    if ! command -v clang-format >/dev/null; then
        offend "clang-format is not installed (scripts/setup.sh installs it)"
    else
        mapfile -t files < <(git ls-files -- '*.cpp' '*.h' | grep -v -E '^src/base/SJISTables\.cpp$')
        unformatted=$(printf '%s\n' "${files[@]}" | xargs -r -P "$(nproc)" -n 32 clang-format --dry-run 2>&1 |
            sed -n -E 's/^([^:]+):[0-9]+:[0-9]+: (warning|error):.*/\1/p' | sort -u)
        for file in $unformatted; do offend "$file: not formatted as .clang-format says (clang-format -i $file)"; done
    fi
fi
exit $status
