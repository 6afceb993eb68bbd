#include "saverpack/pack/package_builder.h"

#include <cerrno>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "package/check_block.h"
#include "package/crc32.h"
#include "package/leftovers.h"
#include "package/name_rules.h"
#include "package/package_reader.h"
#include "package/payload_encoder.h"
#include "package/stub_marker.h"
#include "saverpack/catalogue/catalogue.h"
#include "saverpack/host/host_file.h"
#include "saverpack/host/host_path.h"
#include "saverpack/host/host_program.h"
#include "saverpack/host/host_threads.h"
#include "saverpack/pack/execution_level.h"
#include "saverpack/pack/language_tables.h"
#include "saverpack/pack/payload_coder.h"
#include "saverpack/pack/payload_probe.h"
#include "saverpack/pack/progress_line.h"
#include "saverpack/pack/shipped_stub.h"
#include "saverpack/pack/signing.h"
#include "saverpack/pack/stub_check.h"
#include "saverpack/host/temporary_output.h"
#include "saverpack/uninstaller/uninstallers.h"

namespace saverpack {
namespace {

using Id = BuildOptionId;

// An option's name followed by `rest`: "--title is empty".
std::string Said(Id id, std::string_view rest) {
  std::string said(OptionName(id));
  said += rest;
  return said;
}

using scrsetup::SetupRecord;

// The most a text file may hold to be converted; a larger one can still be
// stored as it is with --codepage none.
constexpr int64_t kMaxConvertedFileSize = int64_t{64} << 20;

std::string TooLong(std::string_view what, size_t length, size_t limit,
                    const PackageCodePage& code_page) {
  std::string in_code_page =
      code_page.number() ? " in code page " + std::to_string(*code_page.number()) : "";
  return std::string(what) + " is " + std::to_string(length) + " bytes long" + in_code_page +
         "; the record holds at most " + std::to_string(limit);
}

// A text stored in a char[N] field in the package's code page; `needs_nul`
// as for SetFieldText. A text over the limit is refused, never cut.
template <size_t N>
std::optional<Failure> StoreText(char (&field)[N], std::string_view text, bool needs_nul,
                                 std::string_view option, PackageCodePage& code_page) {
  std::string bytes;
  if (auto failure = code_page.EncodeText(text, option, bytes)) return failure;
  if (scrsetup::SetFieldText(field, bytes, needs_nul)) return std::nullopt;
  return BadInput(TooLong(option, bytes.size(), needs_nul ? N - 1 : N, code_page));
}

std::optional<Failure> StoreCounted(scrsetup::CountedString& field, std::string_view text,
                                    std::string_view option, PackageCodePage& code_page) {
  std::string bytes;
  if (auto failure = code_page.EncodeText(text, option, bytes)) return failure;
  if (scrsetup::SetCountedText(field, bytes)) return std::nullopt;
  return BadInput(TooLong(option, bytes.size(), scrsetup::CountedString::kCapacity, code_page));
}

// One input file, open, with the option that named it.
struct Input {
  std::string_view option;
  std::string path;
  std::unique_ptr<StdioFile> file;
  int64_t size = 0;

  // The block's bytes in the package's code page; nullopt when the file is
  // copied as it is.
  std::optional<std::string> converted;

  std::string Name() const { return std::string(option) + " " + Quoted(path); }
  int64_t PackagedSize() const {
    return converted ? static_cast<int64_t>(converted->size()) : size;
  }
};

std::optional<Failure> OpenInput(std::string_view option, const std::string& path, Input& input) {
  input.option = option;
  input.path = path;
  input.file = OpenForReading(path);
  if (!input.file && errno == EINVAL) {
    return BadInput(input.Name() + ": is a device or pipe, not a file");
  }
  if (!input.file) return BadInput(input.Name() + ": cannot open: " + SystemErrorText());
  input.size = input.file->Size();
  if (input.size < 0) {
    return BadInput(input.Name() + ": cannot read its size: " + SystemErrorText());
  }
  return std::nullopt;
}

// The package file as the parts go into it: keeps the CRC-32 of the bytes
// the file accepted since the last TakeCrc(), so the check block's CRCs are
// those of the bytes as written, without reading them again.
class CrcTrackingFile : public scrsetup::File {
 public:
  explicit CrcTrackingFile(scrsetup::File& target) : target_(target) {}

  int64_t Size() override { return target_.Size(); }
  int64_t Position() override { return target_.Position(); }
  bool Seek(int64_t offset) override { return target_.Seek(offset); }
  int64_t Read(void* buffer, int64_t count) override { return target_.Read(buffer, count); }
  int64_t Write(const void* data, int64_t count) override {
    const int64_t written = target_.Write(data, count);
    if (written > 0) crc_ = scrsetup::Crc32(crc_, data, static_cast<size_t>(written));
    return written;
  }

  uint32_t TakeCrc() { return std::exchange(crc_, 0u); }

 private:
  scrsetup::File& target_;
  uint32_t crc_ = 0;
};

// The package being written: the temporary output and its CRC tracking.
struct PackageOutput {
  TemporaryOutput& output;
  CrcTrackingFile file;
};

// Reads a text file whole and converts it into the package's code page.
std::optional<Failure> ConvertInput(Input& input, PackageCodePage& code_page) {
  if (input.size > kMaxConvertedFileSize) {
    return BadInput(input.Name() + ": is " + std::to_string(input.size) +
                    " bytes; a text to convert may hold at most 64 MiB" +
                    (code_page.number() ? " (--codepage none stores a file as it is)"
                                        : ", and the installer reads no larger text"));
  }
  errno = 0;
  std::optional<std::string> contents = scrsetup::ReadBlock(*input.file, 0, input.size);
  if (!contents) return BadInput(input.Name() + ": cannot read: " + SystemErrorText());
  input.converted.emplace();
  return code_page.EncodeFile(*contents, input.Name(), *input.converted);
}

std::optional<Failure> WriteBytes(const void* data, int64_t count, PackageOutput& package) {
  errno = 0;
  if (package.file.Write(data, count) == count) return std::nullopt;
  return BadInput(package.output.WriteFailure());
}

std::optional<Failure> CopyInput(Input& input, PackageOutput& package) {
  if (input.converted) {
    return WriteBytes(input.converted->data(), static_cast<int64_t>(input.converted->size()),
                      package);
  }
  errno = 0;
  if (scrsetup::CopyRange(*input.file, 0, input.size, package.file)) return std::nullopt;
  if (errno == 0) {
    return BadInput(input.Name() + ": the file ended early; was it changed while being read?");
  }
  return BadInput(input.Name() + ": copying into the package failed: " + SystemErrorText());
}

// Each fact of the check block in the package's code page, checked the way
// the encoding will take it; a failure names the option.
std::optional<Failure> ComposeFacts(const BuildOptions& options, PackageCodePage& code_page,
                                    scrsetup::PackageFacts& facts) {
  const struct {
    std::string_view option;
    const std::string& text;
    std::string& bytes;
  } fields[] = {{OptionName(Id::kVersion), options.display_version, facts.display_version},
                {OptionName(Id::kPublisher), options.publisher, facts.publisher},
                {OptionName(Id::kHelpLink), options.help_link, facts.help_link}};
  for (const auto& field : fields) {
    if (auto failure = code_page.EncodeText(field.text, field.option, field.bytes)) return failure;
  }
  // The CRCs are not known yet; the texts decide whether the block, with
  // every field it will carry, can be made.
  scrsetup::CheckBlock block{.facts = facts, .scope = options.scope, .stub_crc = 0u};
  if (options.sign_command) block.store_size = 1;
  std::string problem;
  if (scrsetup::EncodeCheckBlock(block, &problem)) return std::nullopt;
  if (problem.find("end signature") == std::string::npos) return BadInput(problem);
  return BadInput(problem + "; a package's texts after its end signature may not hold \"" +
                  std::string(scrsetup::SetupSignature()) + "\" or \"" +
                  std::string(scrsetup::UninstallerSignature()) + "\"");
}

// The check block's bytes for the package just written, and the signature
// store after it.
std::optional<Failure> WriteCheckBlock(scrsetup::CheckBlock block, const std::string& store,
                                       PackageOutput& package) {
  block.store_size = static_cast<uint32_t>(store.size());
  block.store_crc = scrsetup::Crc32(0, store.data(), store.size());
  std::string problem;
  std::optional<std::string> bytes = scrsetup::EncodeCheckBlock(block, &problem);
  if (!bytes) return BadInput("the check block cannot be written: " + problem);
  *bytes += store;
  if (scrsetup::HoldsEndSignature(*bytes)) {
    // The installer would take it for its own end signature.
    return BadInput(
        Said(Id::kSign, ": the signatures hold an end signature; sign with another certificate"));
  }
  return WriteBytes(bytes->data(), static_cast<int64_t>(bytes->size()), package);
}

SignCommand SignCommandOf(const BuildOptions& options) {
  return SignCommand{*options.sign_command, options.sign_timeout_seconds};
}

// The package written so far, flushed and opened again for reading.
std::optional<Failure> ReadBack(TemporaryOutput& output, std::unique_ptr<StdioFile>& written) {
  errno = 0;
  if (!output.file().Flush()) return BadInput(output.WriteFailure());
  written = OpenForReading(output.path());
  if (written) return std::nullopt;
  return BadInput("cannot read the package being written back: " + SystemErrorText());
}

// The StubCheck CRC of the stub as written into the package.
std::optional<Failure> TakeStubCrc(StdioFile& written, int64_t stub_length,
                                   scrsetup::CheckBlock& check) {
  errno = 0;
  check.stub_crc = scrsetup::StubCrc(written, stub_length);
  if (check.stub_crc) return std::nullopt;
  return BadInput("cannot read the stub back from the package: " + SystemErrorText());
}

// The catalogue language of the main table (the first --language entry);
// none when it is a file, which must then be written in the package's code
// page.
std::optional<Failure> ChooseLanguage(const BuildOptions& options,
                                      const std::vector<LanguageEntry>& entries,
                                      const CatalogueLanguage*& chosen) {
  const LanguageEntry& main = entries.front();
  if (!main.file.empty()) {
    if (!main.code_page || main.code_page == options.code_page) return std::nullopt;
    return Failure{kExitUsage, Said(Id::kLanguage, " ") + main.spelling +
                                   ": the first table is written in the package's code page; "
                                   "give --codepage " + std::to_string(*main.code_page)};
  }
  chosen = main.catalogue;
  if (!options.code_page) {
    return Failure{kExitUsage, Said(Id::kLanguage, " ") + main.spelling +
                                   " is a catalogue language and needs a code page to be "
                                   "written in; --codepage none takes only files"};
  }
  return std::nullopt;
}

// The catalogue language's table in the package's code page, into `input`.
std::optional<Failure> ConvertCatalogueLanguage(const CatalogueLanguage& language,
                                                PackageCodePage& code_page, Input& input) {
  input.converted.emplace();
  std::optional<Failure> failure =
      code_page.EncodeFile(language.table, Said(Id::kLanguage, " ") + input.path, *input.converted);
  if (failure && language.code_page != *code_page.number()) {
    failure->message += " (the " + std::string(language.name) + " texts need code page " +
                        std::to_string(language.code_page) + ": give --codepage " +
                        std::to_string(language.code_page) + ")";
  }
  return failure;
}

// Reads the stub whole and checks that it is an installer stub, not a
// package or any other file (stub_check.h).
std::optional<Failure> ReadStub(Input& stub) {
  if (stub.size > static_cast<int64_t>(kMaxStubSize)) {
    return BadInput(stub.Name() + ": is " + std::to_string(stub.size) +
                    " bytes, too large to be the installer stub");
  }
  errno = 0;
  std::optional<std::string> bytes = scrsetup::ReadBlock(*stub.file, 0, stub.size);
  if (!bytes) return BadInput(stub.Name() + ": cannot read: " + SystemErrorText());
  if (auto problem = StubProblem(*bytes)) return BadInput(stub.Name() + ": " + *problem);
  stub.converted = std::move(*bytes);
  return std::nullopt;
}

// A user-scope package's stub asks Windows for no elevation.
std::optional<Failure> RunStubAsInvoker(Input& stub) {
  if (auto problem = RequestAsInvoker(*stub.converted)) {
    return BadInput(stub.Name() + ": cannot build a --scope user package on it: " + *problem);
  }
  return std::nullopt;
}

// Opens the stub: --stub, or the one for --arch that ships with saverpack,
// read whole; for a user-scope package, changed to run without elevation.
std::optional<Failure> OpenStub(const BuildOptions& options, Input& stub) {
  std::string stub_path = options.stub;
  if (stub_path.empty()) {
    if (auto failure = FindShippedStub(options.arch, stub_path)) return failure;
  }
  if (auto failure = OpenInput(OptionName(Id::kStub), stub_path, stub)) return failure;
  if (auto failure = ReadStub(stub)) return failure;
  return options.scope == scrsetup::InstallScope::kUser ? RunStubAsInvoker(stub) : std::nullopt;
}

// The catalogue language's table, converted, as the language block.
std::optional<Failure> AddCatalogueLanguage(const CatalogueLanguage& language,
                                            PackageCodePage& code_page, std::vector<Input>& parts,
                                            PartSizes& sizes) {
  Input& input = parts.emplace_back();
  input.option = OptionName(Id::kLanguage);
  input.path = std::string(language.code);
  if (auto failure = ConvertCatalogueLanguage(language, code_page, input)) return failure;
  sizes.language = input.PackagedSize();
  return std::nullopt;
}

// The parts after the stub, in file order (the screensaver, then the blocks
// given), open, the blocks converted into the code page when there is one;
// their sizes as they go into the package.
std::optional<Failure> OpenParts(const BuildOptions& options, PackageCodePage& code_page,
                                 std::vector<Input>& parts, PartSizes& sizes) {
  Input& screensaver = parts.emplace_back();
  if (auto failure = OpenInput(OptionName(Id::kScreensaver), options.screensaver, screensaver)) {
    return failure;
  }
  if (screensaver.size == 0) {
    return BadInput(screensaver.Name() + ": is empty; a package installs the screensaver program");
  }
  sizes.screensaver = screensaver.size;
  std::vector<LanguageEntry> languages;
  const CatalogueLanguage* catalogue_language = nullptr;
  if (!options.language.empty()) {
    if (auto failure = ReadLanguageEntries(options.language, languages)) return failure;
    if (auto failure = ChooseLanguage(options, languages, catalogue_language)) return failure;
  }
  const std::optional<std::string> language_file =
      catalogue_language || languages.empty() ? std::nullopt
                                              : std::optional(languages.front().file);
  struct Block {
    std::string_view option;
    const std::optional<std::string>& path;
    int64_t& size;
  } blocks[] = {{OptionName(Id::kReadme), options.readme, sizes.readme},
                {OptionName(Id::kLicense), options.license, sizes.license},
                {OptionName(Id::kLanguage), language_file, sizes.language}};
  for (Block& block : blocks) {
    if (!block.path) continue;
    Input& input = parts.emplace_back();
    if (auto failure = OpenInput(block.option, *block.path, input)) return failure;
    // The installer shows no readme page for an empty text: an author who
    // named the file meant one.
    if (block.option == OptionName(Id::kReadme) && input.size == 0) {
      return BadInput(input.Name() + ": is empty, and the installer would show no readme page: "
                      "put the text in it, or leave --readme out");
    }
    // Without a code page the bytes pass as they are, but a NUL is still
    // refused: the installer would cut the text there.
    if (auto failure = ConvertInput(input, code_page)) return failure;
    if (block.option != OptionName(Id::kLanguage) && code_page.number()) {
      if (auto failure = CheckSharedText(*input.converted, input.Name(), languages, code_page)) {
        return failure;
      }
    }
    block.size = input.PackagedSize();
  }
  if (catalogue_language) {
    if (auto failure = AddCatalogueLanguage(*catalogue_language, code_page, parts, sizes)) {
      return failure;
    }
  }
  if (languages.size() < 2) return std::nullopt;
  // The further tables follow the main one inside the language block.
  Input& main_table = parts.back();
  std::string further;
  if (auto failure = ComposeFurtherTables(languages, main_table.converted.value_or(""), code_page,
                                          further)) {
    return failure;
  }
  main_table.converted->append(further);
  sizes.language = main_table.PackagedSize();
  return std::nullopt;
}

// The progress line for `options`: on standard error when it is a
// terminal, unless --progress or --no-progress says otherwise.
ProgressLine ProgressFor(const BuildOptions& options) {
  return ProgressLine(options.progress.value_or(IsTerminal(stderr)) ? stderr : nullptr);
}

// Codes the screensaver into the package as an LZMA payload in blocks
// (payload_coder.h), on every core; stored as it is instead, written over
// the coded bytes, when that saved less than 1 %. `written`: the bytes the
// screensaver takes in the package.
std::optional<Failure> CodeInBlocks(const BuildOptions& options, Input& screensaver,
                                    PackageOutput& package, scrsetup::PayloadCoding& coding,
                                    int64_t& written, std::vector<std::string>* notes) {
  const int64_t start = package.file.Position();
  ProgressLine progress = ProgressFor(options);
  const std::string what = "coding " + FileNameOf(screensaver.path);
  const int64_t size = screensaver.size;
  errno = 0;
  CodedPayload coded;
  coded.status = CodingStatus::kReadFailed;
  if (screensaver.file->Seek(0)) {
    coded = CodePayloadInBlocks(*screensaver.file, size, package.file, HostCoreCount(),
                                progress.shown() ? CodingReport([&](int64_t done) {
                                  progress.Show(
                                      CodingProgressText(what, done, size, progress.Elapsed()));
                                })
                                                 : CodingReport());
  }
  progress.End();
  if (coded.status == CodingStatus::kWriteFailed) return BadInput(package.output.WriteFailure());
  if (coded.status != CodingStatus::kOk) {
    return BadInput(screensaver.Name() + ": cannot read it to compress it: " +
                    (errno == 0 ? std::string("the file ended early or memory ran out")
                                : SystemErrorText()));
  }
  if (coded.stored_size * 100 <= size * 99) {
    coding = coded.coding;
    written = coded.stored_size;
    return std::nullopt;
  }
  if (notes) {
    notes->push_back(screensaver.Name() + ": LZMA saves less than 1 % of it; it is stored " +
                     "uncompressed");
  }
  coding = {};
  written = size;
  package.file.TakeCrc();
  errno = 0;
  if (!package.file.Seek(start)) return BadInput(package.output.WriteFailure());
  if (auto failure = CopyInput(screensaver, package)) return failure;
  if (!package.output.file().Truncate(start + size)) return BadInput(package.output.WriteFailure());
  return std::nullopt;
}

// Decides how the screensaver (parts[0]) is stored, as options and stub
// allow: as it is, when its samples show that LZMA will not save 1 %
// (payload_probe.h); in blocks, coded while the package is written, when
// the stub decodes them; otherwise coded here as one LZMA stream and kept
// when that saves at least 1 %. Fills `coding` to match (for blocks, only
// its method).
std::optional<Failure> CompressScreensaver(const BuildOptions& options, Input& stub,
                                           Input& screensaver, scrsetup::PayloadCoding& coding,
                                           std::vector<std::string>* notes) {
  if (options.compress == scrsetup::PayloadMethod::kStored) return std::nullopt;
  std::optional<std::string> stub_bytes = stub.converted;
  if (!stub_bytes) stub_bytes = scrsetup::ReadBlock(*stub.file, 0, stub.size);
  if (!stub_bytes) return BadInput(stub.Name() + ": cannot read: " + SystemErrorText());
  const std::optional<std::string_view> features = scrsetup::StubFeatureList(*stub_bytes);
  if (!features || !scrsetup::StubHasFeature(*features, scrsetup::kStubFeatureLzma)) {
    if (notes) {
      notes->push_back(stub.Name() + " cannot decode an LZMA payload (its marker does not name "
                       "\"lzma\"); the screensaver is stored uncompressed");
    }
    return std::nullopt;
  }
  errno = 0;
  const std::optional<ProbeResult> probe =
      ProbePayload(*screensaver.file, screensaver.size, HostCoreCount());
  if (!probe) {
    return BadInput(screensaver.Name() + ": cannot read it to compress it: " +
                    (errno == 0 ? std::string("the file ended early or memory ran out")
                                : SystemErrorText()));
  }
  if (!probe->worth_coding) {
    if (notes) {
      notes->push_back(screensaver.Name() + ": samples of it show that LZMA saves less than 1 %" +
                       " of it; it is stored uncompressed");
    }
    return std::nullopt;
  }
  if (scrsetup::StubHasFeature(*features, scrsetup::kStubFeatureLzmaBlocks)) {
    coding.method = scrsetup::PayloadMethod::kLzmaBlocks;
    return std::nullopt;
  }
  errno = 0;
  std::optional<scrsetup::EncodedPayload> encoded;
  if (screensaver.file->Seek(0)) encoded = scrsetup::EncodeLzmaPayload(*screensaver.file, screensaver.size);
  if (!encoded) {
    return BadInput(screensaver.Name() + ": cannot read it to compress it: " +
                    (errno == 0 ? std::string("the file ended early or memory ran out")
                                : SystemErrorText()));
  }
  // Saving less than 1 % is not worth the decoding.
  if (static_cast<int64_t>(encoded->stored.size()) * 100 > screensaver.size * 99) {
    if (notes) {
      notes->push_back(screensaver.Name() + ": LZMA saves less than 1 % of it; it is stored " +
                       "uncompressed");
    }
    return std::nullopt;
  }
  screensaver.converted = std::move(encoded->stored);
  coding = encoded->coding;
  return std::nullopt;
}

// Writes the package into a temporary file beside `output_path` and moves
// it over `output_path` once complete: the stub, the parts, the record, the
// end signature and `check` with the CRCs of the bytes as written. Closes
// the inputs first, as the output may be one of them.
std::optional<Failure> WritePackage(const BuildOptions& options, const PackageCodePage& code_page,
                                    Input& stub, std::vector<Input>& parts, PartSizes sizes,
                                    SetupRecord record, scrsetup::CheckBlock check,
                                    std::vector<std::string>* notes) {
  TemporaryOutput output(options.output, "-o " + Quoted(options.output));
  if (auto failure = output.Create()) return failure;
  PackageOutput package{output, CrcTrackingFile(output.file())};
  if (auto failure = CopyInput(stub, package)) return failure;
  package.file.TakeCrc();
  if (check.payload.method == scrsetup::PayloadMethod::kLzmaBlocks) {
    if (auto failure =
            CodeInBlocks(options, parts[0], package, check.payload, sizes.screensaver, notes)) {
      return failure;
    }
    if (auto failure = SetPartSizes(sizes, record)) return failure;
  } else if (auto failure = CopyInput(parts[0], package)) {
    return failure;
  }
  check.payload_crc = package.file.TakeCrc();
  for (size_t i = 1; i < parts.size(); ++i) {
    if (auto failure = CopyInput(parts[i], package)) return failure;
  }
  if (auto failure = WriteBytes(&record, scrsetup::kRecordSize, package)) return failure;
  check.tail_crc = package.file.TakeCrc();
  check.covered_length = static_cast<uint32_t>(record.PayloadSize - scrsetup::kSignatureSize);
  if (auto failure =
          WriteBytes(scrsetup::SetupSignature().data(), scrsetup::kSignatureSize, package)) {
    return failure;
  }
  std::unique_ptr<StdioFile> written;
  if (auto failure = ReadBack(output, written)) return failure;
  if (auto failure = TakeStubCrc(*written, stub.PackagedSize(), check)) return failure;
  std::string store;
  if (options.sign_command) {
    // The signature store for the package written so far: the
    // uninstallers it writes, signed by --sign.
    const int64_t package_end = stub.PackagedSize() + record.PayloadSize;
    const std::optional<std::vector<UninstallerVariant>> variants =
        UninstallerVariants(*written, package_end, record, code_page.number(),
                            check.screensaver_folder);
    if (!variants) {
      return BadInput(Said(Id::kSign, ": cannot read the package being written back: ") +
                      SystemErrorText());
    }
    std::optional<Failure> failure;
    ProgressLine progress = ProgressFor(options);
    RunShowingWait(progress, "signing the uninstallers", [&] {
      failure = MakeSignatureStore(SignCommandOf(options), *written, package_end, *variants,
                                   options.output, store);
    });
    if (failure) return failure;
  }
  written.reset();
  if (auto failure = WriteCheckBlock(check, store, package)) return failure;
  // Closed before the move: Windows cannot replace a file that is open, and
  // the output may be one of the inputs.
  stub.file.reset();
  parts.clear();
  if (options.sign_command) {
    // Signed last, so that its signature follows the check block and store.
    if (auto failure = output.Close()) return failure;
    std::optional<Failure> failure;
    ProgressLine progress = ProgressFor(options);
    RunShowingWait(progress, "signing the package",
                   [&] { failure = SignPackage(SignCommandOf(options), output.path()); });
    if (failure) return failure;
  }
  return output.Commit();
}

// The folder the package asks for: the one the options give, or the
// installation folder (with a note) when the stub cannot install into the
// system folder, so that no package asks its stub for what it cannot do.
scrsetup::ScreensaverFolder FolderForStub(const BuildOptions& options,
                                          std::string_view stub_bytes, const std::string& stub_name,
                                          std::vector<std::string>* notes) {
  if (options.screensaver_folder != scrsetup::ScreensaverFolder::kSystem) {
    return options.screensaver_folder;
  }
  const std::optional<std::string_view> features = scrsetup::StubFeatureList(stub_bytes);
  if (features && scrsetup::StubHasFeature(*features, scrsetup::kStubFeatureSystemFolder)) {
    return scrsetup::ScreensaverFolder::kSystem;
  }
  if (notes) {
    notes->push_back(stub_name + " cannot install into the system folder (its marker does not "
                     "name \"" + std::string(scrsetup::kStubFeatureSystemFolder) +
                     "\"); the screensaver goes into the installation folder");
  }
  return scrsetup::ScreensaverFolder::kInstallation;
}

// The leftovers' section (package/leftovers.h) appended to the language
// block, which is made for it when the package has no table. Refused for a
// stub whose uninstaller would not remove them, and for a table that holds
// the section's heading itself.
std::optional<Failure> AddLeftovers(const BuildOptions& options, std::string_view stub_bytes,
                                    const std::string& stub_name, PackageCodePage& code_page,
                                    std::vector<Input>& parts, PartSizes& sizes) {
  Input* block = nullptr;
  for (Input& part : parts) {
    if (part.option == OptionName(Id::kLanguage)) block = &part;
  }
  if (block && scrsetup::HoldsLeftovers(*block->converted)) {
    return BadInput(block->Name() + ": holds the line \"" +
                    std::string(scrsetup::kLeftoversHeading) +
                    "\", which heads the list of --remove-on-uninstall; remove that line");
  }
  if (options.remove_on_uninstall.empty()) return std::nullopt;
  const std::optional<std::string_view> features = scrsetup::StubFeatureList(stub_bytes);
  if (!features || !scrsetup::StubHasFeature(*features, scrsetup::kStubFeatureLeftovers)) {
    return BadInput(stub_name + " cannot remove files on uninstall (its marker does not name \"" +
                    std::string(scrsetup::kStubFeatureLeftovers) +
                    "\"): build on the stub of this saverpack, or leave --remove-on-uninstall out");
  }
  scrsetup::CodePageLeadBytes lead_bytes(code_page.number().value_or(0));
  std::vector<std::string> texts;
  for (const std::string& leftover : options.remove_on_uninstall) {
    const std::string what = Said(Id::kRemoveOnUninstall, " ") + Quoted(leftover);
    std::string& bytes = texts.emplace_back();
    if (auto failure = code_page.EncodeText(leftover, what, bytes)) return failure;
    if (auto problem = scrsetup::LeftoverProblem(bytes, lead_bytes)) {
      return BadInput(what + " in code page " + std::to_string(code_page.number().value_or(0)) +
                      ": " + *problem);
    }
  }
  if (!block) {
    block = &parts.emplace_back();
    block->option = OptionName(Id::kRemoveOnUninstall);
    block->converted.emplace();
  }
  block->converted->append(scrsetup::LeftoversSection(*block->converted, texts));
  sizes.language = block->PackagedSize();
  return std::nullopt;
}

// With --sign, the screensaver goes in as a signed copy (signing.h), kept
// in `copy`; its name in messages stays the one given.
std::optional<Failure> UseSignedScreensaver(const BuildOptions& options, Input& screensaver,
                                            std::unique_ptr<WorkFile>& copy,
                                            std::vector<std::string>* notes) {
  if (auto failure =
          SignScreensaver(SignCommandOf(options), options.screensaver, options.output, copy, notes)) {
    return failure;
  }
  if (!copy) return std::nullopt;
  screensaver.file = OpenForReading(copy->path());
  screensaver.size = screensaver.file ? screensaver.file->Size() : -1;
  if (screensaver.size > 0) return std::nullopt;
  return BadInput(Said(Id::kSign, ": cannot read the signed screensaver ") +
                  Quoted(copy->path()) + ": " + SystemErrorText());
}

// Each name the record gives Windows, by the installer's own rules
// (name_rules.h), and the screensaver's extension.
std::optional<Failure> CheckNames(const BuildOptions& options, const std::string& file_name) {
  scrsetup::CodePageLeadBytes utf8_has_none(0);  // UTF-8 never hides an ASCII byte
  const struct {
    std::string what;
    const std::string& text;
    scrsetup::NameUse use;
  } names[] = {
      {Said(Id::kTitle, " ") + Quoted(options.title), options.title, scrsetup::NameUse::kTitle},
      {Said(Id::kScreensaver, " file name ") + Quoted(file_name), file_name,
       scrsetup::NameUse::kFileName},
      {Said(Id::kFolder, " ") + Quoted(options.folder), options.folder, scrsetup::NameUse::kFolder},
      {Said(Id::kSubfolder, " ") + Quoted(options.subfolder), options.subfolder,
       scrsetup::NameUse::kSubfolder},
  };
  for (const auto& name : names) {
    if (auto problem = scrsetup::NameProblem(name.text, name.use, utf8_has_none)) {
      return BadInput(name.what + ": " + *problem);
    }
  }
  const std::string_view extension = ".scr";
  if (file_name.size() <= extension.size() ||
      !scrsetup::EqualsIgnoringAsciiCase(file_name.substr(file_name.size() - extension.size()),
                                         extension)) {
    return BadInput(Said(Id::kScreensaver, " file name ") + Quoted(file_name) +
                    ": does not end in .scr; Windows lists and starts only .scr files as "
                    "screensavers, so the installed file would be none (rename it)");
  }
  return std::nullopt;
}

}  // namespace

std::optional<Failure> ComposeRecord(const BuildOptions& options, PackageCodePage& code_page,
                                     SetupRecord& record) {
  if (options.title.empty()) {
    return BadInput(Said(Id::kTitle, " is empty; the installer needs a name to show"));
  }
  // The name stored in the record, the same on every host.
  std::string file_name = FileNameOf(options.screensaver);
  if (file_name.empty()) {
    return BadInput(Said(Id::kScreensaver, " ") + Quoted(options.screensaver) + ": names no file");
  }
  if (auto failure = CheckNames(options, file_name)) return failure;
  std::string file_option = Said(Id::kScreensaver, " file name ") + Quoted(file_name);
  std::optional<Failure> failure =
      StoreText(record.ScreensaverFile, file_name, true, file_option, code_page);
  if (!failure) {
    failure = StoreText(record.Title, options.title, false, OptionName(Id::kTitle), code_page);
  }
  if (!failure) {
    failure =
        StoreText(record.WebAddress, options.web_address, false, OptionName(Id::kWeb), code_page);
  }
  if (!failure) {
    failure =
        StoreCounted(record.DefaultFolder, options.folder, OptionName(Id::kFolder), code_page);
  }
  if (!failure) {
    failure = StoreCounted(record.DefaultSubfolder, options.subfolder, OptionName(Id::kSubfolder),
                           code_page);
  }
  if (failure) return failure;
  // The names as written in the code page are judged again, by the
  // installer's own judgement: a character written as its plain equivalent
  // may be one Windows refuses ("\u2033" as '"').
  const std::optional<int> number = code_page.number();
  scrsetup::CodePageLeadBytes lead_bytes(static_cast<uint32_t>(number.value_or(0)));
  if (auto fault = scrsetup::FindRecordNameFault(record, lead_bytes)) {
    return BadInput(
        "a name as written" + (number ? " in code page " + std::to_string(*number) : "") +
        " breaks a rule of Windows (" + scrsetup::RecordNameFaultText(*fault) +
        "); the installer would refuse the package as damaged" +
        (options.transliterate ? ". --transliterate wrote a character as one Windows refuses "
                                 "there: change the name or choose another code page"
                               : ""));
  }
  record.AddUninstallEntry = options.add_uninstall_entry ? 1 : 0;
  record.CreateProgramGroup = options.create_program_group ? 1 : 0;
  record.CreateDesktopShortcut = options.create_desktop_shortcut ? 1 : 0;
  record.SkipFolderPage = options.skip_folder_page ? 1 : 0;
  record.LicenseMode = static_cast<uint8_t>(options.license_mode);
  record.RecordMarks = scrsetup::kRecordMarkCheckBlock;
  if (scrsetup::LicenseModeEnabled(record) && !options.license) {
    return Failure{kExitUsage, Said(Id::kLicenseMode, " ") + std::to_string(options.license_mode) +
                                   " shows the licence page, but no --license file is given"};
  }
  return std::nullopt;
}

std::optional<Failure> SetPartSizes(const PartSizes& sizes, SetupRecord& record) {
  int64_t extras = sizes.readme + sizes.license + sizes.language;
  int64_t after_stub = sizes.screensaver + extras + scrsetup::kTailSize;
  if (after_stub > std::numeric_limits<int32_t>::max()) {
    return BadInput("the screensaver (" + std::to_string(sizes.screensaver) +
                    " bytes), the readme, licence and language blocks (" + std::to_string(extras) +
                    " bytes) and the " + std::to_string(scrsetup::kTailSize) +
                    "-byte record and signature come to " +
                    std::to_string(after_stub) +
                    " bytes; a package must stay under 2 GiB (2147483648 bytes) after the stub");
  }
  record.PayloadSize = static_cast<int32_t>(after_stub);
  record.ExtrasSize = static_cast<int32_t>(extras);
  record.ReadmeSize = static_cast<int32_t>(sizes.readme);
  record.LicenseSize = static_cast<int32_t>(sizes.license);
  record.LanguageSize = static_cast<int32_t>(sizes.language);
  return std::nullopt;
}

// Refuses an output that is one of the build's inputs (also through a
// link), before anything is written: the package would replace it.
std::optional<Failure> RefuseOutputAmongInputs(const BuildOptions& options, const Input& stub) {
  std::vector<std::pair<std::string, std::string>> inputs;
  inputs.emplace_back(OptionName(Id::kStub), stub.path);
  inputs.emplace_back(OptionName(Id::kScreensaver), options.screensaver);
  if (options.readme) inputs.emplace_back(OptionName(Id::kReadme), *options.readme);
  if (options.license) inputs.emplace_back(OptionName(Id::kLicense), *options.license);
  std::vector<LanguageEntry> languages;
  if (!ReadLanguageEntries(options.language, languages)) {
    for (const LanguageEntry& entry : languages) {
      if (!entry.file.empty()) inputs.emplace_back(OptionName(Id::kLanguage), entry.file);
    }
  }
  for (const auto& [option, path] : inputs) {
    if (SameFile(path, options.output)) {
      return BadInput("-o " + Quoted(options.output) + " is the " + option + " file " +
                      Quoted(path) + "; the package would replace it. Write it elsewhere");
    }
  }
  return std::nullopt;
}

std::optional<Failure> BuildPackage(const BuildOptions& options,
                                    std::vector<std::string>* notes) {
  PackageCodePage code_page;
  if (auto failure = PackageCodePage::Open(options.code_page, code_page)) return failure;
  code_page.set_transliterate(options.transliterate);
  SetupRecord record = scrsetup::EmptyRecord();
  if (auto failure = ComposeRecord(options, code_page, record)) return failure;
  scrsetup::CheckBlock check;
  if (auto failure = ComposeFacts(options, code_page, check.facts)) return failure;
  check.scope = options.scope;

  Input stub;
  if (auto failure = OpenStub(options, stub)) return failure;
  if (auto failure = RefuseOutputAmongInputs(options, stub)) return failure;
  // Outlives `parts`, which may read it.
  std::unique_ptr<WorkFile> signed_screensaver;
  std::vector<Input> parts;
  PartSizes sizes;
  if (auto failure = OpenParts(options, code_page, parts, sizes)) return failure;
  if (options.sign_command && options.sign_screensaver) {
    if (auto failure = UseSignedScreensaver(options, parts[0], signed_screensaver, notes)) {
      return failure;
    }
  }
  if (scrsetup::LicenseModeEnabled(record) && sizes.license == 0) {
    return BadInput(Said(Id::kLicense, " ") + Quoted(*options.license) +
                    ": is empty, but licence mode " + std::to_string(options.license_mode) +
                    " shows the licence page");
  }
  std::optional<std::string> stub_bytes = stub.converted;
  if (!stub_bytes) stub_bytes = scrsetup::ReadBlock(*stub.file, 0, stub.size);
  if (!stub_bytes) return BadInput(stub.Name() + ": cannot read: " + SystemErrorText());
  check.screensaver_folder = FolderForStub(options, *stub_bytes, stub.Name(), notes);
  if (auto failure = AddLeftovers(options, *stub_bytes, stub.Name(), code_page, parts, sizes)) {
    return failure;
  }
  if (auto failure = CompressScreensaver(options, stub, parts[0], check.payload, notes)) {
    return failure;
  }
  sizes.screensaver = parts[0].PackagedSize();
  // A payload in blocks is coded as it is written; its size is known then.
  if (check.payload.method != scrsetup::PayloadMethod::kLzmaBlocks) {
    if (auto failure = SetPartSizes(sizes, record)) return failure;
  }
  if (auto failure = WritePackage(options, code_page, stub, parts, sizes, record, check, notes)) {
    return failure;
  }
  if (notes) notes->insert(notes->end(), code_page.replacements().begin(), code_page.replacements().end());
  return std::nullopt;
}

}  // namespace saverpack
