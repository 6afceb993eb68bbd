// What a winget manifest (as `saverpack winget` writes it) says the
// uninstall entry will be: the installer's ProductCode, the first
// AppsAndFeaturesEntries item and the ProductCodes of all its items. Read from the installer manifest
// (*.installer.yaml) in a folder; values are plain or double-quoted YAML
// scalars on "Key: value" lines.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "saverpack/host/failure.h"

namespace saverpack {

struct ManifestEntry {
  std::string file;             // the installer manifest read
  std::string product_code;     // Installers: ProductCode
  std::string display_name;     // AppsAndFeaturesEntries: DisplayName
  std::string display_version;  // ... DisplayVersion
  std::string publisher;        // ... Publisher
  std::string entry_product_code;  // ... ProductCode
  std::vector<std::string> entry_product_codes;  // every item's ProductCode
};

// Reads the values from the text of an installer manifest.
ManifestEntry ParseManifestEntry(std::string_view yaml);

// Finds the one *.installer.yaml in `folder` and reads it; a failure (bad
// input) when there is none, several, or it cannot be read.
std::optional<Failure> ReadManifestEntry(const std::string& folder, ManifestEntry& entry);

}  // namespace saverpack
