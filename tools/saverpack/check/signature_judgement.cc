/*
 * Reads an executable's Authenticode signature and turns it, with an optional osslsigncode verify
 * outcome, into one check line. ReadFileSignature gives nothing for an empty or unreadable path.
 * NeedsVerifying marks the parts that carry a certificate table. JudgeSignature collects every
 * fault before it picks the status.
 */
#include "saverpack/check/signature_judgement.h"

#include <memory>
#include <vector>

#include "saverpack/host/host_file.h"

namespace saverpack {
namespace {

using scrsetup::SignatureCoverage;

std::string SignerText(const scrsetup::AuthenticodeSigner& signer) {
  return "signed by " + (signer.subject.empty() ? std::string("an unnamed signer") : signer.subject) +
         " (" + signer.digest + ", " + signer.key_name + ")";
}

}  // namespace

std::optional<scrsetup::ExecutableSignature> ReadFileSignature(const std::string& path) {
  std::unique_ptr<StdioFile> file = path.empty() ? nullptr : OpenForReading(path);
  const int64_t size = file ? file->Size() : -1;
  // An empty path, an unopened file and a negative size all end here with nullopt.
  if (size < 0) return std::nullopt;
  return scrsetup::ReadExecutableSignature(*file, 0, size);
}

bool NeedsVerifying(const SignedPart& part) {
  return part.signature && part.signature->carries_table;
}

CheckLine JudgeSignature(const std::string& stage, const SignedPart& part,
                         const std::optional<VerifyOutcome>& verified) {
  CheckLine line{stage, part.what + "'s signature", CheckStatus::kOk, ""};
  if (!part.signature) {
    line.status = CheckStatus::kNotChecked;
    line.evidence = "not found, or it cannot be read";
    return line;
  }
  const scrsetup::ExecutableSignature& signature = *part.signature;
  if (!signature.carries_table) {
    line.status = part.warn_unsigned ? CheckStatus::kWarning : CheckStatus::kNotChecked;
    line.evidence = part.warn_unsigned ? "unsigned: " + std::string(kUnsignedAdvice) : "carries none";
    return line;
  }
  std::vector<std::string> faults;
  if (!signature.signer) {
    faults.push_back("its certificate table cannot be read: " + signature.problem);
  } else {
    line.evidence = SignerText(*signature.signer);
    if (signature.signer->key == scrsetup::SignatureKey::kEcc) {
      faults.push_back("signed with an ECC key: Smart App Control accepts RSA signatures only");
    }
    if (signature.coverage == SignatureCoverage::kDoesNotCover) faults.push_back(signature.problem);
  }
  // Status 0 adds nothing; a nonzero status is a fault that points to the kept log when there is
  // one.
  if (verified && verified->status != 0) {
    faults.push_back("osslsigncode verify fails (exit status " + std::to_string(verified->status) +
                     "), " +
                     (verified->log.empty() ? std::string("--keep keeps its log") : "see " + verified->log));
  }
  for (const std::string& fault : faults) {
    line.evidence += (line.evidence.empty() ? "" : "\n") + fault;
  }
  // Any fault fails the line. Without faults, a missing verify outcome leaves it not checked; only
  // a successful verify keeps it ok. An RSA signer without osslsigncode, for example, gives
  // kNotChecked.
  if (!faults.empty()) {
    line.status = CheckStatus::kFailed;
  } else if (!verified) {
    line.status = CheckStatus::kNotChecked;
    line.evidence += "\nnot verified: osslsigncode is not installed";
  } else {
    line.evidence += "\nosslsigncode verify succeeds";
  }
  return line;
}

}  // namespace saverpack
