#!/bin/bash
# Every catalogue translation fits its button or radio button at 96 DPI,
# measured in the wizard's own font on each page of the wizard.
source "$(dirname "$0")/lib/begin.sh"
source "$here/lib/code_pages.sh"
captions_fit_every_language
