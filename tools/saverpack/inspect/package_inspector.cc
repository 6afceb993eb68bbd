/*
 * Inspects a package file by loading it the way the installer does and recording every mismatch in
 * a PackageReport. InspectPackageFile opens the path and hands it to InspectPackage.
 * InspectPackage locates the end signature, reads the record and runs CheckRecord, which sets
 * stub_size and screensaver_size. It then reads the language block and, for a setup package only,
 * runs CheckBlockAgainstFile. That step compares each CRC-32 in the check block with one
 * recomputed from the file, and only on a full match decodes the screensaver and checks its
 * signature. JudgeRecordNames works on the record and leftovers that InspectPackage fills in, so
 * it must be called after it.
 */
#include "saverpack/inspect/package_inspector.h"

#include <cstdio>

#include "package/crc32.h"
#include "package/leftovers.h"
#include "package/little_endian.h"
#include "package/name_rules.h"
#include "package/package_reader.h"
#include "package/payload_decoder.h"
#include "package/record_problems.h"
#include "package/signature_store.h"
#include "platform/system_info.h"
#include "saverpack/host/host_file.h"
#include "saverpack/screensaver/screensaver_imports.h"
#include "saverpack/uninstaller/uninstallers.h"

namespace saverpack {
namespace {

using scrsetup::RecordProblem;
using scrsetup::SetupRecord;

// Formats a byte count or offset as plain decimal text for the messages below.
std::string Bytes(int64_t count) { return std::to_string(count); }

// Lists each way the record does not fit the file, as the installer's load
// finds them, and sets the sizes of the stub and the screensaver that follow
// from it.
void CheckRecord(PackageReport& report) {
  const SetupRecord& record = report.record;
  auto& problems = report.problems;
  // The message quotes the expected signature text back to the reader.
  if (scrsetup::FieldText(record.RecordSignature) != scrsetup::kRecordSignature) {
    problems.push_back("RecordSignature is not \"" + std::string(scrsetup::kRecordSignature) +
                       "\"");
  }
  // Each flag tested below adds its own message, so one record can give several problems, always
  // in this order.
  const scrsetup::RecordProblems found =
      scrsetup::FindRecordProblems(record, report.package_end, report.kind);
  if (found.Has(RecordProblem::kExtrasSizeNotTheSum)) {
    // Each size is widened to int64_t before adding, so the sum shown is formed in 64 bits.
    int64_t block_sum =
        int64_t{record.ReadmeSize} + int64_t{record.LicenseSize} + int64_t{record.LanguageSize};
    problems.push_back("ExtrasSize " + Bytes(record.ExtrasSize) +
                       " is not ReadmeSize + LicenseSize + LanguageSize = " + Bytes(block_sum));
  }
  if (found.Has(RecordProblem::kNegativeBlockSize)) {
    problems.push_back("a block size is negative");
  }
  if (found.Has(RecordProblem::kBlocksOutsideFile)) {
    problems.push_back("the blocks (ExtrasSize " + Bytes(record.ExtrasSize) +
                       ") do not lie inside the file");
  }
  int64_t extras_start = scrsetup::ExtrasStart(report.package_end, record);
  // An uninstaller has no screensaver: its stub runs up to the blocks and screensaver_size stays
  // nullopt, which later steps read as no screensaver.
  if (report.kind == scrsetup::PackageKind::kUninstaller) {
    report.stub_size = extras_start;
    return;
  }
  // For a setup package both lengths are set before the payload problem is tested, so they are
  // recorded even when the payload does not fit the file.
  report.stub_size = scrsetup::StubLength(report.package_end, record);
  report.screensaver_size = scrsetup::PayloadLength(record);
  if (found.Has(RecordProblem::kPayloadOutsideFile)) {
    problems.push_back("PayloadSize " + Bytes(record.PayloadSize) +
                       " does not place the screensaver inside the file");
  }
}

// Compares one CRC the check block holds with the one recomputed over the
// same bytes of the file.
void CompareCrc(std::string_view what, uint32_t recorded, std::optional<uint32_t> in_file,
                PackageReport& report) {
  // A value that could not be recomputed and a differing one give distinct messages; an equal one
  // adds nothing.
  if (!in_file) {
    report.check_problems.push_back(std::string(what) +
                                    " cannot be read where the record places it, so its CRC-32 "
                                    "cannot be checked");
  } else if (*in_file != recorded) {
    report.check_problems.push_back("the CRC-32 of " + std::string(what) + " is " +
                                    CrcText(*in_file) + ", the check block holds " +
                                    CrcText(recorded));
  }
}

// Whether `table` starts with a certificate of the kind Authenticode
// writes: a length that fits the table, revision 2.0, PKCS#7 signed data.
bool HoldsAuthenticodeCertificate(std::string_view table) {
  // The header is 8 bytes, all little-endian: a 32-bit length at offset 0, a 16-bit revision at 4
  // and a 16-bit type at 6; a shorter table cannot hold it.
  if (table.size() < 8) return false;
  const auto length = scrsetup::LoadLittleEndian<uint32_t>(table, 0);
  // The length must cover at least the header and at most the table, e.g. a 9-byte table whose
  // length field says 12 fails.
  return length >= 8 && length <= table.size() &&
         scrsetup::LoadLittleEndian<uint16_t>(table, 4) == 0x0200 &&
         scrsetup::LoadLittleEndian<uint16_t>(table, 6) == 0x0002;
}

// The signature store's entries, each matched with the uninstallers the
// package writes (UninstallerVariants).
void CheckSignatures(scrsetup::File& file, PackageReport& report) {
  const std::optional<std::vector<scrsetup::StoredSignature>> entries =
      scrsetup::DecodeSignatureStore(report.check.signature_store);
  // When the store does not decode, no entries and no problems are added.
  if (!entries) return;
  // A failure to list the variants leaves an empty list, so every entry is then reported as
  // signing none.
  const std::vector<UninstallerVariant> variants =
      UninstallerVariants(file, report.package_end, report.record, std::nullopt,
                          report.check.block.screensaver_folder)
          .value_or(std::vector<UninstallerVariant>{});
  // Index-aligned with variants: uninstallers[i] holds the bytes variant i writes, or nullopt when
  // they cannot be produced.
  std::vector<std::optional<std::string>> uninstallers;
  for (const UninstallerVariant& variant : variants) {
    uninstallers.push_back(UninstallerBytes(file, report.package_end, variant.record));
  }
  for (const scrsetup::StoredSignature& entry : *entries) {
    StoredSignatureReport& signature = report.signatures.emplace_back();
    signature.signed_length = entry.signed_length;
    signature.table_size = static_cast<uint32_t>(entry.table.size());
    signature.signature = TableSignatureReport(entry.table);
    // An entry matches a variant when both the length and the CRC-32 over the whole uninstaller
    // agree; when several match, the last one's label is kept.
    for (size_t i = 0; i < uninstallers.size(); ++i) {
      const std::optional<std::string>& bytes = uninstallers[i];
      if (bytes && bytes->size() == entry.signed_length &&
          scrsetup::Crc32(0, bytes->data(), bytes->size()) == entry.signed_crc) {
        signature.uninstaller = variants[i].label;
      }
    }
    // Both checks below run for every entry, so one entry can give two problems.
    const std::string which = "the stored signature for " + Bytes(entry.signed_length) + " bytes";
    if (signature.uninstaller.empty()) {
      report.check_problems.push_back(which + " signs none of the uninstallers the package writes");
    }
    if (!HoldsAuthenticodeCertificate(entry.table)) {
      report.check_problems.push_back(which + " holds no Authenticode certificate");
    }
  }
}

// The most of a screensaver kept in memory to read its imports.
constexpr size_t kMaxKeptScreensaver = size_t{512} << 20;

// Keeps the installed bytes, up to kMaxKeptScreensaver; past that it keeps
// none and notes that.
class KeepingSink : public scrsetup::InstalledBytesSink {
 public:
  // Once the 512 MiB cap is passed the sink stays too large and drops what it held, yet still
  // returns true so the caller is not told to stop.
  bool Put(const char* data, size_t size) override {
    if (too_large_ || bytes_.size() + size > kMaxKeptScreensaver) {
      too_large_ = true;
      bytes_.clear();
    } else {
      bytes_.append(data, size);
    }
    return true;
  }
  // Moves the kept bytes out; meant to be called once, after the last Put.
  std::optional<std::string> Take() {
    if (too_large_) return std::nullopt;
    return std::move(bytes_);
  }

 private:
  std::string bytes_;
  bool too_large_ = false;
};

// Decodes a compressed screensaver as the installer does into `sink`;
// nullopt when it decodes to the bytes the Payload field describes, or
// what went wrong.
std::optional<std::string> DecodeProblem(scrsetup::File& file, const PackageReport& report,
                                         scrsetup::InstalledBytesSink& sink) {
  const scrsetup::PayloadCoding& coding = report.check.block.payload;
  scrsetup::PayloadDecoder decoder(coding);
  // Reads in 64 KiB chunks, e.g. a 150000-byte stream is fed as 65536, 65536 and 18928 bytes.
  std::string chunk(1 << 16, '\0');
  // The stream starts right after the stub and runs screensaver_size bytes; ReadScreensaver calls
  // this only when that size is set and positive.
  int64_t offset = report.stub_size;
  int64_t left = *report.screensaver_size;
  scrsetup::DecodeStatus status = scrsetup::DecodeStatus::kOk;
  // Feeding stops at the first status other than kOk, leaving the rest of the stream unread.
  while (left > 0 && status == scrsetup::DecodeStatus::kOk) {
    const int64_t part = std::min<int64_t>(left, static_cast<int64_t>(chunk.size()));
    if (!scrsetup::ReadExactly(file, offset, chunk.data(), part)) {
      return "the screensaver cannot be read to decode it";
    }
    status = decoder.Feed(chunk.data(), static_cast<size_t>(part), sink);
    offset += part;
    left -= part;
  }
  // Finish runs only when every chunk was accepted, so a stream failing midway keeps that earlier
  // status.
  if (status == scrsetup::DecodeStatus::kOk) status = decoder.Finish(sink);
  switch (status) {
    case scrsetup::DecodeStatus::kOk: return std::nullopt;
    case scrsetup::DecodeStatus::kNoMemory: return "memory ran out decoding the screensaver";
    case scrsetup::DecodeStatus::kDamaged:
    // A damaged stream and a stopped one both fall through to the message naming the expected size
    // and CRC.
    case scrsetup::DecodeStatus::kStopped: break;
  }
  return "the screensaver does not decode to the " + Bytes(static_cast<int64_t>(coding.installed_size)) +
         " bytes with CRC-32 " + CrcText(coding.installed_crc) + " the check block describes";
}

// The screensaver's signature, read as the installer writes it; one that
// does not cover its bytes is a problem.
void CheckScreensaverSignature(scrsetup::File& file, PackageReport& report) {
  // A missing screensaver_size is passed as a length of 0.
  report.screensaver_signature = ReadScreensaverSignature(
      file, report.stub_size, report.screensaver_size.value_or(0), report.check.block.payload);
  if (!report.screensaver_signature) return;
  if (std::optional<std::string> problem = report.screensaver_signature->CoverageProblem()) {
    report.check_problems.push_back("the screensaver's signature does not cover its bytes: " +
                                    *problem);
  }
}

// The screensaver's bytes as installed, decoded when compressed; reads its
// imports and adds a failure to decode to the check problems.
void ReadScreensaver(scrsetup::File& file, PackageReport& report) {
  // No positive size means nothing to read; an uninstaller never has a screensaver_size.
  if (!report.screensaver_size || *report.screensaver_size <= 0) return;
  KeepingSink sink;
  // Any method other than kStored is decoded; only a decode failure becomes a check problem, while
  // a stored screensaver that cannot be read is passed over without a message.
  if (report.check.block.payload.method != scrsetup::PayloadMethod::kStored) {
    if (std::optional<std::string> problem = DecodeProblem(file, report, sink)) {
      report.check_problems.push_back(*problem);
      return;
    }
  } else if (static_cast<uint64_t>(*report.screensaver_size) <= kMaxKeptScreensaver) {
    std::string bytes(static_cast<size_t>(*report.screensaver_size), '\0');
    if (!scrsetup::ReadExactly(file, report.stub_size, bytes.data(), *report.screensaver_size)) {
      return;
    }
    sink.Put(bytes.data(), bytes.size());
  }
  // A missing or empty result, from a passed cap or an unread screensaver, leaves imports_read
  // false.
  const std::optional<std::string> bytes = sink.Take();
  if (!bytes || bytes->empty()) return;
  report.imports = ScreensaverImports(*bytes);
  report.imports_read = true;
  // Each import warning is prefixed so it reads as a sentence about the screensaver.
  for (const std::string& warning : ImportWarnings(report.imports)) {
    report.warnings.push_back("the screensaver " + warning);
  }
}

// Reads the check block of a setup package and checks it against the file.
void CheckBlockAgainstFile(scrsetup::File& file, PackageReport& report) {
  // The read state is weighed against the record's mark, which says whether a block should follow
  // the end signature.
  report.check = scrsetup::ReadCheckBlock(file, report.package_end, report.record);
  const bool marked = scrsetup::MarksCheckBlock(report.record);
  // An absent block with no mark is no check problem here; VerifyFailure reports it as an
  // unverifiable package.
  if (report.check.state == scrsetup::CheckBlockState::kAbsent && marked) {
    report.check_problems.push_back(
        "the record says a check block follows the end signature, but none does: the package "
        "was cut off after its end signature");
  } else if (report.check.state == scrsetup::CheckBlockState::kDamaged) {
    report.check_problems.push_back(
        "the check block after the end signature is damaged: its own CRC-32, its size, the "
        "length it covers or the signature store after it does not fit the package");
  } else if (report.check.state == scrsetup::CheckBlockState::kPresent) {
    const scrsetup::CheckBlock& block = report.check.block;
    std::optional<uint32_t> payload_crc;
    // A missing or negative size leaves payload_crc nullopt, which CompareCrc reports as
    // unreadable.
    if (report.screensaver_size && *report.screensaver_size >= 0) {
      payload_crc = scrsetup::RangeCrc(file, report.stub_size, *report.screensaver_size);
    }
    // The stub CRC is optional in the block; only a record that marks the check block demands it.
    if (block.stub_crc) {
      CompareCrc("the stub (the installer program before the screensaver)", *block.stub_crc,
                 scrsetup::StubCrc(file, report.stub_size), report);
    } else if (marked) {
      report.check_problems.push_back(
          "the record says the check block covers the stub, but the block holds no CRC-32 of it");
    }
    CompareCrc("the screensaver", block.payload_crc, payload_crc, report);
    CompareCrc("the blocks and record", block.tail_crc,
               scrsetup::TailCrc(file, report.package_end, report.record), report);
    // Only bytes whose stored CRC matches are worth decoding.
    if (report.check_problems.empty()) ReadScreensaver(file, report);
    // The signature store is checked whatever the CRC results, while the screensaver's own
    // signature, like its decoding, waits for a full match.
    CheckSignatures(file, report);
    if (report.check_problems.empty()) CheckScreensaverSignature(file, report);
  }
  // Check problems stay separate for VerifyFailure and are also copied into problems, whatever the
  // block's state.
  report.problems.insert(report.problems.end(), report.check_problems.begin(),
                         report.check_problems.end());
}

}  // namespace

// Eight upper-case hex digits after 0x, e.g. 3421780262 gives 0xCBF43926; 16 bytes hold those 10
// characters and the terminator.
std::string CrcText(uint32_t crc) {
  char text[16];
  std::snprintf(text, sizeof(text), "0x%08X", static_cast<unsigned>(crc));
  return text;
}

// An uninstaller is refused first, then an absent block with no problems, then any check problem.
std::optional<std::string> VerifyFailure(const PackageReport& report) {
  if (report.kind == scrsetup::PackageKind::kUninstaller) {
    return "an uninstaller carries no check block; only a setup package can be verified";
  }
  switch (report.check.state) {
    case scrsetup::CheckBlockState::kAbsent:
      // An absent block with check problems is the cut-off case from CheckBlockAgainstFile,
      // reported through the list below.
      if (!report.check_problems.empty()) break;  // cut off
      return "the package carries no check block (it was built by an earlier saverpack, or the "
             "block is of a format this one does not know); rebuild it to verify it";
    case scrsetup::CheckBlockState::kDamaged:
    case scrsetup::CheckBlockState::kPresent:
      break;
  }
  if (report.check_problems.empty()) return std::nullopt;
  // Each problem goes on its own indented line under the heading.
  std::string message = "the package does not match its check block:";
  for (const std::string& problem : report.check_problems) message += "\n  " + problem;
  return message;
}

std::optional<Failure> InspectPackage(scrsetup::File& file, const std::string& name,
                                      PackageReport& report) {
  std::string quoted = "'" + name + "'";
  // A negative size means the file cannot be measured, and nothing else is read.
  report.file_size = file.Size();
  if (report.file_size < 0) return Failure{kExitBadInput, quoted + ": cannot read its size"};
  std::optional<scrsetup::PackageLocation> location = scrsetup::LocatePackage(file);
  if (!location) {
    return Failure{kExitBadInput, quoted + ": not a package: it contains neither \"" +
                                      std::string(scrsetup::SetupSignature()) + "\" nor \"" +
                                      std::string(scrsetup::UninstallerSignature()) + "\""};
  }
  report.kind = location->kind;
  report.package_end = location->PackageEnd;
  // The record sits just before the end signature; a negative start means the signature is too
  // near the file's start to leave room for it.
  if (scrsetup::RecordStart(report.package_end) < 0) {
    return Failure{kExitBadInput, quoted + ": not a package: the end signature at offset " +
                                      Bytes(report.package_end - scrsetup::kSignatureSize) +
                                      " has no room for the " + Bytes(scrsetup::kRecordSize) +
                                      "-byte record before it"};
  }
  if (!scrsetup::ReadRecord(file, report.package_end, report.record)) {
    return Failure{kExitBadInput, quoted + ": cannot read the record: " + SystemErrorText()};
  }
  // CheckRecord must run before the check block is read, because it sets the stub_size and
  // screensaver_size used there.
  CheckRecord(report);
  if (std::optional<std::string> language =
          scrsetup::ReadLanguageText(file, report.package_end, report.record)) {
    for (scrsetup::LanguageSection section : scrsetup::ReadLanguageSections(*language)) {
      // The section text is cleared so the report keeps only each table's language and code page.
      section.section = {};
      report.languages.push_back(section);
    }
    for (std::string_view leftover : scrsetup::ReadLeftovers(*language)) {
      report.leftovers.emplace_back(leftover);
    }
  }
  // Only a setup package carries a check block; an uninstaller skips every CRC and decoding step.
  if (report.kind == scrsetup::PackageKind::kSetup) CheckBlockAgainstFile(file, report);
  // The package's own signature is read over the whole file, bytes after the end signature
  // included, for both kinds.
  report.package_signature = ReadSignatureReport(file, 0, report.file_size);
  if (report.package_signature) {
    if (std::optional<std::string> problem = report.package_signature->CoverageProblem()) {
      report.problems.push_back("the package's signature does not cover its bytes: " + *problem);
    }
  }
  return std::nullopt;
}

std::optional<Failure> InspectPackageFile(const std::string& path, PackageReport& report) {
  std::unique_ptr<StdioFile> file = OpenForReading(path);
  // EINVAL from OpenForReading is taken to mean a device or pipe; any other failure reports the
  // system's error text.
  if (!file && errno == EINVAL) return Failure{kExitBadInput, "'" + path + "': is a device or pipe, not a package file"};
  if (!file) return Failure{kExitBadInput, "'" + path + "': cannot open: " + SystemErrorText()};
  return InspectPackage(*file, path, report);
}

// Reads report.record and report.leftovers, so InspectPackage must have filled them in first.
void JudgeRecordNames(PackageReport& report, std::optional<int> code_page) {
  // Code page 0 has no lead bytes: every byte is a character of its own.
  scrsetup::CodePageLeadBytes lead_bytes(static_cast<uint32_t>(code_page.value_or(0)));
  // At most one record name fault is reported, while each refused leftover gives its own warning.
  if (auto fault = scrsetup::FindRecordNameFault(report.record, lead_bytes)) {
    report.problems.push_back(scrsetup::RecordNameFaultText(*fault));
  }
  for (const std::string& leftover : report.leftovers) {
    if (std::optional<std::string> problem = scrsetup::LeftoverProblem(leftover, lead_bytes)) {
      report.warnings.push_back("the uninstaller leaves the listed leftover '" + leftover +
                                "' alone: it " + *problem);
    }
  }
}

}  // namespace saverpack
