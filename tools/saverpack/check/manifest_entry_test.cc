/*
 * Two tests of ParseManifestEntry. The first feeds it the installer manifest that
 * WingetManifestFiles writes, so the writer and the reader must agree on quoting. The second feeds
 * it hand-written YAML with quoting, escapes, a comment line and a CRLF ending.
 */
#include "saverpack/check/manifest_entry.h"

#include <gtest/gtest.h>

#include "saverpack/winget/winget_manifest.h"

namespace saverpack {
namespace {

// What `saverpack winget` writes is what check reads back.
TEST(ManifestEntryTest, ReadsWhatWingetWrites) {
  // The publisher holds double quotes and the name a non-ASCII letter, so the writer must escape
  // both and the reader must undo the escaping.
  WingetFacts facts;
  facts.identifier = "Example.Aurora";
  facts.version = "1.0";
  facts.publisher = "Example \"Screensavers\" Ltd.";
  facts.name = "Aurora Ü";
  facts.sha256 = std::string(64, 'A');
  facts.architecture = "x86";
  const std::vector<ManifestFile> files = WingetManifestFiles(facts);
  // files.back() is taken to be the installer manifest, which holds for the order in which
  // WingetManifestFiles returns its files.
  ManifestEntry entry = ParseManifestEntry(files.back().text);
  EXPECT_EQ(entry.product_code, "Aurora Ü");
  EXPECT_EQ(entry.entry_product_code, "Aurora Ü");
  // Our entry beside another program's of the same title has a key of its own.
  EXPECT_EQ(entry.entry_product_codes, (std::vector<std::string>{"Aurora Ü", "ScrSetup.Aurora Ü"}));
  EXPECT_EQ(entry.display_name, "Aurora Ü");
  EXPECT_EQ(entry.display_version, "1.0");
  EXPECT_EQ(entry.publisher, "Example \"Screensavers\" Ltd.");
}

TEST(ManifestEntryTest, ReadsPlainAndSingleQuotedScalarsAndEscapes) {
  ManifestEntry entry = ParseManifestEntry(
      "Installers:\n"
      "  - Architecture: x64\n"
      "    ProductCode: Aurora\n"
      "    AppsAndFeaturesEntries:\n"
      "      - DisplayName: 'It''s Aurora'\n"
      "        # a comment: DisplayVersion: 9\n"
      "        DisplayVersion: \"1.1\\u00e9\"\r\n"
      "        Publisher: Example\n");
  EXPECT_EQ(entry.product_code, "Aurora");
  // The AppsAndFeaturesEntries item has no ProductCode, so this stays empty rather than taking the
  // installer's ProductCode.
  EXPECT_EQ(entry.entry_product_code, "");
  EXPECT_EQ(entry.display_name, "It's Aurora");
  EXPECT_EQ(entry.display_version, "1.1\xc3\xa9");
  EXPECT_EQ(entry.publisher, "Example");
}

}  // namespace
}  // namespace saverpack
