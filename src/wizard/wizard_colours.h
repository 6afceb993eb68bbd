// Which colours the wizard window takes: the user's high-contrast setting
// wins (system colours only, nothing painted by the window), a dark "apps"
// theme makes it dark, and otherwise it is the classic light wizard.
#pragma once

#include "platform/system_info.h"
#include "platform/wizard_window.h"

namespace scrsetup {

WizardColours ChooseWizardColours(const ColourSettings& settings);

}  // namespace scrsetup
