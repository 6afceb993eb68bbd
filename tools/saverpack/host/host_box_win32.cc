// `saverpack check` does not run on Windows (HostCannotRunCheck): the box
// here only keeps the tool linkable, and protects nothing.
#include "saverpack/host/host_box.h"
#include "saverpack/host/interrupt_cleanup.h"

namespace saverpack {

std::unique_ptr<HostBox> HostBox::Open(const BoxOptions& options) {
  std::unique_ptr<HostBox> box(new HostBox);
  box->work_ = options.work;
  return box;
}
HostBox::~HostBox() = default;
void HostBox::EndAll() {}
std::vector<std::string> HostBox::Wrap(const std::vector<std::string>& command, const std::string&) const {
  return command;
}
std::string HostBox::HostPathOf(const std::string&) const { return ""; }
std::optional<std::string> HostBox::GiveWorkFolder() const { return std::nullopt; }
void HostBox::Give(const std::string&) const {}
void HostBox::KeepCallersUser(const std::string&) {}

}  // namespace saverpack
