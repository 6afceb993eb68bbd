/*
 * Tests that RequestAsInvoker pads its rewrite to keep the stub's size, and that it leaves a stub
 * unchanged when it finds no "highestAvailable" element or more than one.
 */
#include "saverpack/pack/execution_level.h"

#include <gtest/gtest.h>

namespace saverpack {
namespace {

constexpr char kElement[] =
    "<requestedExecutionLevel level=\"highestAvailable\" uiAccess=\"false\"/>";

TEST(RequestAsInvoker, RewritesTheOneLevelInPlace) {
  // The explicit length 15 keeps the embedded '\0'; a plain char pointer would end the string at
  // it.
  std::string stub = std::string("MZ\0\x01 manifest: ", 15) + kElement + " rest";
  const size_t size = stub.size();
  EXPECT_EQ(RequestAsInvoker(stub), std::nullopt);
  EXPECT_EQ(stub.size(), size);
  // The 7 padding blanks plus the element's own space give the 8 blanks before uiAccess.
  EXPECT_EQ(stub, std::string("MZ\0\x01 manifest: ", 15) +
                      "<requestedExecutionLevel level=\"asInvoker\"        uiAccess=\"false\"/> rest");
}

TEST(RequestAsInvoker, RefusesAStubWithoutExactlyOneLevel) {
  const std::string element(kElement);
  struct Case {
    const char* name;
    std::string stub;
  } cases[] = {
      {"no manifest", "MZ plain program"},
      {"already asInvoker", "<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>"},
      {"requireAdministrator", "<requestedExecutionLevel level=\"requireAdministrator\"/>"},
      {"two manifests", element + " and " + element},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string stub = c.stub;
    // A returned reason converts to true, so this expects a refusal for each case.
    EXPECT_TRUE(RequestAsInvoker(stub));
    // A refused stub must come back byte for byte as it was.
    EXPECT_EQ(stub, c.stub);
  }
}

}  // namespace
}  // namespace saverpack
