/*
 * Checks how ChooseWizardColours picks a scheme from the high-contrast flag and the apps theme
 * value, that every dark text pair keeps a contrast ratio of at least 4.5, that high contrast
 * names only system colours, that light keeps its classic values, that the ratio helper itself is
 * right, and that a wizard run on a fake machine hands the window the chosen colours.
 * ContrastRatio and the kTextPairs table are shared by the scheme tests, so one list of pairs is
 * checked against each scheme.
 */
#include "wizard/wizard_colours.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "fake/wizard_run.h"

namespace scrsetup {
namespace {

using testing::FakeMachine;
using testing::PackageBuilder;
using testing::WizardRun;

// The contrast ratio of two 0xRRGGBB colours by their relative luminance
// (sRGB): 1 for equal colours, 21 for black on white; text reads well from 4.5.
double ContrastRatio(uint32_t first, uint32_t second) {
  auto luminance = [](uint32_t rrggbb) {
    auto channel = [](uint32_t value) {
      const double c = value / 255.0;
      // Each channel is linearised: small values scale down linearly, the rest follow the 2.4
      // power curve. For 0x77 (119), c is 0.4667, (0.5217 / 1.055)^2.4 gives about 0.184, and
      // since the weights sum to 1 a grey has that same luminance.
      return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel((rrggbb >> 16) & 0xFF) + 0.7152 * channel((rrggbb >> 8) & 0xFF) +
           0.0722 * channel(rrggbb & 0xFF);
  };
  const double a = luminance(first), b = luminance(second);
  // Taking max over min makes the argument order irrelevant. The added 0.05 keeps black finite:
  // white against black is 1.05 / 0.05 = 21, and the 0x777777 grey against white is 1.05 / 0.234 ≈
  // 4.48.
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

TEST(WizardColours, HighContrastWinsThenTheAppsThemeDecides) {
  struct Case {
    bool high_contrast;
    // nullopt stands for a missing setting; it compares unequal to 0u, so the chooser falls
    // through to light.
    std::optional<uint32_t> apps_use_light_theme;
    ColourScheme expected;
  } cases[] = {
      {false, std::nullopt, ColourScheme::kLight},  // no such setting: before Windows 10
      {false, 1, ColourScheme::kLight},
      {false, 0, ColourScheme::kDark},
      {false, 2, ColourScheme::kLight},  // anything but 0 is light
      {true, 0, ColourScheme::kHighContrast},
      {true, 1, ColourScheme::kHighContrast},
      {true, std::nullopt, ColourScheme::kHighContrast},
  };
  for (const Case& c : cases) {
    // When a case fails, the message prints a missing theme value as 99.
    EXPECT_EQ(c.expected, ChooseWizardColours({c.high_contrast, c.apps_use_light_theme}).scheme)
        << c.high_contrast << " " << c.apps_use_light_theme.value_or(99);
  }
}

// Every colour a scheme names, with the text colours paired with the
// background they are drawn on.
struct Pair {
  const char* what;
  // Pointers to members let one table be applied to whichever scheme a test picks.
  Colour WizardColours::* text;
  Colour WizardColours::* background;
};
constexpr Pair kTextPairs[] = {
    {"labels", &WizardColours::face_text, &WizardColours::face},
    {"link", &WizardColours::link, &WizardColours::face},
    {"band texts", &WizardColours::band_text, &WizardColours::band},
    {"title", &WizardColours::title, &WizardColours::band},
    {"edit boxes", &WizardColours::edit_text, &WizardColours::edit},
    {"buttons", &WizardColours::button_text, &WizardColours::button},
};

TEST(WizardColours, DarkTextsReadWellOnTheirBackgrounds) {
  const WizardColours dark = ChooseWizardColours({false, 0});
  for (const Pair& pair : kTextPairs) {
    const Colour text = dark.*pair.text, background = dark.*pair.background;
    // ASSERT stops this test before a ratio is taken of a colour that is not fixed, because only
    // fixed colours carry an 0xRRGGBB value here.
    ASSERT_EQ(Colour::kFixed, text.kind) << pair.what;
    ASSERT_EQ(Colour::kFixed, background.kind) << pair.what;
    EXPECT_GE(ContrastRatio(text.value, background.value), 4.5) << pair.what;
    // Dark means a dark background: far from white.
    EXPECT_GE(ContrastRatio(background.value, 0xFFFFFF), 10.0) << pair.what;
  }
  // Parts that are not text still stand apart (3:1).
  EXPECT_GE(ContrastRatio(dark.progress.value, dark.progress_back.value), 3.0);
  // The button edge is measured against the face colour the button sits on, not against the
  // button's own fill.
  EXPECT_GE(ContrastRatio(dark.button_edge.value, dark.face.value), 3.0);
}

TEST(WizardColours, HighContrastNamesOnlySystemColours) {
  const WizardColours high = ChooseWizardColours({true, 0});
  for (const Pair& pair : kTextPairs) {
    EXPECT_EQ(Colour::kSystem, (high.*pair.text).kind) << pair.what;
    EXPECT_EQ(Colour::kSystem, (high.*pair.background).kind) << pair.what;
  }
  for (Colour WizardColours::* part :
       {&WizardColours::disabled_text, &WizardColours::button_edge, &WizardColours::progress,
        &WizardColours::progress_back, &WizardColours::separator}) {
    EXPECT_EQ(Colour::kSystem, (high.*part).kind);
  }
}

TEST(WizardColours, LightIsTheClassicWizard) {
  // {} leaves high contrast off and the theme value missing, which selects light.
  const WizardColours light = ChooseWizardColours({});
  EXPECT_EQ(OfSystem(SystemColour::kButtonFace), light.face);
  EXPECT_EQ(OfSystem(SystemColour::kWindow), light.band);
  EXPECT_EQ(OfSystem(SystemColour::kWindowText), light.band_text);
  EXPECT_EQ(FixedColour(0x0033BC), light.title);
  EXPECT_EQ(FixedColour(0x0066CC), light.link);
}

TEST(WizardColours, ContrastRatioByLuminance) {
  EXPECT_DOUBLE_EQ(21.0, ContrastRatio(0x000000, 0xFFFFFF));
  EXPECT_DOUBLE_EQ(21.0, ContrastRatio(0xFFFFFF, 0x000000));
  EXPECT_DOUBLE_EQ(1.0, ContrastRatio(0x777777, 0x777777));
  EXPECT_NEAR(4.48, ContrastRatio(0x777777, 0xFFFFFF), 0.01);  // the well-known borderline grey
  // Green weighs most, blue least.
  EXPECT_GT(ContrastRatio(0x00FF00, 0x000000), ContrastRatio(0xFF0000, 0x000000));
  EXPECT_GT(ContrastRatio(0xFF0000, 0x000000), ContrastRatio(0x0000FF, 0x000000));
}

TEST(WizardColours, TheWindowTakesTheUsersColoursBeforeItIsShown) {
  for (const auto& [settings, scheme] :
       {std::pair{ColourSettings{false, 0}, ColourScheme::kDark},
        std::pair{ColourSettings{true, 0}, ColourScheme::kHighContrast},
        std::pair{ColourSettings{}, ColourScheme::kLight}}) {
    // A fresh machine and run for each case keep one case's settings from reaching the next.
    FakeMachine machine;
    machine.system.colour_settings = settings;
    WizardRun run(machine, PackageBuilder().Bytes());
    // colours stays empty unless the run gives the window a scheme, so this fails if nothing was
    // set.
    ASSERT_TRUE(run.window().colours.has_value());
    EXPECT_EQ(ChooseWizardColours(settings), *run.window().colours);
    EXPECT_EQ(scheme, run.window().colours->scheme);
  }
}

}  // namespace
}  // namespace scrsetup
