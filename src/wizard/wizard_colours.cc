#include "wizard/wizard_colours.h"

namespace scrsetup {
namespace {

constexpr Colour kButtonFace = OfSystem(SystemColour::kButtonFace);
constexpr Colour kButtonText = OfSystem(SystemColour::kButtonText);
constexpr Colour kWindow = OfSystem(SystemColour::kWindow);
constexpr Colour kWindowText = OfSystem(SystemColour::kWindowText);
constexpr Colour kHotLight = OfSystem(SystemColour::kHotLight);

// The wizard as it has always looked: system colours with a blue title and
// link. Only the band, title and link are painted by the window; the
// controls keep the system's look.
constexpr WizardColours kLight = {
    .scheme = ColourScheme::kLight,
    .face = kButtonFace, .face_text = kWindowText,
    .band = kWindow, .band_text = kWindowText, .title = FixedColour(0x0033BC),
    .link = FixedColour(0x0066CC),
    .edit = kWindow, .edit_text = kWindowText,
    .button = kButtonFace, .button_text = kButtonText, .disabled_text = kButtonText,
    .button_edge = kButtonText,
    .progress = kHotLight, .progress_back = kButtonFace,
    .separator = kButtonText,
};

// The user's own contrast colours for everything.
constexpr WizardColours kHighContrast = {
    .scheme = ColourScheme::kHighContrast,
    .face = kButtonFace, .face_text = kButtonText,
    .band = kWindow, .band_text = kWindowText, .title = kWindowText,
    .link = kHotLight,
    .edit = kWindow, .edit_text = kWindowText,
    .button = kButtonFace, .button_text = kButtonText, .disabled_text = kButtonText,
    .button_edge = kButtonText,
    .progress = kHotLight, .progress_back = kWindow,
    .separator = kButtonText,
};

// Near-black greys as the system's own dark windows have them; every text
// with a contrast ratio of at least 4.5 to its background
// (wizard_colours_test.cc).
constexpr WizardColours kDark = {
    .scheme = ColourScheme::kDark,
    .face = FixedColour(0x202020), .face_text = FixedColour(0xFFFFFF),
    .band = FixedColour(0x2B2B2B), .band_text = FixedColour(0xFFFFFF),
    .title = FixedColour(0x99CCFF),
    .link = FixedColour(0x6CB8FF),
    .edit = FixedColour(0x191919), .edit_text = FixedColour(0xFFFFFF),
    .button = FixedColour(0x3A3A3A), .button_text = FixedColour(0xFFFFFF),
    .disabled_text = FixedColour(0x9A9A9A),
    .button_edge = FixedColour(0x8A8A8A),
    .progress = FixedColour(0x4CC2FF), .progress_back = FixedColour(0x3A3A3A),
    .separator = FixedColour(0x454545),
};

}  // namespace

WizardColours ChooseWizardColours(const ColourSettings& settings) {
  if (settings.high_contrast) return kHighContrast;
  if (settings.apps_use_light_theme == 0u) return kDark;
  return kLight;
}

}  // namespace scrsetup
