// How the wizard is worked by keyboard and how a screen reader names its
// controls; the window applies these decisions, it takes none.
//
// The order below is the window's z-order: Tab walks it (the page's
// controls, then Back, Next and Cancel, then the web link), and a screen
// reader names a box by
// the label just before it (the folder box by the Directory page's text,
// the licence and readme by theirs). Every button and radio button carries
// a mnemonic ("&" before its letter), unique on its page; Enter presses the
// focused button, or the default button from any other control. The web
// link is opened by Enter or Space while it has the focus, as by a click.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "platform/system_info.h"
#include "platform/wizard_window.h"

namespace scrsetup {

// Every control, in the order a reader meets it: the header band, each
// page's controls from the top, then the foot's buttons from the left and
// the web link last, so that Tab from a page reaches Next before the link.
inline constexpr std::array<Control, kControlCount> kReadingOrder = {
    Control::lbTitle,   Control::lbDescription,                             // band
    Control::Label2,    Control::edLicense,     Control::rbAccept, Control::rbNotAccept,
    Control::Label1,    Control::edDirectory,   Control::btnBrowse,
    Control::Label5,                                                         // Ready
    Control::ProgressBar,
    Control::Label3,    Control::edReadme,
    Control::Label4,                                                         // Finished
    Control::btnBack,   Control::btnNext,       Control::btnCancel,
    Control::Link,
};

// The button Enter presses from a control that is no button: Next, which
// reads Next, Install or Finish as the page has it.
inline constexpr Control kDefaultButton = Control::btnNext;

// The control Enter clicks while `focused` has the focus: a focused push
// button or the web link itself, the default button from anything else.
Control EnterClicks(Control focused);

// Whether Space clicks `focused`: the web link, which takes no key itself
// (push buttons and radio buttons click themselves on Space; in a box it
// is a character).
bool SpaceClicks(Control focused);

// Where the focus goes when `page` is shown: the box the page is about
// (licence, folder, readme), else the default button.
Control FocusOnPage(WizardPage page);

// A control that carries a mnemonic on a page, with the English text it
// shows there (Next reads Next, Install or Finish) and what the window
// shows around its words (`around`): '<' for "< " before them (Back), '>'
// for " >" after them (Next), '.' for "..." after them (Browse), else 0.
struct KeyedControl {
  std::string_view english;
  Control control : 8;
  char around = 0;
};

// Puts what goes around a keyed control's words around `words`.
void PutAround(const KeyedControl& keyed, std::string& words);

// The controls of `page` that carry a mnemonic, in the order their
// mnemonics are placed: the foot's buttons first (so Back keeps its "B"
// beside Browse), then the page's own. Back is counted only on the pages
// that can show it (Directory, Ready).
std::span<const KeyedControl> PageKeyedControls(WizardPage page);

// The mark of `text`: the character after its first "&" that does not
// start "&&", ASCII letters in lower case; 0 when it has none.
char MnemonicOf(std::string_view text);

// Takes the mark out of `text`, as it reads in a label: a "(&X)" after the
// words whole (as East Asian texts carry one), else the "&" alone.
void DropMnemonic(std::string& text);

// Gives `text`, the translation of `english`, a mark not in `taken` (the
// marks of the page's controls placed before it) and adds the mark to
// `taken`: its own when still free, else the first free ASCII letter or
// digit of its words (never a byte of a two-byte character, by
// `lead_bytes`), else "(&X)" appended with the first free letter of
// `english` or of the alphabet.
void PlaceMnemonic(std::string& text, std::string_view english, std::string& taken,
                   LeadByteTest& lead_bytes);

// The most keyed controls a page has.
inline constexpr size_t kMostKeyedControls = 4;

// Gives every text of a page a mark of its own: `texts` are the
// translations of the English texts of `keyed` (PageKeyedControls), in its
// order. The marks a translation gives come first, each while still free
// (an author's table that marks only its radio buttons keeps them); then
// every other text, in order, gets one by PlaceMnemonic, so an English
// Back keeps its "B" and Browse takes "r".
void PlacePageMnemonics(std::span<std::string> texts, std::span<const KeyedControl> keyed,
                        LeadByteTest& lead_bytes);

// Whether `text` carries a mark not in `taken`, which it then adds: the
// check of a language table, whose every keyed control must give its own.
bool TakesFreeMnemonic(std::string_view text, std::string& taken);

}  // namespace scrsetup
