// stub_header: the stub's PE header fields that its build sets after the
// link and its check reads back, through the core's pe_header.h. A host
// program: the stub's build runs it on the program it just linked.
//
//   stub_header set-load-config PROGRAM LINK_MAP
//     points data directory entry 10 at the link map's _load_config_used
//     (this toolchain's linker keeps the directory but leaves the entry
//     empty), then sets the header's checksum again
//   stub_header load-config PROGRAM
//     prints "RVA SIZE-FIELD DEPENDENT-LOAD-FLAGS" of the load-configuration
//     directory, in decimal; nothing when there is none
//
// Exit status 0 on success, 1 on a file it cannot read, write or edit, 2 on
// a wrong command line.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "package/pe_header.h"

namespace {

using scrsetup::LoadConfigDirectory;

std::optional<std::vector<unsigned char>> ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), {}};
  if (in.bad()) return std::nullopt;
  return bytes;
}

bool WriteWhole(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return static_cast<bool>(out);
}

// The address of _load_config_used in a GNU ld link map: the first line
// "ADDRESS NAME" naming it, in either of the spellings the two
// architectures' maps give it.
std::optional<uint64_t> LoadConfigAddress(const std::string& map_path) {
  std::ifstream map(map_path);
  std::string line;
  while (std::getline(map, line)) {
    std::istringstream fields(line);
    std::string address, name;
    if (!(fields >> address >> name)) continue;
    if (name != "_load_config_used" && name != "__load_config_used") continue;
    if (address.rfind("0x", 0) != 0) continue;
    try {
      return std::stoull(address, nullptr, 16);
    } catch (const std::exception&) {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "stub_header: %s\n", message.c_str());
  return 1;
}

int SetLoadConfig(const std::string& program, const std::string& map) {
  const std::optional<uint64_t> address = LoadConfigAddress(map);
  if (!address) return Fail("no _load_config_used in " + map);
  std::optional<std::vector<unsigned char>> bytes = ReadWhole(program);
  if (!bytes) return Fail("cannot read " + program);
  if (!scrsetup::SetLoadConfigDirectory(bytes->data(), bytes->size(), *address)) {
    return Fail("_load_config_used lies in no section of " + program + ", or it is no PE program");
  }
  if (!scrsetup::UpdatePeChecksum(bytes->data(), bytes->size())) return Fail(program + " is no PE program");
  if (!WriteWhole(program, *bytes)) return Fail("cannot write " + program);
  return 0;
}

int PrintLoadConfig(const std::string& program) {
  const std::optional<std::vector<unsigned char>> bytes = ReadWhole(program);
  if (!bytes) return Fail("cannot read " + program);
  const std::optional<LoadConfigDirectory> found = scrsetup::ReadLoadConfig(bytes->data(), bytes->size());
  if (found) {
    std::printf("%u %u %u\n", static_cast<unsigned>(found->rva), static_cast<unsigned>(found->size_field),
                static_cast<unsigned>(found->dependent_load_flags));
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 3 && args[0] == "set-load-config") return SetLoadConfig(args[1], args[2]);
  if (args.size() == 2 && args[0] == "load-config") return PrintLoadConfig(args[1]);
  std::fprintf(stderr,
               "usage: stub_header set-load-config PROGRAM LINK_MAP\n"
               "       stub_header load-config PROGRAM\n");
  return 2;
}
