#include "package/setup_record.h"

#include <algorithm>
#include <cstring>

namespace scrsetup {
namespace {

// Each byte one above the signature's, so that the program's own file never
// holds the signature it searches its file for.
constexpr char kShiftedSetupSignature[] = "Wpsofy/tjh";
constexpr char kShiftedUninstallerSignature[] = "TdVojo/tjh";

std::string_view Restore(const char* shifted, char (&restored)[kSignatureSize]) {
  // The compiler cannot see through this, so it cannot fold the restored
  // text back into the program's data.
  asm("" : "+r"(shifted));
  if (restored[0] == '\0') {
    for (int64_t i = 0; i < kSignatureSize; ++i) restored[i] = static_cast<char>(shifted[i] - 1);
  }
  return std::string_view(restored, kSignatureSize);
}

static_assert(sizeof(kShiftedSetupSignature) == kSignatureSize + 1);
static_assert(sizeof(kShiftedUninstallerSignature) == kSignatureSize + 1);

}  // namespace

std::string_view SetupSignature() {
  static char restored[kSignatureSize];
  return Restore(kShiftedSetupSignature, restored);
}

std::string_view UninstallerSignature() {
  static char restored[kSignatureSize];
  return Restore(kShiftedUninstallerSignature, restored);
}

bool HoldsEndSignature(std::string_view bytes) {
  return bytes.find(SetupSignature()) != std::string_view::npos ||
         bytes.find(UninstallerSignature()) != std::string_view::npos;
}

std::string CountedText(const CountedString& field) {
  size_t length = std::min<size_t>(field.length, CountedString::kCapacity);
  return std::string(field.text, length);
}

bool SetCountedText(CountedString& field, std::string_view text) {
  if (text.size() > CountedString::kCapacity) return false;
  field.length = static_cast<uint8_t>(text.size());
  std::memset(field.text, 0, sizeof(field.text));
  std::memcpy(field.text, text.data(), text.size());
  return true;
}

SetupRecord EmptyRecord() {
  SetupRecord record;
  std::memset(&record, 0, sizeof(record));
  SetFieldText(record.RecordSignature, kRecordSignature, true);
  return record;
}

}  // namespace scrsetup
