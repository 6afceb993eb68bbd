#!/bin/bash
# Every catalogue translation fits its button or radio button at 144 DPI,
# measured in the wizard's own font on each page of the wizard.
source "$(dirname "$0")/lib/begin.sh"
source "$here/lib/code_pages.sh"
reg_set 'HKCU\Control Panel\Desktop' LogPixels REG_DWORD 144
captions_fit_every_language
