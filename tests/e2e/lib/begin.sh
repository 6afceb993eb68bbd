# The start every installer test shares, sourced as its first command:
#     source "$(dirname "$0")/lib/begin.sh"
# strict mode, `here` (the test's folder), the Wine library, the test's own
# prefix and display (e2e_begin) and the installer library. A test that
# mounts file systems runs in a private mount namespace of its own
# (e2e_private_mounts), asked for by E2E_MOUNTS=private on the same line:
#     E2E_MOUNTS=private source "$(dirname "$0")/lib/begin.sh"
# Settings e2e_begin reads (E2E_SCREEN) are exported before.
set -euo pipefail
here=$(dirname "$0")
source "$here/lib/wine.sh"
if [[ ${E2E_MOUNTS:-} == private ]]; then
    e2e_private_mounts "$@"
fi
e2e_begin
source "$here/lib/installer.sh"
