#include "saverpack/host/host_box.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "saverpack/host/host_path.h"
#include "saverpack/host/host_process.h"

namespace saverpack {
namespace {

using std::chrono::seconds;

std::string ReadText(const std::string& path) {
  std::ifstream file(path);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

class HostBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    work_ = MakeTemporaryFolder("saverpack-box-test-");
    outside_ = MakeTemporaryFolder("saverpack-box-outside-");
    ASSERT_FALSE(work_.empty());
    box_ = HostBox::Open({work_, ""});
    for (const BoxProtection& protection : box_->protections()) {
      if (!protection.holds) GTEST_SKIP() << "no box on this host: " << protection.what << ": " << protection.detail;
    }
    if (auto owner = box_->owner()) {
      chown(work_.c_str(), owner->first, owner->second);
      chmod(outside_.c_str(), 0777);  // closed to the box by its mount, not by its mode
    }
  }
  void TearDown() override {
    box_.reset();
    RemoveTree(work_);
    RemoveTree(outside_);
  }
  // Runs a shell script in the box; its exit status.
  std::optional<int> Shell(const std::string& script) {
    return RunProgram(box_->Wrap({"/bin/sh", "-c", script}, work_), {{}, JoinPath(work_, "out.txt"), false, ""},
                      seconds(30));
  }

  std::string work_, outside_;
  std::unique_ptr<HostBox> box_;
};

// The work folder is the only host folder a boxed program can write; its
// /tmp is its own; it has no network and sees none of the host's processes.
TEST_F(HostBoxTest, WritesOnlyTheWorkFolder) {
  EXPECT_EQ(Shell("echo in > " + JoinPath(work_, "made.txt")), 0);
  EXPECT_EQ(ReadText(JoinPath(work_, "made.txt")), "in\n");
  EXPECT_NE(Shell("echo out > " + JoinPath(outside_, "escaped.txt")), 0);
  EXPECT_FALSE(std::filesystem::exists(JoinPath(outside_, "escaped.txt")));
  EXPECT_EQ(Shell("echo box > /tmp/saverpack-box-test-tmp.txt"), 0);
  EXPECT_FALSE(std::filesystem::exists("/tmp/saverpack-box-test-tmp.txt"));
  EXPECT_EQ(ReadText(box_->HostPathOf("/tmp/saverpack-box-test-tmp.txt")), "box\n");
  // No interface but lo (down), and only the box's few processes.
  EXPECT_EQ(Shell("grep -o '^ *[a-z0-9]*:' /proc/net/dev > " + JoinPath(work_, "net.txt") +
                  "; ls /proc | grep -c '^[0-9]' > " + JoinPath(work_, "procs.txt")),
            0);
  EXPECT_EQ(ReadText(JoinPath(work_, "net.txt")), "    lo:\n");
  EXPECT_LT(std::stoi(ReadText(JoinPath(work_, "procs.txt"))), 6);
  if (box_->owner()) {
    EXPECT_EQ(Shell("id -u > " + JoinPath(work_, "uid.txt") + "; cat /etc/shadow"), 1);
    EXPECT_EQ(ReadText(JoinPath(work_, "uid.txt")), std::to_string(box_->owner()->first) + "\n");
  }
}

// A process left running, even one that leaves its group and session,
// ends with the box.
TEST_F(HostBoxTest, EndsEveryProcessWithIt) {
  ASSERT_EQ(Shell("SAVERPACK_BOX_TEST=" + work_ + " setsid sleep 600 </dev/null >/dev/null 2>&1 &"), 0);
  std::vector<HostProcess> left;
  for (int tries = 0; tries < 500 && left.empty(); ++tries) {
    left = ProcessesWithEnvironment("SAVERPACK_BOX_TEST=" + work_);
    if (left.empty()) usleep(20000);  // until it has started
  }
  ASSERT_EQ(left.size(), 1u) << "the sleep outlived its shell, as it should inside the box";
  box_->EndAll();
  EXPECT_NE(kill(left[0].pid, 0), 0) << "pid " << left[0].pid << " outlived the box";
  EXPECT_TRUE(ProcessesWithEnvironment("SAVERPACK_BOX_TEST=" + work_).empty());
}

}  // namespace
}  // namespace saverpack
