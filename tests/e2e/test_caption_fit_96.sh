#!/bin/bash
# Every catalogue translation fits its button or radio button at 96 DPI,
# measured in the wizard's own font on each page of the wizard.
set -euo pipefail
here=$(dirname "$0")
source "$here/lib/wine.sh"
e2e_begin
source "$here/lib/installer.sh"
source "$here/lib/code_pages.sh"
captions_fit_every_language
