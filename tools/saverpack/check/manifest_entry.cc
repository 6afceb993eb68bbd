/*
 * Reads the product code and the Apps and Features entry's fields from an installer manifest by
 * scanning its YAML line by line, not with a full parser. ReadManifestEntry finds the folder's one
 * *.installer.yaml and reads it whole, and ParseManifestEntry unquotes each value through Scalar.
 */
#include "saverpack/check/manifest_entry.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "saverpack/text/unicode_text.h"

namespace saverpack {
namespace {

// A scalar as written: a double-quoted one with its escapes (\" \\ \n \t
// \uXXXX) undone, a single-quoted one with '' as ', a plain one trimmed.
std::string Scalar(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\r')) text.remove_suffix(1);
  // Each '' pair becomes one ' by keeping the first and skipping the second: 'it''s' gives it's.
  if (text.size() >= 2 && text.front() == '\'' && text.back() == '\'') {
    std::string value;
    for (size_t i = 1; i + 1 < text.size(); ++i) {
      value += text[i];
      if (text[i] == '\'' && text[i + 1] == '\'') ++i;
    }
    return value;
  }
  // Anything not quoted is returned with only trailing spaces and CR removed.
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') return std::string(text);
  std::string value;
  for (size_t i = 1; i + 1 < text.size(); ++i) {
    // A backslash right before the closing quote is kept as it is.
    if (text[i] != '\\' || i + 2 >= text.size()) {
      value += text[i];
      continue;
    }
    const char escaped = text[++i];
    if (escaped == 'n') {
      value += '\n';
    } else if (escaped == 't') {
      value += '\t';
    } else if (escaped == 'u' && i + 4 < text.size()) {
      AppendUtf8(value, static_cast<char32_t>(std::stoul(std::string(text.substr(i + 1, 4)), nullptr, 16)));
      i += 4;
    } else {
      value += escaped;
    }
  }
  return value;
}

}  // namespace

ManifestEntry ParseManifestEntry(std::string_view yaml) {
  ManifestEntry entry;
  bool in_entries = false;
  for (size_t start = 0; start < yaml.size();) {
    size_t end = yaml.find('\n', start);
    if (end == std::string_view::npos) end = yaml.size();
    std::string_view line = yaml.substr(start, end - start);
    start = end + 1;
    const size_t indent = line.find_first_not_of(' ');
    if (indent == std::string_view::npos || line[indent] == '#') continue;
    std::string_view rest = line.substr(indent);
    // A list item "- ProductCode: x" is read as its key and value.
    if (rest.rfind("- ", 0) == 0) rest.remove_prefix(2);
    const size_t colon = rest.find(": ");
    const std::string_view key = rest.substr(0, colon == std::string_view::npos ? rest.size() : colon);
    // Once seen, every later line counts as inside the entries, up to the file's end.
    if (key == "AppsAndFeaturesEntries:" || key == "AppsAndFeaturesEntries") {
      in_entries = true;
      continue;
    }
    // A line without ": ", such as one opening a nested block, carries no value.
    if (colon == std::string_view::npos) continue;
    const std::string value = Scalar(rest.substr(colon + 2));
    auto take = [&](std::string& field) {
      if (field.empty()) field = value;
    };
    // A ProductCode before AppsAndFeaturesEntries is the installer's; inside, the first one fills
    // entry_product_code and every one is added to entry_product_codes. Each field keeps only its
    // first value.
    if (key == "ProductCode") take(in_entries ? entry.entry_product_code : entry.product_code);
    if (key == "ProductCode" && in_entries) entry.entry_product_codes.push_back(value);
    if (!in_entries) continue;
    if (key == "DisplayName") take(entry.display_name);
    if (key == "DisplayVersion") take(entry.display_version);
    if (key == "Publisher") take(entry.publisher);
  }
  return entry;
}

std::optional<Failure> ReadManifestEntry(const std::string& folder, ManifestEntry& entry) {
  std::error_code error;
  std::vector<std::string> found;
  for (const auto& item : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = item.path().filename().string();
    // The length test leaves out a file named only ".installer.yaml", which is 15 characters.
    if (name.size() > 15 && name.ends_with(".installer.yaml")) found.push_back(item.path().string());
  }
  if (error) return BadInput("--manifest " + Quoted(folder) + ": cannot read the folder: " + error.message());
  if (found.size() != 1) {
    return BadInput("--manifest " + Quoted(folder) + ": holds " + std::to_string(found.size()) +
                    " installer manifests (*.installer.yaml); name a folder with exactly one");
  }
  std::ifstream file(found[0], std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (!file.good() && !file.eof()) return BadInput(Quoted(found[0]) + ": cannot be read");
  // `entry` is written only on success.
  entry = ParseManifestEntry(text);
  entry.file = found[0];
  return std::nullopt;
}

}  // namespace saverpack
