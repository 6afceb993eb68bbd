/*
 * Checks JudgeSignature against one case per rule: unsigned parts with and without the warning,
 * RSA signatures with osslsigncode succeeding, failing or absent, ECC keys, a signature that does
 * not cover the file, an unreadable certificate table and a part that was not found. Each case
 * also checks that NeedsVerifying is true exactly when a signature was read and carries a table.
 * It checks as well that the line's stage is the one passed in and its name is built from the
 * part's description.
 */
#include "saverpack/check/signature_judgement.h"

#include <gtest/gtest.h>

namespace saverpack {
namespace {

using scrsetup::ExecutableSignature;
using scrsetup::SignatureCoverage;
using scrsetup::SignatureKey;

// An executable with no certificate table and no signer.
ExecutableSignature Unsigned() {
  ExecutableSignature signature;
  signature.executable = true;
  return signature;
}

// Builds on Unsigned() by adding a table and a signer; kDoesNotCover coverage also sets the
// problem text that the changed-after-signing case looks for in the evidence.
ExecutableSignature SignedWith(SignatureKey key, SignatureCoverage coverage) {
  ExecutableSignature signature = Unsigned();
  signature.carries_table = true;
  signature.signer = scrsetup::AuthenticodeSigner{
      .subject = "CN=Aurora Makers",
      .digest = "SHA-256",
      .key = key,
      .key_name = key == SignatureKey::kRsa ? "RSA" : "ECC",
      .file_digest_algorithm = "SHA-256",
      .file_digest = std::string(32, 'd'),
  };
  signature.coverage = coverage;
  if (coverage == SignatureCoverage::kDoesNotCover) signature.problem = "changed after signing";
  return signature;
}

// The ECC case that verifies still fails, and the changed and unreadable cases fail whatever
// osslsigncode says, so those rules must win over the verify status.
TEST(SignatureJudgement, EachKindOfPartAndSignature) {
  const ExecutableSignature rsa = SignedWith(SignatureKey::kRsa, SignatureCoverage::kCovers);
  // A table with no signer but with a problem: the form that JudgeSignature must report as
  // unreadable.
  ExecutableSignature unreadable = Unsigned();
  unreadable.carries_table = true;
  unreadable.problem = "not PKCS#7";
  // A verify outcome is only an exit status and a log path; 0 counts as success and anything else
  // as failure.
  const VerifyOutcome verifies{0, "logs/1.log"};
  const VerifyOutcome fails{1, "logs/2.log"};
  const struct {
    const char* name;
    SignedPart part;
    std::optional<VerifyOutcome> verified;
    CheckStatus status;
    // Only a fragment of the expected evidence is kept, so the wording around it may change
    // without breaking the test.
    std::string evidence;  // a part of it
  } cases[] = {
      {"unsigned package", {"the package", true, Unsigned()}, std::nullopt, CheckStatus::kWarning,
       std::string(kUnsignedAdvice)},
      {"unsigned uninstaller", {"the installed uninstaller", false, Unsigned()}, std::nullopt,
       CheckStatus::kNotChecked, "carries none"},
      {"RSA that verifies", {"the package", true, rsa}, verifies, CheckStatus::kOk,
       "signed by CN=Aurora Makers (SHA-256, RSA)\nosslsigncode verify succeeds"},
      {"RSA that osslsigncode refuses", {"the installed screensaver", true, rsa}, fails,
       CheckStatus::kFailed, "osslsigncode verify fails (exit status 1), see logs/2.log"},
      {"RSA without osslsigncode", {"the package", true, rsa}, std::nullopt,
       CheckStatus::kNotChecked, "not verified: osslsigncode is not installed"},
      {"ECC that verifies",
       {"the installed screensaver", true, SignedWith(SignatureKey::kEcc, SignatureCoverage::kCovers)},
       verifies, CheckStatus::kFailed,
       "signed with an ECC key: Smart App Control accepts RSA signatures only"},
      {"ECC without osslsigncode",
       {"the package", true, SignedWith(SignatureKey::kEcc, SignatureCoverage::kCovers)},
       std::nullopt, CheckStatus::kFailed, "ECC key"},
      {"changed after signing",
       {"the package", true, SignedWith(SignatureKey::kRsa, SignatureCoverage::kDoesNotCover)},
       fails, CheckStatus::kFailed, "changed after signing"},
      {"a table that cannot be read", {"the package", true, unreadable}, fails,
       CheckStatus::kFailed, "its certificate table cannot be read: not PKCS#7"},
      {"not found", {"the uninstaller's temporary copy", false, std::nullopt}, std::nullopt,
       CheckStatus::kNotChecked, "not found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // This holds for uninstallers and missing parts too: osslsigncode is wanted exactly when a
    // table is present.
    EXPECT_EQ(NeedsVerifying(c.part), c.part.signature && c.part.signature->carries_table);
    const CheckLine line = JudgeSignature("signatures", c.part, c.verified);
    EXPECT_EQ(line.stage, "signatures");
    EXPECT_EQ(line.name, c.part.what + "'s signature");
    EXPECT_EQ(line.status, c.status) << line.evidence;
    // Prints the whole evidence on failure, since only a substring is matched.
    EXPECT_NE(line.evidence.find(c.evidence), std::string::npos) << line.evidence;
  }
}

}  // namespace
}  // namespace saverpack
