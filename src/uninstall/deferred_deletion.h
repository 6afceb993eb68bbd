// The deferred-deletion request: what the uninstaller hands to the hidden
// temporary copy of itself on the copy's command line, written and read
// here side by side:
//   -delfile "FILE" [-same "IDENTITY" "TITLE"] ["CAPTION" "TEXT"]
// The copy deletes FILE (the uninstaller's own file) once it is free and
// then shows the closing message CAPTION / TEXT. With "-same", it deletes
// FILE only while it is still the file it was started for (its
// FileIdentity, file_system.h, is IDENTITY), and only while it holds the
// lock of TITLE (title_lock_name.h): a reinstallation that has meanwhile
// written a new uninstaller at that path keeps it. The request without
// "-same", as earlier uninstallers wrote it, is still read.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace scrsetup {

struct DeferredDeletion {
  std::string file;  // the file to delete
  // The file's identity when the request was made, and the title whose
  // lock the deletion takes; both empty when the request has no "-same".
  std::string identity;
  std::string title;
  // The closing message, shown only when it came with the request.
  bool show_message = false;
  std::string caption;
  std::string text;
};

// The copy's parameters for `request`, each value in double quotes (a
// short path may still hold blanks). Values cannot hold a double quote.
// "-same" is written when the request has an identity.
std::string EncodeDeferredDeletion(const DeferredDeletion& request);

// The request in a split command line (`arguments[0]` is the program's
// name): argument 1 is exactly "-delfile" and there is a file; "-same"
// with its two values may follow it; the message comes with it only when
// exactly two arguments follow those. nullopt for every other command line.
[[nodiscard]]
std::optional<DeferredDeletion> DecodeDeferredDeletion(const std::vector<std::string>& arguments);

}  // namespace scrsetup
