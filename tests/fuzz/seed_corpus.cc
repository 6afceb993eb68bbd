// Writes the harnesses' seed corpus: real packages made with the package
// builder (setup packages in their shapes, an uninstaller, bytes appended),
// language texts, command lines, folder fields, screensaver names and LZMA
// payloads, certificate tables.
//   fuzz_seed_corpus OUTPUT_FOLDER   writes OUTPUT_FOLDER/<harness>/<seed>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fake/package_builder.h"
#include "fake/signed_tables.h"
#include "package/signature_store.h"

namespace scrsetup::testing {
namespace {

namespace fs = std::filesystem;

// One file of a harness's corpus: `name` becomes the file name inside that harness's folder, and
// `bytes` are written to it unchanged.
struct Seed {
  std::string name, bytes;
};

// Reads the whole file in binary mode. A file that cannot be opened gives an empty string, which
// main treats as failure.
std::string ReadHostFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Builds every package variant from two bases. Each copy of `full` keeps its readme, German
// language table and record fields and then overrides only what it tests, so the seeds differ by
// few fields.
std::vector<Seed> Packages(const std::string& german) {
  PackageBuilder plain;
  PackageBuilder full;
  full.readme = "Aurora\r\nA screensaver of northern lights.\r\n";
  full.license = "Licence\nUse it as you like.\n";
  full.language = german;
  full.record.LicenseMode = 1;
  SetFieldText(full.record.WebAddress, "https://example.org", true);
  SetCountedText(full.record.DefaultFolder, "<Program Files>");
  SetCountedText(full.record.DefaultSubfolder, "Aurora\\");
  full.record.AddUninstallEntry = full.record.CreateProgramGroup = 1;
  full.record.CreateDesktopShortcut = 1;
  // Like `full` but with no licence, the folder page skipped, and a default folder with spaces
  // around it.
  PackageBuilder skipping = full;
  skipping.license.clear();
  skipping.record.SkipFolderPage = 1;
  SetCountedText(skipping.record.DefaultFolder, " <Windows>\\System32 ");
  // Copies `plain`, not `full`, so only the screensaver path and the licence settings differ from
  // the builder's defaults.
  PackageBuilder long_name = plain;
  SetFieldText(long_name.record.ScreensaverFile, "Savers\\My Long Saver Name.scr", true);
  long_name.record.LicenseMode = 3;
  long_name.license = "Terms";
  PackageBuilder compressed = full;
  // 3000 + 10 + 2000 = 5010 bytes of long runs around a screensaver name, so the stored stream is
  // much shorter than its InstalledSize.
  compressed.SetLzmaPayload(std::string(3000, 'a') + "Aurora.scr" + std::string(2000, '\x90'));
  // The same record with no payload and the uninstaller's signature.
  PackageBuilder uninstaller = full;
  uninstaller.payload.clear();
  uninstaller.signature = UninstallerSignature();
  // The "appended" seed is the plain package with trailing bytes after its end.
  return {
      {"plain", plain.Bytes()},
      {"full", full.Bytes()},
      {"skip_folder_page", skipping.Bytes()},
      {"long_name", long_name.Bytes()},
      {"uninstaller", uninstaller.Bytes()},
      {"appended", plain.Bytes() + "appended certificate bytes"},
      {"lzma", compressed.CheckedBytes()},
  };
}

// Each text but one starts with a "Setup\n" line. "all_sections" mixes CRLF, LF and lone CR line
// ends. "nul" appends the '\0' as a char to a std::string, because inside a literal it would end
// the text.
std::vector<Seed> LanguageTexts(const std::string& german) {
  return {
      {"german", "Setup\n" + german},
      {"all_sections", "\nSetup\r\nNext=Weiter\r\nOther\rBack=Zur#13ck\r\n"},
      {"placeholder", "Setup\nSetup\r\nThere was an error installing %s. Installation is not "
                      "complete.=Fehler bei %s.\r\n%s has been successfully removed from your "
                      "computer.=%s %d\r\n"},
      {"nul", std::string("Setup\nSetup\r\nNext=Weiter") + '\0' + "Back=X"},
      {"several_tables", "Setup\nSetup\r\nNext=Weiter\r\nSetup main 0407 1252\r\n"
                         "Setup 0419 1251\r\nNext=Dalee\r\nSetup 0411 932\r\nNext=Tsugi\r\n"},
  };
}

// LZMA payloads as lzma_payload_fuzzer reads them: flags, InstalledSize,
// the stored stream.
std::vector<Seed> LzmaPayloads() {
  // Each seed is one flags byte, then InstalledSize as 4 little-endian bytes, then the stored
  // stream. For "Aurora" that is the flags, then 06 00 00 00.
  std::vector<Seed> seeds;
  const struct {
    const char* name;
    std::string bytes;
    uint8_t flags;
  } inputs[] = {
      {"empty", "", 0x00},
      {"text", "Aurora draws its lights frame by frame, over and over. Aurora draws.", 0x0e},
      {"runs", std::string(5000, 'z') + std::string(3000, '\x01'), 0xfe},
      {"wrong_crc", "Aurora", 0x01},
  };
  for (const auto& input : inputs) {
    const EncodedPayload encoded = EncodeLzmaPayload(input.bytes).value();
    const auto installed = static_cast<uint32_t>(input.bytes.size());
    std::string seed(1, static_cast<char>(input.flags));
    // The low byte comes first. The cast keeps the low 8 bits of each shifted value, so 5000 +
    // 3000 = 8000 (0x1F40) is written as 40 1F 00 00.
    for (int shift = 0; shift < 32; shift += 8) seed += static_cast<char>(installed >> shift);
    seeds.push_back({input.name, seed + encoded.stored});
  }
  return seeds;
}

// Covers no arguments, quoted paths with spaces, a tab before a switch, several quoted arguments,
// and runs of quotes with an unterminated one.
std::vector<Seed> CommandLines() {
  return {
      {"wizard", "setup.exe"},
      {"silent", "\"C:\\Program Files\\setup.exe\" -silent \"C:\\My Savers\\\""},
      {"preview", "setup.exe \t-PreviewOnly"},
      {"delfile", "copy.exe -delfile \"C:\\x\\uninstall aurora.exe\" \"Setup\" \"Done\""},
      {"quotes", "s.exe \"\"\"\"-silent ab\"c d\"e \"unterminated"},
  };
}

std::vector<Seed> FolderFields() {
  // One length byte counts only the folder text. The subfolder is whatever follows it. For
  // example, "<Program Files>" gives a byte of 15 and then 15 characters.
  auto fields = [](std::string folder, std::string subfolder) {
    return std::string(1, static_cast<char>(folder.size())) + folder + subfolder;
  };
  return {
      {"program_files", fields("<Program Files>", "Aurora")},
      {"windows", fields(" <Windows>\\ ", "\\System32\\")},
      {"plain", fields("D:\\Savers", "")},
      {"empty", fields("", "")},
  };
}

// "long_folder" is 243 + 1 + 11 = 255 characters.
std::vector<Seed> ScreensaverNames() {
  return {
      {"short", "Aurora.scr"},
      {"long", "My Long Saver.scr"},
      {"folder", "Savers\\Sub:Dir\\Northern Lights.scr"},
      {"no_dot", "Northern-Lights"},
      {"long_folder", std::string(243, 'd') + "\\Saver1234.x"},
  };
}

std::vector<Seed> SignatureStores() {
  // The explicit length 8 keeps the zero bytes. The text adds 19 more bytes, so the table has 27
  // bytes, and `entry` passes only the first 24.
  const std::string table = std::string("\x18\0\0\0\0\x02\x02\0", 8) + "PKCS#7 signed data.";
  auto entry = [&](uint32_t length, uint32_t crc) {
    return EncodeSignatureStore({{length, crc, 0x5A5A, std::string_view(table).substr(0, 24)}});
  };
  // "two" concatenates two stores that were encoded separately.
  return {
      {"one", entry(1200, 0x12345678)},
      {"two", entry(1200, 0x12345678) + entry(1204, 0x9abcdef0)},
  };
}

// Certificate tables osslsigncode made, RSA and ECC (fake/signed_tables.h).
std::vector<Seed> CertificateTables() {
  return {{"rsa", kRsaSignedTable}, {"ecc", kEccSignedTable}};
}

// Creates the folder and any missing parents. A seed overwrites a file of the same name. The
// temporary stream is closed at the end of its statement, and a failed write is not reported.
void WriteSeeds(const fs::path& folder, const std::vector<Seed>& seeds) {
  fs::create_directories(folder);
  for (const Seed& seed : seeds) {
    std::ofstream(folder / seed.name, std::ios::binary) << seed.bytes;
  }
}

}  // namespace
}  // namespace scrsetup::testing

int main(int argc, char** argv) {
  using namespace scrsetup::testing;
  // Exit code 2 means a wrong argument count. Exit code 1 means the German language file could not
  // be read or is empty.
  if (argc != 2) return 2;
  const fs::path out = argv[1];
  const std::string german = ReadHostFile(GERMAN_LANGUAGE_FILE);
  if (german.empty()) return 1;
  // Both package harnesses get the same package seeds.
  WriteSeeds(out / "package_loading", Packages(german));
  WriteSeeds(out / "package_reader", Packages(german));
  WriteSeeds(out / "language_table", LanguageTexts(german));
  WriteSeeds(out / "command_line", CommandLines());
  WriteSeeds(out / "folder_macros", FolderFields());
  WriteSeeds(out / "short_name", ScreensaverNames());
  WriteSeeds(out / "signature_store", SignatureStores());
  WriteSeeds(out / "certificate_table", CertificateTables());
  WriteSeeds(out / "lzma_payload", LzmaPayloads());
  return 0;
}
