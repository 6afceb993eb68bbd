/*
 * Decides which control Enter and Space click, where focus lands on each page, and which controls
 * carry keyboard marks on each page. It also places the "&" marks in texts that may be translated,
 * so that no two marks on a page share a letter. PageKeyedControls gives each page's list with its
 * English texts. PlacePageMnemonics walks the texts in that order, first keeping the free marks a
 * translation brings, then giving every other text a mark through PlaceMnemonic. The `taken`
 * string collects the case-folded keys already used on the page and is shared across these calls.
 */
#include "wizard/wizard_keys.h"

#include "lang/english_texts.h"

namespace scrsetup {
namespace {

constexpr size_t kNone = std::string_view::npos;

constexpr KeyedControl kBack{kTextBack, Control::btnBack, '<'};
constexpr KeyedControl kCancel{kTextCancel, Control::btnCancel};
constexpr KeyedControl kNext{kTextNext, Control::btnNext, '>'};
constexpr KeyedControl kInstall{kTextInstall, Control::btnNext};

// Back only where it can be shown; Cancel on every page, as Escape's.
constexpr KeyedControl kLicenseKeys[] = {kNext, kCancel,
                                         {kTextAccept, Control::rbAccept},
                                         {kTextNotAccept, Control::rbNotAccept}};
constexpr KeyedControl kDirectoryKeys[] = {kBack, kInstall, kCancel,
                                           {kTextBrowseButton, Control::btnBrowse, '.'}};
constexpr KeyedControl kReadyKeys[] = {kBack, kInstall, kCancel};
constexpr KeyedControl kNextKeys[] = {kNext, kCancel};
constexpr KeyedControl kFinishedKeys[] = {{kTextFinish, Control::btnNext}, kCancel};

// Only ASCII capitals are lowered, so bytes of other characters pass unchanged.
char Folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c; }

// Where the mark of `text` is: the index of the character after its first
// "&" that does not start "&&"; kNone when it has none.
size_t MarkAt(std::string_view text) {
  // A "&" in the last position has no character after it and is never a mark. For "A&&B&C" the
  // "&&" is skipped as a pair and 5, the index of "C", is returned.
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] != '&') return i + 1;
    ++i;
  }
  return kNone;
}

// Takes the mark at `at` out of `text`: a "(&X)" whole, else the "&".
void DropMark(std::string& text, size_t at) {
  // "Weiter(&W)" loses all four characters and becomes "Weiter"; "&Next" loses only the "&".
  if (at >= 2 && text[at - 2] == '(' && at + 1 < text.size() && text[at + 1] == ')') {
    text.erase(at - 2, 4);
  } else {
    text.erase(at - 1, 1);
  }
}

// The first ASCII letter or digit of `text` (skipping the second bytes of
// two-byte characters when `lead_bytes` is given) not yet in `taken`.
size_t FreeKeyIn(std::string_view text, std::string_view taken, LeadByteTest* lead_bytes) {
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = Folded(text[i]);
    // A lead byte means the next byte belongs to the same character, so it is skipped rather than
    // read as a letter.
    if (lead_bytes && lead_bytes->IsLeadByte(static_cast<uint8_t>(c))) {
      ++i;
    } else if (((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')) && taken.find(c) == kNone) {
      return i;
    }
  }
  return kNone;
}

}  // namespace

// Buttons and the link take Enter themselves; from an edit box or radio button Enter goes to the
// default button.
Control EnterClicks(Control focused) {
  switch (focused) {
    case Control::btnBack:
    case Control::btnNext:
    case Control::btnCancel:
    case Control::btnBrowse:
    case Control::Link:
      return focused;
    default:
      return kDefaultButton;
  }
}

bool SpaceClicks(Control focused) { return focused == Control::Link; }

Control FocusOnPage(WizardPage page) {
  switch (page) {
    case kLicensePage:
      return Control::edLicense;
    case kDirectoryPage:
      return Control::edDirectory;
    case kReadmePage:
      return Control::edReadme;
    default:
      return kDefaultButton;
  }
}

std::span<const KeyedControl> PageKeyedControls(WizardPage page) {
  switch (page) {
    case kLicensePage:
      return kLicenseKeys;
    case kDirectoryPage:
      return kDirectoryKeys;
    case kReadyPage:
      return kReadyKeys;
    case kFinishedPage:
      return kFinishedKeys;
    default:
      return kNextKeys;
  }
}

char MnemonicOf(std::string_view text) {
  const size_t at = MarkAt(text);
  return at == kNone ? '\0' : Folded(text[at]);
}

void DropMnemonic(std::string& text) {
  const size_t at = MarkAt(text);
  if (at != kNone) DropMark(text, at);
}

void PlaceMnemonic(std::string& text, std::string_view english, std::string& taken,
                   LeadByteTest& lead_bytes) {
  size_t at = MarkAt(text);
  // A translated mark whose key is already taken is dropped, and the text then gets a new one.
  if (at == kNone || taken.find(Folded(text[at])) != kNone) {
    if (at != kNone) DropMark(text, at);
    at = FreeKeyIn(text, taken, &lead_bytes);
    // This happens when the text has no free ASCII letter or digit. The free key is then taken
    // from the English text, or failing that from the alphabet, and appended in upper case as
    // "(X)". For example, a text with no ASCII letters and English "Next" becomes text + "(N)".
    if (at == kNone) {
      std::string_view from = english;
      size_t key = FreeKeyIn(from, taken, nullptr);
      if (key == kNone) {
        from = "abcdefghijklmnopqrstuvwxyz";
        key = FreeKeyIn(from, taken, nullptr);
      }
      text += "(X)";
      at = text.size() - 2;
      text[at] = static_cast<char>(from[key] & ~0x20);
    }
    // The post-increment leaves `at` on the marked character, so the line after it records that
    // key.
    text.insert(at++, 1, '&');
  }
  taken += Folded(text[at]);
}

void PlacePageMnemonics(std::span<std::string> texts, std::span<const KeyedControl> keyed,
                        LeadByteTest& lead_bytes) {
  std::string taken;
  // A 32-bit mask, so a page can have at most 32 texts; `keyed` must hold an entry for each text.
  unsigned given = 0;  // bit i: texts[i] keeps the mark its translation gives
  for (size_t i = 0; i < texts.size(); ++i) {
    // Translated texts claim their own free marks first and in list order, so a later unchanged
    // English text cannot take their keys.
    if (texts[i] != keyed[i].english && TakesFreeMnemonic(texts[i], taken)) given |= 1u << i;
  }
  for (size_t i = 0; i < texts.size(); ++i) {
    if (!(given >> i & 1)) PlaceMnemonic(texts[i], keyed[i].english, taken, lead_bytes);
  }
}

bool TakesFreeMnemonic(std::string_view text, std::string& taken) {
  const char own = MnemonicOf(text);
  // Returns false without changing `taken` when there is no mark or its key is already used.
  if (!own || taken.find(own) != kNone) return false;
  taken += own;
  return true;
}

void PutAround(const KeyedControl& keyed, std::string& words) {
  if (keyed.around == '<') words.insert(0, "< ");
  if (keyed.around == '>') words += " >";
  if (keyed.around == '.') words += "...";
}

}  // namespace scrsetup
