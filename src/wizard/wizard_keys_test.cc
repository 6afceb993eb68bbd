#include "wizard/wizard_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "lang/english_texts.h"

namespace scrsetup {
namespace {

// A text and the English text it translates.
struct KeyedText {
  std::string text;
  std::string_view english;
};

// The texts of one page with their mnemonics placed in order.
std::vector<std::string> Placed(std::vector<KeyedText> texts, uint32_t code_page = 1252) {
  CodePageLeadBytes lead_bytes(code_page);
  std::string taken;
  std::vector<std::string> placed;
  for (KeyedText& keyed : texts) {
    PlaceMnemonic(keyed.text, keyed.english, taken, lead_bytes);
    placed.push_back(keyed.text);
  }
  return placed;
}

KeyedText Text(std::string text, std::string_view english = "") { return {std::move(text), english}; }

// Marks already unique stay; a text without one, or with one an earlier
// text took, gets the first free letter of its words, or "(&X)" after
// them where they have none (never inside a two-byte character).
TEST(WizardKeys, PlacesAUniqueMnemonicOnEveryText) {
  struct Case {
    const char* name;
    std::vector<KeyedText> texts;
    uint32_t code_page;
    std::vector<std::string> placed;
  } cases[] = {
      {"English Directory page: Back keeps B, Browse takes r",
       {Text("Back"), Text("Install"), Text("Cancel"), Text("&Browse")},
       1252,
       {"&Back", "&Install", "&Cancel", "B&rowse"}},
      {"given marks kept",
       {Text("&Zur\xfc" "ck"), Text("&Installieren"), Text("Abbre&chen"), Text("&Durchsuchen")},
       1252,
       {"&Zur\xfc" "ck", "&Installieren", "Abbre&chen", "&Durchsuchen"}},
      {"a taken mark moves, case folded",
       {Text("&Weiter"), Text("&weg")},
       1252,
       {"&Weiter", "w&eg"}},
      {"no ASCII letter: the English text's, after the words",
       {Text("\x8e\x9f\x82\xd6", "Next"), Text("\x83\x41", "Accept")},
       932,
       {"\x8e\x9f\x82\xd6(&N)", "\x83\x41(&A)"}},
      {"a taken East Asian mark is replaced whole",
       {Text("\x8e\x9f\x82\xd6(&N)", "Next"), Text("\x82\xa2\x82\xa2(&N)", "No")},
       932,
       {"\x8e\x9f\x82\xd6(&N)", "\x82\xa2\x82\xa2(&O)"}},
      {"&& is no mark",
       {Text("Tom && Jerry")},
       1252,
       {"&Tom && Jerry"}},
      {"nothing free in words or English: the alphabet",
       {Text("&Ab"), Text("<>", "a")},
       1252,
       {"&Ab", "<>(&B)"}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Placed(c.texts, c.code_page), c.placed);
  }
}

// A page's translated marks come first; the English texts and the
// translations without a free mark of their own follow in order.
TEST(WizardKeys, APageKeepsTheMarksItsTranslationsGive) {
  CodePageLeadBytes lead_bytes(1252);
  std::span<const KeyedControl> license = PageKeyedControls(kLicensePage);
  std::vector<std::string> texts = {"Weiter", "Abbrechen", "Ich &akzeptiere",
                                    std::string(kTextNotAccept)};
  PlacePageMnemonics(texts, license, lead_bytes);
  EXPECT_EQ(texts, (std::vector<std::string>{"&Weiter", "A&bbrechen", "Ich &akzeptiere",
                                             "I &do not accept the agreement"}));
  std::span<const KeyedControl> directory = PageKeyedControls(kDirectoryPage);
  std::vector<std::string> english;
  for (const KeyedControl& keyed : directory) english.emplace_back(keyed.english);
  PlacePageMnemonics(english, directory, lead_bytes);
  EXPECT_EQ(english, (std::vector<std::string>{"&Back", "&Install", "&Cancel", "B&rowse"}));
}

TEST(WizardKeys, ReadsAndDropsMarks) {
  struct Case {
    const char* text;
    char mark;
    const char* shown;
  } cases[] = {
      {"I &accept", 'a', "I accept"},    {"&Finish", 'f', "Finish"},
      {"\x8a\xae\x97\xb9(&F)", 'f', "\x8a\xae\x97\xb9"}, {"A && B", 0, "A && B"},
      {"&&&X", 'x', "&&X"},             {"Finish&", 0, "Finish&"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MnemonicOf(c.text), c.mark) << c.text;
    std::string shown = c.text;
    DropMnemonic(shown);
    EXPECT_EQ(shown, c.shown) << c.text;
  }
}

TEST(WizardKeys, TheCheckWantsAFreeMarkOnEachText) {
  std::string taken;
  EXPECT_TRUE(TakesFreeMnemonic("&Back", taken));
  EXPECT_TRUE(TakesFreeMnemonic("\xe6\x88\xbb(&N)", taken));
  EXPECT_FALSE(TakesFreeMnemonic("Cancel", taken));    // none
  EXPECT_FALSE(TakesFreeMnemonic("&browse", taken));   // B again
  EXPECT_FALSE(TakesFreeMnemonic("Tom && Jerry", taken));
  EXPECT_EQ(taken, "bn");
}

// Each page names its buttons and radio buttons once, the foot's first,
// Next with the word the page gives it, Back where the page can show it.
TEST(WizardKeys, EveryPageKeysItsButtons) {
  for (int page = 0; page < kPageCount; ++page) {
    SCOPED_TRACE(page);
    std::span<const KeyedControl> keyed = PageKeyedControls(static_cast<WizardPage>(page));
    const bool back = page == kDirectoryPage || page == kReadyPage;
    ASSERT_GE(keyed.size(), back ? 3u : 2u);
    if (back) {
      EXPECT_EQ(keyed[0].control, Control::btnBack);
    }
    EXPECT_EQ(keyed[back].control, Control::btnNext);
    EXPECT_EQ(keyed[back + 1].control, Control::btnCancel);
    const std::string_view next = back ? kTextInstall : page == kFinishedPage ? kTextFinish : kTextNext;
    EXPECT_EQ(keyed[back].english, next);
  }
  EXPECT_EQ(PageKeyedControls(kLicensePage).size(), 4u);  // with the two radio buttons
  EXPECT_EQ(PageKeyedControls(kDirectoryPage).back().control, Control::btnBrowse);
}

// A screen reader names a box by the label just before it.
TEST(WizardKeys, EveryBoxFollowsItsLabel) {
  const std::pair<Control, Control> labelled[] = {{Control::Label2, Control::edLicense},
                                                  {Control::Label1, Control::edDirectory},
                                                  {Control::Label3, Control::edReadme}};
  for (auto [label, box] : labelled) {
    auto at = std::find(kReadingOrder.begin(), kReadingOrder.end(), box);
    ASSERT_NE(at, kReadingOrder.begin());
    EXPECT_EQ(at[-1], label) << static_cast<int>(box);
  }
  for (int i = 0; i < kControlCount; ++i) {
    EXPECT_EQ(std::count(kReadingOrder.begin(), kReadingOrder.end(), static_cast<Control>(i)), 1)
        << i;
  }
}

// Enter clicks a focused button or the link, else the default button;
// Space clicks only the link, every other control taking it itself.
TEST(WizardKeys, EnterAndSpaceClickTheFocusedButtonOrLink) {
  for (Control clicked : {Control::btnBack, Control::btnNext, Control::btnCancel,
                          Control::btnBrowse, Control::Link}) {
    EXPECT_EQ(EnterClicks(clicked), clicked) << static_cast<int>(clicked);
  }
  for (Control other : {Control::edDirectory, Control::edLicense, Control::edReadme,
                        Control::rbAccept, Control::rbNotAccept}) {
    EXPECT_EQ(EnterClicks(other), Control::btnNext) << static_cast<int>(other);
  }
  for (int i = 0; i < kControlCount; ++i) {
    EXPECT_EQ(SpaceClicks(static_cast<Control>(i)), static_cast<Control>(i) == Control::Link) << i;
  }
}

// The link, which every page shows in the foot, is the last stop of Tab:
// from a page, Tab reaches Back, Next and Cancel first.
TEST(WizardKeys, TheLinkComesLast) {
  EXPECT_EQ(kReadingOrder.back(), Control::Link);
  const auto next = std::find(kReadingOrder.begin(), kReadingOrder.end(), Control::btnNext);
  EXPECT_EQ(next[-1], Control::btnBack);
  EXPECT_EQ(next[1], Control::btnCancel);
}

}  // namespace
}  // namespace scrsetup
