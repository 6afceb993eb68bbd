// Every English text the installer passes to Translate, by name, and the
// list of all of them. A language table translates a text through an entry
// whose key is the text exactly as written here (CR LF written as "#13").
// Texts holding "%s" get the Title in its place after translation.
#pragma once

#include <array>
#include <string_view>

namespace scrsetup {

// Every English text, each once, as X(name, text).
#define SCRSETUP_ENGLISH_TEXTS(X)                                                                 \
  /* Buttons and choices of the wizard. */                                                        \
  X(kTextBack, "Back")                                                                            \
  X(kTextNext, "Next")                                                                            \
  X(kTextCancel, "Cancel")                                                                        \
  X(kTextInstall, "Install")                                                                      \
  X(kTextFinish, "Finish")                                                                        \
  X(kTextBrowseButton, "&Browse")                                                                 \
  X(kTextAccept, "I &accept the agreement")                                                       \
  X(kTextNotAccept, "I &do not accept the agreement")                                             \
  /* Page texts. */                                                                               \
  X(kTextDirectoryPage,                                                                           \
    "Select the folder where you would like the Screen Saver to be installed, then click "        \
    "Install.")                                                                                   \
  X(kTextLicensePage,                                                                             \
    "Please read the following License Agreement. You must accept the terms of this agreement "   \
    "before continuing with the installation.")                                                   \
  X(kTextReadmePage, "When you are ready, click Next.")                                           \
  X(kTextFinishedPage, "Click Finish to exit Setup.")                                             \
  X(kTextReadyPage,                                                                               \
    "The Setup is ready to install Screen Saver on your computer. Click Install to continue, or " \
    "Cancel to exit Setup.")                                                                      \
  /* Page titles; the Finished page's title is kTextFinish. */                                    \
  X(kTitleLicense, "License Agreement")                                                           \
  X(kTitleDirectory, "Select Destination Directory")                                              \
  X(kTitleReady, "Ready to Install")                                                              \
  X(kTitleProgress, "Installing")                                                                 \
  X(kTitleReadme, "Information")                                                                  \
  /* Page descriptions; the License and Readme pages share one. */                                \
  X(kDescriptionReadFirst, "Please read the following important information before continuing.")  \
  X(kDescriptionDirectory, "Where should Screen Saver be installed?")                             \
  X(kDescriptionReady, "Setup is ready to install Screen Saver.")                                 \
  X(kDescriptionProgress, "Please wait while Setup installs Screen Saver.")                       \
  X(kDescriptionFinished, "The Setup has completed successfully.")                                \
  /* Words in captions, file and link names. */                                                   \
  X(kTextSetup, "Setup")                                                                          \
  X(kTextBrowseDialog, "Browse")                                                                  \
  X(kTextPreview, "Preview")                                                                      \
  X(kTextReadme, "Readme")                                                                        \
  X(kTextUninstall, "Uninstall")                                                                  \
  X(kTextSelectLink, "Use %s as Screen Saver")                                                    \
  /* Messages. */                                                                                 \
  X(kTextCorrupted, "The file is corrupted. Setup can not continue.")                             \
  X(kTextCannotCreateFolder,                                                                      \
    "Unable to create the directory. Please select a different directory.")                       \
  X(kTextInvalidFolder, "Invalid directory. Please select an existing directory.")                \
  X(kTextAccessDenied,                                                                            \
    "Unable to copy the files. Access is denied. Please select a different directory.")           \
  X(kTextInstallFailed, "There was an error installing %s. Installation is not complete.")        \
  X(kTextRemoveQuestion, "Are you sure you want to remove %s and its components?")                \
  X(kTextRemoved, "%s has been successfully removed from your computer.")                        \
  X(kTextRemovedAtRestart,                                                                        \
    "%s has been removed from your computer. Its screensaver file will be removed at the next "   \
    "restart.")                                                                                   \
  X(kTextFileInUse,                                                                               \
    "The file %s is in use and cannot be removed. Close the program that uses it, then try "      \
    "again.")

// Each text by name: kTextBack, kTitleLicense, kTextRemoved... The
// characters are defined once, in english_texts.cc: a literal in this header
// would be held again by every file that uses it, as the linker does not
// merge equal strings of different files.
#define SCRSETUP_DECLARE_ENGLISH_TEXT(name, text)                    \
  namespace english_texts_detail {                                  \
  extern const char name##Chars[sizeof(text)];                      \
  }                                                                 \
  inline constexpr std::string_view name{english_texts_detail::name##Chars, sizeof(text) - 1};
SCRSETUP_ENGLISH_TEXTS(SCRSETUP_DECLARE_ENGLISH_TEXT)
#undef SCRSETUP_DECLARE_ENGLISH_TEXT

// All of them, in the order above.
#define SCRSETUP_LIST_ENGLISH_TEXT(name, text) name,
inline constexpr auto kEnglishTexts =
    std::to_array<std::string_view>({SCRSETUP_ENGLISH_TEXTS(SCRSETUP_LIST_ENGLISH_TEXT)});
#undef SCRSETUP_LIST_ENGLISH_TEXT

}  // namespace scrsetup
