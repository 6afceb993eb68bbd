/*
 * Runs full quiet installs and removals on a fake machine seeded with foreign files, processes and
 * registry values that point at this title, and checks that none of them change. Each case plants
 * its state and takes a Snapshot of every file, every running process image and the values under
 * both roots' "Aurora" uninstall keys. It then installs and compares, uninstalls through the
 * UninstallString the install wrote, and compares again. Install writes the setup package to a
 * fixed path and runs it as the program. Uninstall runs the given uninstaller quietly.
 */
#include "install/own_installation.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "entry/program.h"
#include "fake/fake_machine.h"
#include "fake/package_builder.h"

namespace scrsetup {
namespace {

using testing::FakeMachine;
using testing::PackageBuilder;
using testing::RegisteringPackage;

constexpr char kSetup[] = "C:\\Downloads\\Aurora-setup.exe";
constexpr char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
constexpr char kSettingsKey[] = "Software\\Lumivane\\Aurora";
constexpr RegistryRoot kMachine = RegistryRoot::kLocalMachine;
constexpr RegistryRoot kUser = RegistryRoot::kCurrentUser;

std::string Key(const std::string& name) { return kUninstallKey + name; }

PackageBuilder Package() {
  // The default folder makes runs without a folder argument install into C:\Savers\, as the cases
  // expect.
  PackageBuilder package = RegisteringPackage();
  SetCountedText(package.record.DefaultFolder, "C:\\Savers");
  return package;
}

int Install(FakeMachine& machine, const std::string& arguments) {
  // The setup bytes are placed at kSetup, and that path is made the program path, so RunProgram
  // reads this file as itself.
  machine.files.AddFile(kSetup, Package().CheckedBytes(PackageFacts{"1.0", "Lumivane", ""}));
  machine.files.program_path = kSetup;
  // A fresh FakeApplication for each run keeps application state from carrying over between
  // install and uninstall.
  machine.app = testing::FakeApplication();
  return RunProgram(machine.platform, "setup.exe " + arguments);
}

int Uninstall(FakeMachine& machine, const std::string& uninstaller) {
  // The uninstaller path becomes the program path, so the run reads that file as itself.
  machine.files.program_path = uninstaller;
  machine.app = testing::FakeApplication();
  return RunProgram(machine.platform, "uninstall.exe -quiet");
}

// Everything a run must leave alone: every file with its bytes, every
// running process, and the values of the keys planted.
struct Snapshot {
  std::map<std::string, std::string> files;
  std::vector<std::string> processes;
  std::map<std::string, std::string> values;
};

using Keys = std::vector<std::pair<RegistryRoot, std::string>>;

Snapshot Take(FakeMachine& machine, const Keys& keys) {
  Snapshot snapshot;
  for (const std::string& path : machine.files.AllFiles()) {
    snapshot.files[path] = machine.files.Contents(path);
  }
  for (const testing::FakeProcess& process : machine.processes.running) {
    snapshot.processes.push_back(process.image);
  }
  for (const auto& [root, key] : keys) {
    // Values are keyed by root number, key and value name joined with "|", so the same key under
    // both roots stays distinct; Value is dereferenced because ValueNames has just listed the
    // name.
    for (const std::string& name : machine.registry.ValueNames(root, key)) {
      snapshot.values[std::to_string(static_cast<int>(root)) + key + "|" + name] =
          machine.registry.Value(root, key, name)->data;
    }
  }
  return snapshot;
}

// Every file, process and value of `before` is still there as it was.
void ExpectLeftAlone(FakeMachine& machine, const Keys& keys, const Snapshot& before) {
  const Snapshot after = Take(machine, keys);
  // Only what existed before is checked: files a run adds are allowed, but any that are missing or
  // changed fail.
  for (const auto& [path, bytes] : before.files) {
    auto found = after.files.find(path);
    ASSERT_NE(found, after.files.end()) << path << " was deleted";
    EXPECT_EQ(found->second, bytes) << path << " was changed";
  }
  // The process lists are compared whole and in order, so a process ended or started by a run
  // fails.
  EXPECT_EQ(after.processes, before.processes);
  for (const auto& [name, data] : before.values) {
    auto found = after.values.find(name);
    ASSERT_NE(found, after.values.end()) << name << " was removed";
    EXPECT_EQ(found->second, data) << name << " was changed";
  }
}

// The uninstaller of our installation in `folder` the entry under `root`
// and `key` names; "" when there is none.
std::string OurUninstaller(FakeMachine& machine, RegistryRoot root, const std::string& key) {
  std::optional<testing::FakeValue> value =
      machine.registry.Value(root, Key(key), "UninstallString");
  // The UninstallString is taken as quoted, and its first and last characters are dropped. A
  // missing or too-short value gives "", which the later HasFile assertion rejects.
  if (!value || value->data.size() < 2) return "";
  return value->data.substr(1, value->data.size() - 2);
}

// A photo editor titled "Aurora", its own uninstaller and program, running.
void PlantPhotoEditor(FakeMachine& machine, RegistryRoot root) {
  machine.files.AddFile("C:\\Program Files\\Aurora Photo\\unins000.exe", "MZ photo uninstaller");
  machine.files.AddFile("C:\\Program Files\\Aurora Photo\\aurora.exe", "MZ photo editor");
  machine.processes.RunFrom("C:\\Program Files\\Aurora Photo\\aurora.exe");
  // The photo editor's entry uses the key name "Aurora" and our title as its DisplayName. Under
  // HKLM the cases expect our entry under "ScrSetup.Aurora"; under HKCU our HKLM entry still gets
  // "Aurora".
  machine.registry.SetString(root, Key("Aurora"), "DisplayName", "Aurora");
  machine.registry.SetString(root, Key("Aurora"), "UninstallString",
                             "\"C:\\Program Files\\Aurora Photo\\unins000.exe\"");
  machine.registry.SetString(root, Key("Aurora"), "DisplayIcon",
                             "C:\\Program Files\\Aurora Photo\\aurora.exe,0");
  machine.registry.SetString(root, Key("Aurora"), "InstallLocation",
                             "C:\\Program Files\\Aurora Photo");
}

// An entry of our title whose values name someone else's files.
void PlantEntry(FakeMachine& machine, const std::string& uninstall_string,
                const std::string& icon, const std::string& location = "") {
  // The entry is always written under HKLM's "Aurora" key, without a DisplayName.
  machine.registry.SetString(kMachine, Key("Aurora"), "UninstallString", uninstall_string);
  machine.registry.SetString(kMachine, Key("Aurora"), "DisplayIcon", icon);
  if (!location.empty()) {
    machine.registry.SetString(kMachine, Key("Aurora"), "InstallLocation", location);
  }
}

// Machine states planted before a quiet installation and the removal of
// what it installed: whatever the registry, remembered name and running
// processes say, no foreign byte, process or value changes, and both runs
// succeed.
TEST(OwnInstallation, PlantedMachineStatesKeepEveryForeignByte) {
  // Each case plants a machine state and gives the folder, entry root, entry key and screensaver
  // name the install must end up with.
  struct Case {
    const char* name;
    std::function<void(FakeMachine&)> plant;
    const char* arguments;
    const char* folder;          // where the installation must go
    RegistryRoot entry_root;     // where our entry must be
    const char* entry_key;       // under which key
    const char* screensaver;     // the file installed
  } cases[] = {
      {"photo editor's entry under HKLM, folder given",
       [](FakeMachine& m) { PlantPhotoEditor(m, kMachine); }, "-quiet D:\\Aurora", "D:\\Aurora\\",
       kMachine, "ScrSetup.Aurora", "Aurora.scr"},
      {"photo editor's entry under HKLM, no folder",
       [](FakeMachine& m) { PlantPhotoEditor(m, kMachine); }, "-quiet", "C:\\Savers\\", kMachine,
       "ScrSetup.Aurora", "Aurora.scr"},
      {"photo editor's entry under HKCU",
       [](FakeMachine& m) { PlantPhotoEditor(m, kUser); }, "-quiet", "C:\\Savers\\", kMachine,
       "Aurora", "Aurora.scr"},
      {"entry names a running program and a user's readme beside it",
       [](FakeMachine& m) {
         // The entry's uninstaller follows the "uninstall <name>.exe" pattern beside a running
         // report.exe but is not one of ours. A readme and an Aurora.scr under our names sit in
         // its InstallLocation, and all must survive while the install goes to D:\New.
         m.files.AddFile("C:\\data\\report.exe", "MZ report");
         m.files.AddFile("C:\\data\\uninstall report.exe", "MZ report uninstaller");
         m.files.AddFile("C:\\data\\Aurora Readme.txt", "my notes");
         m.files.AddFile("C:\\data\\Aurora.scr", "a saver of mine");
         m.processes.RunFrom("C:\\data\\report.exe");
         PlantEntry(m, "\"C:\\data\\uninstall report.exe\"", "C:\\data\\report.exe", "C:\\data");
       },
       "-quiet D:\\New", "D:\\New\\", kMachine, "ScrSetup.Aurora", "Aurora.scr"},
      {"entry names a document",
       [](FakeMachine& m) {
         // The UninstallString names a document, and the "uninstall thesis.exe" beside it is not
         // ours.
         m.files.AddFile("C:\\data\\thesis.doc", "chapter one");
         m.files.AddFile("C:\\data\\uninstall thesis.exe", "MZ");
         PlantEntry(m, "C:\\data\\thesis.doc", "C:\\data\\thesis.doc");
       },
       "-quiet", "C:\\Savers\\", kMachine, "ScrSetup.Aurora", "Aurora.scr"},
      {"entry names a system file",
       [](FakeMachine& m) {
         // Every value of the entry points into the system folder at a file that is not ours.
         m.files.AddFile("C:\\Windows\\System32\\notepad.exe", "MZ notepad");
         PlantEntry(m, "C:\\Windows\\System32\\notepad.exe", "C:\\Windows\\System32\\notepad.exe",
                    "C:\\Windows\\System32");
       },
       "-quiet D:\\New", "D:\\New\\", kMachine, "ScrSetup.Aurora", "Aurora.scr"},
      {"stale remembered name in the Windows folder",
       [](FakeMachine& m) {
         // Both the remembered FileName_ value and the entry point into the Windows folder, at
         // files that are not ours.
         m.files.AddFile("C:\\Windows\\notepad.exe", "MZ notepad");
         m.files.AddFile("C:\\Windows\\uninstall notepad.exe", "MZ not ours");
         m.registry.SetString(kUser, kSettingsKey, "FileName_", "C:\\Windows\\notepad.exe");
         PlantEntry(m, "\"C:\\Windows\\uninstall notepad.exe\"", "C:\\Windows\\notepad.exe",
                    "C:\\Windows");
       },
       "-quiet", "C:\\Savers\\", kMachine, "ScrSetup.Aurora", "Aurora.scr"},
      {"stale remembered name, installed into its folder",
       [](FakeMachine& m) {
         // The install goes into the folder of a stale remembered name; notepad.exe must survive,
         // and with no entry planted our key stays "Aurora".
         m.files.AddFile("C:\\Windows\\notepad.exe", "MZ notepad");
         m.registry.SetString(kUser, kSettingsKey, "FileName_", "C:\\Windows\\notepad.exe");
       },
       "-quiet C:\\Windows", "C:\\Windows\\", kMachine, "Aurora", "Aurora.scr"},
      {"a foreign file at the remembered path and at the uninstaller's name",
       [](FakeMachine& m) {
         // The default folder already holds a foreign Aurora.scr and a foreign "uninstall
         // Aurora1.exe", so the file installed is Aurora2.scr.
         m.files.AddFile("C:\\Savers\\Aurora.scr", "someone else's saver");
         m.files.AddFile("C:\\Savers\\uninstall Aurora1.exe", "someone else's tool");
         m.files.AddFile("C:\\Savers\\Aurora Readme.txt", "my notes");
         m.registry.SetString(kUser, kSettingsKey, "FileName_", "C:\\Savers\\Aurora.scr");
       },
       "-quiet", "C:\\Savers\\", kMachine, "Aurora", "Aurora2.scr"},
      {"our own uninstaller of another title",
       [](FakeMachine& m) {
         // This is a real uninstaller built like ours but titled Borealis; its title keeps it from
         // counting as ours, so its running saver and files must stay.
         PackageBuilder other = RegisteringPackage();
         SetFieldText(other.record.Title, "Borealis", true);
         m.files.AddFile("D:\\Bor\\uninstall Aurora.exe", other.UninstallerBytes());
         m.files.AddFile("D:\\Bor\\Aurora.scr", "Borealis saver");
         m.processes.RunFrom("D:\\Bor\\Aurora.scr");
         PlantEntry(m, "\"D:\\Bor\\uninstall Aurora.exe\"", "D:\\Bor\\Aurora.scr");
       },
       "-quiet", "C:\\Savers\\", kMachine, "ScrSetup.Aurora", "Aurora.scr"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeMachine machine;
    machine.files.AddFolder("D:\\");
    c.plant(machine);
    // Both roots' "Aurora" keys are watched, since those are the keys the planted entries use.
    const Keys keys = {{kMachine, Key("Aurora")}, {kUser, Key("Aurora")}};
    const Snapshot before = Take(machine, keys);

    ASSERT_EQ(Install(machine, c.arguments), kExitOk);
    ExpectLeftAlone(machine, keys, before);
    const std::string uninstaller = OurUninstaller(machine, c.entry_root, c.entry_key);
    EXPECT_TRUE(machine.files.HasFile(std::string(c.folder) + c.screensaver));
    ASSERT_TRUE(machine.files.HasFile(uninstaller));
    // rfind at position 0 checks that the uninstaller path starts with the case's folder.
    EXPECT_EQ(uninstaller.rfind(c.folder, 0), 0u) << uninstaller;

    // The uninstaller named by our own entry is run, so removal is driven by what the install
    // registered.
    ASSERT_EQ(Uninstall(machine, uninstaller), kExitOk);
    ExpectLeftAlone(machine, keys, before);
    EXPECT_FALSE(machine.files.HasFile(std::string(c.folder) + c.screensaver));
    // Our entry key must be gone, while the planted keys were already checked unchanged by
    // ExpectLeftAlone.
    EXPECT_FALSE(machine.registry.HasKey(c.entry_root, Key(c.entry_key)));
  }
}

}  // namespace
}  // namespace scrsetup
