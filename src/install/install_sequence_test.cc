/*
 * Drives whole wizard runs on a FakeMachine and checks what InstallScreensaver leaves behind:
 * files, registry values, links, shell requests, messages, pages and exit codes. Each test builds
 * a package with PackageBuilder and starts a WizardRun on its bytes and a command line. Where a
 * case needs a failure, it sets it on the machine before or after loading. Unless the run is
 * silent, it then presses Install through InstallInto. Failure tests compare the file list and
 * registry after the run with a snapshot taken before it, so a leftover or lost file shows. A
 * second namespace block checks how the written uninstaller takes its signature from a store
 * appended after the check block.
 */
#include "install/install_sequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "fake/wizard_run.h"
#include "fake/pe_image.h"
#include "lang/text.h"
#include "package/crc32.h"
#include "package/pe_header.h"
#include "package/signature_store.h"
#include "package/signed_file.h"

namespace scrsetup {
namespace {

using testing::FakeMachine;
using testing::FakeValue;
using testing::PackageBuilder;
using testing::ThreeChunkPackage;
using testing::WizardRun;

// Link paths built from these are looked up after AsciiLower, because link_targets is keyed by the
// lower-cased path; files.HasFile takes them as they stand.
constexpr char kDesktop[] = "C:\\Users\\Tester\\Desktop\\";
constexpr char kGroup[] =
    "C:\\Users\\Tester\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Aurora\\";
// The uninstall entry's key, looked for under HKEY_LOCAL_MACHINE or HKEY_CURRENT_USER depending on
// scope and rights; the settings key below holds FileName_, the remembered installed path.
constexpr char kEntryKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Aurora";
constexpr char kSettingsKey[] = "Software\\Lumivane\\Aurora";

// Starts the wizard, types `folder` into the Directory page and presses Install.
void InstallInto(WizardRun& run, const std::string& folder) {
  // The control's text is set directly, so an empty, relative or blank-ended folder reaches the
  // installation exactly as given.
  run.window().texts[Control::edDirectory] = folder;
  // On the Directory page this press is Install. It returns only after the whole installation,
  // including any message shown, so the checks can follow right after it.
  run.setup().btnNextClick();
}

// Returns the value's data, or the marker "<missing>" when the value is absent. A missing value
// then fails an EXPECT_EQ with a readable difference instead of dereferencing an empty optional.
std::string StringValue(FakeMachine& machine, RegistryRoot root, const char* key, const char* name) {
  std::optional<FakeValue> value = machine.registry.Value(root, key, name);
  return value ? value->data : "<missing>";
}

TEST(Installation, InstallsFilesRegistrationsAndLinks) {
  PackageBuilder package = ThreeChunkPackage();
  FakeMachine machine;
  WizardRun run(machine, package.Bytes());
  // Typed without a trailing backslash; the Directory text checked after the run has one added.
  InstallInto(run, "C:\\Savers\\Aurora");

  const std::string folder = "C:\\Savers\\Aurora\\";
  EXPECT_EQ(run.Text(Control::edDirectory), folder);
  EXPECT_EQ(machine.files.Contents(folder + "Aurora.scr"), package.payload);
  EXPECT_EQ(machine.files.Contents(folder + "Aurora Readme.txt"), "Read me\r\nplease");
  EXPECT_EQ(machine.files.Contents(folder + "uninstall Aurora.exe"), package.UninstallerBytes());

  // Exactly one shell request is expected: the "install" verb on the installed screensaver, shown
  // without taking focus.
  ASSERT_EQ(machine.shell.requests.size(), 1u);
  EXPECT_EQ(machine.shell.requests[0].verb, "install");
  EXPECT_EQ(machine.shell.requests[0].file, folder + "Aurora.scr");
  EXPECT_EQ(machine.shell.requests[0].show, ShowCommand::kShowNoActivate);

  // EstimatedSize is a DWORD count of KiB rounded up, the rule the LZMA test checks as (size +
  // 1023) / 1024. InstallLocation keeps the folder without its trailing backslash, while the other
  // paths join names onto it.
  auto hklm = RegistryRoot::kLocalMachine;
  EXPECT_EQ(StringValue(machine, hklm, kEntryKey, "DisplayName"), "Aurora");
  EXPECT_EQ(StringValue(machine, hklm, kEntryKey, "UninstallString"),
            "\"" + folder + "uninstall Aurora.exe\"");
  EXPECT_EQ(StringValue(machine, hklm, kEntryKey, "DisplayIcon"), folder + "Aurora.scr");
  EXPECT_EQ(StringValue(machine, hklm, kEntryKey, "InstallLocation"), "C:\\Savers\\Aurora");
  EXPECT_EQ(machine.registry.Value(hklm, kEntryKey, "EstimatedSize")->dword, 245u);
  EXPECT_EQ(machine.registry.Value(hklm, kEntryKey, "NoModify")->dword, 1u);
  EXPECT_EQ(machine.registry.Value(hklm, kEntryKey, "NoRepair")->dword, 1u);
  // FileName_ under the current user is the remembered path; a later run reads it as a hint when
  // choosing the screensaver's name.
  EXPECT_EQ(StringValue(machine, RegistryRoot::kCurrentUser, kSettingsKey, "FileName_"),
            folder + "Aurora.scr");

  // operator[] on the map yields an empty target for a link that was never made, so an absent link
  // fails the comparison instead of throwing.
  auto target = [&](const std::string& link) { return machine.shell.link_targets[AsciiLower(link)]; };
  EXPECT_EQ(target(kDesktop + std::string("Preview Aurora.lnk")), folder + "Aurora.scr");
  EXPECT_EQ(target(kGroup + std::string("Preview Aurora.lnk")), folder + "Aurora.scr");
  EXPECT_EQ(target(kGroup + std::string("Readme.lnk")), folder + "Aurora Readme.txt");
  EXPECT_EQ(target(kGroup + std::string("Uninstall Aurora.lnk")), folder + "uninstall Aurora.exe");

  // With a readme the wizard stays on Progress; Next leads to the Readme page.
  EXPECT_EQ(run.setup().page(), kReadmePage);
  // No message, and the application is still running: with a readme the wizard stays open for the
  // Readme page.
  EXPECT_TRUE(machine.dialogs.shown.empty());
  EXPECT_FALSE(machine.app.terminated);
  // The window was disabled and the wait cursor shown for the copy only.
  EXPECT_TRUE(run.window().window_enabled);
  // Each wait-cursor switch is logged: on once before the copy and off once after it, with the
  // window enabled again.
  EXPECT_EQ(machine.app.wait_cursor_log, (std::vector<bool>{true, false}));
  // Each of the three 100001-byte chunks moves the bar: one progress update,
  // one repaint and one message pass each.
  EXPECT_EQ(machine.app.message_passes, 3);
  EXPECT_EQ(run.window().progress_repaints, 3);
  // The initial 0 plus one update for each of the three chunks gives four entries.
  EXPECT_EQ(run.window().progress_log.size(), 1u + 3u);  // 0 at the start, then per chunk
}

// A downloaded package carries the mark of the web, a Zone.Identifier
// stream, and Windows asks before every start of a marked .scr. The
// installation writes its files itself; a copy of the package's file (as
// CopyFile makes it, streams and all) would carry the mark along.
TEST(Installation, TheInstalledFilesCarryNoMarkOfTheWeb) {
  PackageBuilder package = ThreeChunkPackage();
  FakeMachine machine;
  WizardRun run(machine, package.Bytes());
  // The mark is an alternate data stream on the package file itself, the same path with
  // ":Zone.Identifier" appended.
  const std::string mark = machine.files.program_path + ":Zone.Identifier";
  machine.files.AddFile(mark, "[ZoneTransfer]\r\nZoneId=3\r\n");
  InstallInto(run, "C:\\Savers\\Aurora");
  ASSERT_TRUE(machine.files.HasFile("C:\\Savers\\Aurora\\Aurora.scr"));
  ASSERT_TRUE(machine.files.HasFile("C:\\Savers\\Aurora\\uninstall Aurora.exe"));
  // Every Zone.Identifier stream still present after the run must be the package's own; a stream
  // on any installed file would fail here.
  for (const std::string& path : machine.files.AllFiles()) {
    if (path.find(":Zone.Identifier") != std::string::npos) {
      EXPECT_EQ(path, mark);
    }
  }
  // Whereas a copy carries it.
  ASSERT_TRUE(machine.files.CopyFileReplacing(machine.files.program_path, "C:\\copy.exe"));
  EXPECT_TRUE(machine.files.HasFile("C:\\copy.exe:Zone.Identifier"));
}

// The copy does the window work its pacer finds due. A large licence block
// that is not shown (no licence mode) makes each of the payload's three
// chunks less than a visible value: the bar moves at the first and the
// third, and a slow clock adds a message pass at the second.
TEST(Installation, TheCopyDoesTheWindowWorkItsPacerFindsDue) {
  PackageBuilder package = ThreeChunkPackage();
  package.license = std::string(15000000, 'l');
  // Each case gives a clock step per chunk and the message passes expected. With a still clock
  // only the two bar moves pump messages; at 20 ms per chunk the pacer also finds a pass due at
  // the second chunk.
  struct Case {
    uint64_t milliseconds_per_chunk;
    int passes;
  } cases[] = {{0, 2}, {20, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.milliseconds_per_chunk);
    FakeMachine machine;
    WizardRun run(machine, package.Bytes());
    // tick_step is set after WizardRun has loaded the package, so only the copy sees the slowed
    // clock.
    machine.system.tick_step = c.milliseconds_per_chunk;
    InstallInto(run, "C:\\S");
    EXPECT_EQ(machine.app.message_passes, c.passes);
    EXPECT_EQ(run.window().progress_repaints, 2);
    EXPECT_EQ(run.window().progress_log, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(machine.files.Contents("C:\\S\\Aurora.scr"), package.payload);
  }
}

// A relative folder is stored as the full path it names.
TEST(Installation, RelativeFolderIsRememberedAndRegisteredAsAFullPath) {
  FakeMachine machine;
  WizardRun run(machine, ThreeChunkPackage().Bytes());
  // "Savers" is resolved against the run's current folder, the user profile on this machine, and
  // every stored path uses the full result.
  InstallInto(run, "Savers");
  const std::string folder = "C:\\Users\\Tester\\Savers\\";
  EXPECT_TRUE(machine.files.HasFile(folder + "Aurora.scr"));
  EXPECT_EQ(StringValue(machine, RegistryRoot::kCurrentUser, kSettingsKey, "FileName_"),
            folder + "Aurora.scr");
  EXPECT_EQ(StringValue(machine, RegistryRoot::kLocalMachine, kEntryKey, "UninstallString"),
            "\"" + folder + "uninstall Aurora.exe\"");
}

// The bar measures the whole file: the stub's share is in the first value,
// and the blocks after the payload keep the last one below 100.
TEST(Installation, ProgressMeasuresTheWholeFile) {
  PackageBuilder package = ThreeChunkPackage();
  package.payload = std::string(300000, 'p');
  package.readme = std::string(100000, 'r');
  const std::string bytes = package.Bytes();
  // The total is the 13-byte stub, the 300000-byte payload, the 100000-byte readme, 18 further
  // bytes and the tail. The bar divides the bytes read so far by this whole total.
  ASSERT_EQ(bytes.size(), 13u + 300000 + 100000 + 18 + kTailSize);
  FakeMachine machine;
  WizardRun run(machine, bytes);
  // Chunks are 100001 bytes, with the last one 99998 bytes. Adding the 13-byte stub gives 100014,
  // 200015 and 300013, which are 24.94, 49.88 and 74.82 percent. Rounding yields 25, 50 and 75,
  // where truncation would give 24, 49 and 74. The readme and tail after the payload keep the bar
  // from reaching 100.
  InstallInto(run, "C:\\S");
  // 100014, 200015 and 300013 of 400977 bytes.
  EXPECT_EQ(run.window().progress_log, (std::vector<int>{0, 25, 50, 75}));
}

// Beyond its header the stub is copied byte for byte, however long it is.
TEST(Installation, TheUninstallerIsTheStubFollowedByTheBlocksAndTheRecord) {
  PackageBuilder package = ThreeChunkPackage();
  package.stub = "MZ";
  // Grows the stub past 300000 bytes of decimal numbers after its MZ start, so the bytes beyond
  // the header are varied and span many reads.
  for (int i = 0; package.stub.size() < 300000; ++i) package.stub += std::to_string(i * 7919 % 65536);
  FakeMachine machine;
  WizardRun run(machine, package.Bytes());
  InstallInto(run, "C:\\S");
  // EXPECT_TRUE with == is used so that a mismatch does not print both 300 KB strings.
  EXPECT_TRUE(machine.files.Contents("C:\\S\\uninstall Aurora.exe") == package.UninstallerBytes());
}

TEST(Installation, FlagsDecideWhatIsRegistered) {
  // The three low bits of flags map to AddUninstallEntry, CreateProgramGroup and
  // CreateDesktopShortcut, so the eight values cover every combination. For example, 5 gives the
  // entry and the desktop link but no group.
  for (int flags = 0; flags < 8; ++flags) {
    PackageBuilder package = ThreeChunkPackage();
    package.readme.clear();
    package.record.AddUninstallEntry = flags & 1;
    package.record.CreateProgramGroup = (flags >> 1) & 1;
    package.record.CreateDesktopShortcut = (flags >> 2) & 1;
    FakeMachine machine;
    WizardRun run(machine, package.Bytes());
    InstallInto(run, "C:\\S");
    SCOPED_TRACE(flags);
    EXPECT_EQ(machine.registry.HasKey(RegistryRoot::kLocalMachine, kEntryKey), (flags & 1) != 0);
    EXPECT_EQ(machine.files.HasFile(kGroup + std::string("Preview Aurora.lnk")), (flags & 2) != 0);
    EXPECT_EQ(machine.files.HasFile(kGroup + std::string("Uninstall Aurora.lnk")), (flags & 2) != 0);
    // With the readme cleared, neither the readme file nor its group link appears, whatever the
    // flags say.
    EXPECT_FALSE(machine.files.HasFile(kGroup + std::string("Readme.lnk")));
    EXPECT_EQ(machine.files.HasFile(kDesktop + std::string("Preview Aurora.lnk")), (flags & 4) != 0);
    EXPECT_FALSE(machine.files.HasFile("C:\\S\\Aurora Readme.txt"));
    EXPECT_TRUE(machine.files.HasFile("C:\\S\\Aurora.scr"));
    // Without a readme the same press of Install ends on Finished and closes.
    EXPECT_EQ(run.setup().page(), kFinishedPage);
    EXPECT_TRUE(run.window().closed);
  }
}

TEST(Installation, FolderAndTargetErrorsReturnToTheDirectoryPage) {
  struct Case {
    const char* name;
    std::string folder;
    std::function<void(FakeMachine&)> arrange;
    const char* message;
  } cases[] = {
      {"folder cannot be created", "C:\\Locked\\Sub", [](FakeMachine& m) { m.files.RefuseCreate("C:\\Locked"); },
       "Unable to create the directory. Please select a different directory."},
      {"a file stands in the way", "C:\\taken.txt", [](FakeMachine& m) { m.files.AddFile("C:\\taken.txt", "x"); },
       "Unable to create the directory. Please select a different directory."},
      {"empty folder text", "", [](FakeMachine&) {},
       "Invalid directory. Please select an existing directory."},
      {"missing drive", "Q:", [](FakeMachine&) {},
       "Invalid directory. Please select an existing directory."},
      {"folder not writable", "C:\\S",
       [](FakeMachine& m) {
         m.files.AddFolder("C:\\S");
         m.files.RefuseCreateIn("C:\\S");
       },
       "Unable to copy the files. Access is denied. Please select a different directory."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PackageBuilder package = ThreeChunkPackage();
    package.license = "Terms";
    package.record.LicenseMode = 1;
    FakeMachine machine;
    // The case's arrangement is made before WizardRun, so the run meets the refusal from its
    // start.
    c.arrange(machine);
    // The +1 counts the package file that WizardRun places at program_path; a failed run must
    // leave exactly this count.
    size_t files_before = machine.files.AllFiles().size() + 1;
    WizardRun run(machine, package.Bytes());
    run.window().ClickRadio(Control::rbAccept);
    run.setup().btnNextClick();
    InstallInto(run, c.folder);
    ASSERT_EQ(machine.dialogs.shown.size(), 1u);
    // Folder and target errors share the setup's own caption and an error icon, unlike copy
    // failures, which carry the title's caption.
    EXPECT_EQ(machine.dialogs.shown[0].text, c.message);
    EXPECT_EQ(machine.dialogs.shown[0].caption, "Screensaver Setup");
    EXPECT_EQ(machine.dialogs.shown[0].icon, MessageIcon::kError);
    EXPECT_EQ(run.setup().page(), kDirectoryPage);
    EXPECT_TRUE(run.Visible(Control::btnNext));
    EXPECT_TRUE(run.Visible(Control::btnBack));
    EXPECT_FALSE(run.Enabled(Control::btnCancel));  // nothing enables Cancel again
    EXPECT_FALSE(run.window().closed);
    EXPECT_EQ(machine.files.AllFiles().size(), files_before);
    EXPECT_FALSE(machine.registry.HasKey(RegistryRoot::kLocalMachine, kEntryKey));
  }
}

// What a run that failed may leave: nothing but the package itself.
void ExpectNothingInstalled(FakeMachine& machine) {
  // The file list must be exactly the package alone, so any leftover temporary or moved-aside file
  // fails here.
  EXPECT_EQ(machine.files.AllFiles(), std::vector<std::string>{machine.files.program_path});
  EXPECT_FALSE(machine.files.HasFolder("C:\\S"));
  EXPECT_FALSE(machine.files.HasFolder(kGroup));
  EXPECT_FALSE(machine.registry.HasKey(RegistryRoot::kLocalMachine, kEntryKey));
  EXPECT_FALSE(machine.registry.HasKey(RegistryRoot::kCurrentUser, kSettingsKey));
  EXPECT_TRUE(machine.shell.link_targets.empty());
  EXPECT_TRUE(machine.shell.requests.empty());
}

TEST(Installation, CopyFailuresLeaveNothingAndCloseTheWizard) {
  struct Case {
    const char* name;
    std::function<void(FakeMachine&)> arrange;  // after loading, before Install
  } cases[] = {
      {"read error", [](FakeMachine& m) { m.files.Entry(m.files.program_path).fail_reads_from = 150000; }},
      {"full disk", [](FakeMachine& m) { m.files.LimitWrites("C:\\S", 120000); }},
      {"a read reports more than it was asked for",
       [](FakeMachine& m) { m.files.Entry(m.files.program_path).overstate_reads = true; }},
      {"disk full after the payload", [](FakeMachine& m) { m.files.LimitWrites("C:\\S", 250010); }},
      {"payload cut short after start-up",
       [](FakeMachine& m) { m.files.Entry(m.files.program_path).data.resize(100); }},
      {"readme cannot be written", [](FakeMachine& m) { m.files.RefuseCreate("C:\\S\\Aurora Readme.txt"); }},
      {"uninstaller cannot be written",
       [](FakeMachine& m) { m.files.RefuseCreate("C:\\S\\uninstall Aurora.exe"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeMachine machine;
    WizardRun run(machine, ThreeChunkPackage().Bytes());
    // The arrangement comes after WizardRun has read the package, so damage such as the cut to 100
    // bytes is met only by the copy.
    c.arrange(machine);
    InstallInto(run, "C:\\S");
    ASSERT_EQ(machine.dialogs.shown.size(), 1u);
    EXPECT_EQ(machine.dialogs.shown[0].text,
              "There was an error installing Aurora. Installation is not complete.");
    EXPECT_EQ(machine.dialogs.shown[0].caption, "Aurora Setup");
    EXPECT_TRUE(run.window().closed);
    EXPECT_TRUE(run.window().window_enabled);
    ExpectNothingInstalled(machine);
  }
}

// Only the folders the run made go again, and only while empty.
TEST(Installation, AFailedCopyKeepsFoldersItDidNotMake) {
  FakeMachine machine;
  machine.files.AddFolder("C:\\Savers");
  machine.files.AddFile("C:\\Savers\\Other.scr", "other");
  WizardRun run(machine, ThreeChunkPackage().Bytes());
  // The limit is set on the deepest folder, which does not exist yet. The copy fails after both
  // New and Deeper were made; both go, while Savers, which was there and holds another file,
  // stays.
  machine.files.LimitWrites("C:\\Savers\\New\\Deeper", 10);
  InstallInto(run, "C:\\Savers\\New\\Deeper");
  // The first entry is the package's program_path on this machine.
  EXPECT_EQ(machine.files.AllFiles(),
            (std::vector<std::string>{"C:\\Downloads\\setup.exe", "C:\\Savers\\Other.scr"}));
  EXPECT_TRUE(machine.files.HasFolder("C:\\Savers"));
  EXPECT_FALSE(machine.files.HasFolder("C:\\Savers\\New"));
}

// Each step of the plan that can fail undoes, in reverse, what the steps
// before it did: the folders they made, the files moved into place, a
// replaced file put back. Over an earlier installation, that one stays
// byte for byte.
TEST(Installation, AFailedStepUndoesWhatTheStepsBeforeItDid) {
  // The move of the new file onto `path` refused; the earlier file moved
  // aside from there may come back.
  const auto refuse_move_onto = [](const std::string& path) {
    return [path](FakeMachine& m) {
      // on_move runs on each move. A move onto `path` from a name without ".~old", which is the
      // new file's commit, is refused. A move back from the ".~old" copy is allowed again, so the
      // earlier file can return to its place.
      m.files.on_move = [&m, path](const std::string& from, const std::string& to) {
        if (to != path) return;
        if (from.find(".~old") == std::string::npos) {
          m.files.RefuseCreate(path);
        } else {
          m.files.AllowCreate(path);
        }
      };
    };
  };
  // Two levels deep, so a fresh run has to make both C:\S and C:\S\Deep and undo both.
  const std::string folder = "C:\\S\\Deep\\";
  struct Case {
    const char* name;
    std::function<void(FakeMachine&)> arrange;  // after loading, before Install
    bool back_to_directory;                     // a folder or target error
    bool fresh_only = false;                    // the folders stand for a reinstallation
  } cases[] = {
      {"second folder", [](FakeMachine& m) { m.files.RefuseCreate("C:\\S\\Deep"); }, true, true},
      {"payload's temporary", [](FakeMachine& m) { m.files.RefuseCreateIn("C:\\S\\Deep"); }, true},
      {"payload copy", [](FakeMachine& m) { m.files.Entry(m.files.program_path).fail_reads_from = 150000; },
       false},
      // The disk full once the payload (250,000 bytes) and the readme (10) are written.
      {"readme", [&](FakeMachine& m) { m.files.LimitWrites(folder, 250005); }, false},
      {"uninstaller", [&](FakeMachine& m) { m.files.LimitWrites(folder, 250030); }, false},
      {"payload's commit", refuse_move_onto(folder + "Aurora.scr"), false},
      {"readme's commit", refuse_move_onto(folder + "Aurora Readme.txt"), false},
      {"uninstaller's commit", refuse_move_onto(folder + "uninstall Aurora.exe"), false},
  };
  // The first pass installs onto an empty machine. The second installs over an earlier
  // installation made silently by the first package.
  for (bool reinstall : {false, true}) {
    for (const Case& c : cases) {
      if (reinstall && c.fresh_only) continue;
      SCOPED_TRACE(std::string(c.name) + (reinstall ? ", reinstalling" : ""));
      FakeMachine machine;
      PackageBuilder first = ThreeChunkPackage();
      if (reinstall) {
        // With the first package's file removed, the snapshot below holds only what the first run
        // installed; the second run's program_path is erased from the later list for the same
        // reason.
        WizardRun run(machine, first.Bytes(), "setup.exe -silent " + folder);
        ASSERT_EQ(run.setup().exit_code(), kExitOk);
        (void)machine.files.RemoveFile(machine.files.program_path);
      }
      const std::vector<std::string> files = machine.files.AllFiles();
      PackageBuilder second = ThreeChunkPackage();
      // A payload and a readme that differ from the first package's, so a partial replacement
      // shows in the byte comparisons below.
      second.payload = std::string(250000, 'q');
      second.readme = "New readme";
      WizardRun run(machine, second.Bytes());
      c.arrange(machine);
      InstallInto(run, folder);
      ASSERT_EQ(machine.dialogs.shown.size(), 1u);
      // Folder and target errors return to the Directory page with the window still open; every
      // other failure closes the wizard.
      EXPECT_EQ(run.setup().page() == kDirectoryPage, c.back_to_directory);
      EXPECT_EQ(run.window().closed, !c.back_to_directory);
      std::vector<std::string> left = machine.files.AllFiles();
      std::erase(left, machine.files.program_path);
      EXPECT_EQ(left, files);
      if (reinstall) {
        EXPECT_EQ(machine.files.Contents(folder + "Aurora.scr"), first.payload);
        EXPECT_EQ(machine.files.Contents(folder + "Aurora Readme.txt"), first.readme);
        EXPECT_EQ(machine.files.Contents(folder + "uninstall Aurora.exe"), first.UninstallerBytes());
      } else {
        EXPECT_FALSE(machine.files.HasFolder("C:\\S"));
        EXPECT_FALSE(machine.registry.HasKey(RegistryRoot::kLocalMachine, kEntryKey));
      }
    }
  }
}

// The package checks its own bytes: a damaged payload is found as it is
// copied, a damaged stub, texts or record, or a check block cut off, when
// the package is read.
TEST(Installation, ADamagedPackageIsReportedAndLeavesNothing) {
  const PackageBuilder package = ThreeChunkPackage();
  const std::string good = package.MarkedBytes();
  // The payload starts right after the stub and the readme right after the payload. record_at
  // counts kTailSize back from the end of the unmarked bytes. In the marked bytes the check block
  // starts at package.Bytes().size().
  const size_t payload_at = package.stub.size(), readme_at = payload_at + package.payload.size();
  const size_t record_at = package.Bytes().size() - kTailSize;
  struct Case {
    const char* name;
    size_t offset;  // the byte flipped
    bool silent;
    bool found_at_load;
    bool cut = false;  // the package cut at `offset` instead
  } cases[] = {
      {"payload, first chunk", payload_at + 7, false, false},
      {"payload, last byte", readme_at - 1, true, false},
      {"readme", readme_at + 2, false, true},
      {"record title", record_at + 0x104, true, true},
      {"record reserved byte", record_at + 0x3a6, false, true},
      {"check block", package.Bytes().size() + 0x12, false, true},
      {"stub", 3, false, true},
      {"record mark", record_at + 0x3a4, true, true},
      {"cut at the end signature", package.Bytes().size(), false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = good;
    if (c.cut) {
      bytes.resize(c.offset);
    } else {
      bytes[c.offset] = static_cast<char>(bytes[c.offset] ^ (c.offset == record_at + 0x3a4 ? 1 : 0x20));
    }
    FakeMachine machine;
    WizardRun run(machine, bytes, c.silent ? "setup.exe -silent C:\\S" : "setup.exe");
    // Damage found at load shows its message before any page. Install is pressed only for the
    // interactive payload case, whose damage is met during the copy; silent runs install by
    // themselves.
    if (!c.silent && !c.found_at_load) InstallInto(run, "C:\\S");
    if (c.silent) {
      EXPECT_TRUE(machine.dialogs.shown.empty());
      EXPECT_EQ(run.setup().exit_code(), kExitPackageUnreadable);
    } else {
      ASSERT_EQ(machine.dialogs.shown.size(), 1u);
      EXPECT_EQ(machine.dialogs.shown[0].text, "The file is corrupted. Setup can not continue.");
      EXPECT_EQ(machine.dialogs.shown[0].caption, "Screensaver Setup");
    }
    // A damaged package ends the run either by terminating the application or by closing the
    // window.
    EXPECT_TRUE(machine.app.terminated || run.window().closed);
    ExpectNothingInstalled(machine);
  }
  // A package of an earlier tool, without the mark, still installs without
  // its block.
  {
    FakeMachine machine;
    // package.Bytes() carries no check block, and such a package is read without one and installs.
    WizardRun run(machine, package.Bytes());
    InstallInto(run, "C:\\S");
    EXPECT_EQ(machine.files.Contents("C:\\S\\Aurora.scr"), package.payload);
  }
  // Whole, it installs, and the entry shows what the package tells of itself.
  FakeMachine machine;
  // The version, publisher and help address given to MarkedBytes appear as DisplayVersion,
  // Publisher and HelpLink in the entry.
  WizardRun run(machine, package.MarkedBytes({"1.4", "Example Makers", "https://e.org/help"}));
  InstallInto(run, "C:\\S");
  EXPECT_EQ(machine.files.Contents("C:\\S\\Aurora.scr"), package.payload);
  EXPECT_EQ(StringValue(machine, RegistryRoot::kLocalMachine, kEntryKey, "DisplayVersion"), "1.4");
  EXPECT_EQ(StringValue(machine, RegistryRoot::kLocalMachine, kEntryKey, "Publisher"),
            "Example Makers");
  EXPECT_EQ(StringValue(machine, RegistryRoot::kLocalMachine, kEntryKey, "HelpLink"),
            "https://e.org/help");
}

// Text and random bytes, so the LZMA payload spans several copy chunks.
std::string ScreensaverBytes(size_t size) {
  std::string bytes;
  // A fixed 40-character sentence and 60 bytes are added in each round. The bytes come from the
  // well-known C rand linear congruential step, taking the state's top byte. The fixed seed makes
  // every call return the same bytes, and the mix compresses only in part.
  uint32_t state = 12345;
  while (bytes.size() < size) {
    bytes += "Aurora draws its lights frame by frame. ";
    for (int i = 0; i < 60; ++i) {
      state = state * 1103515245u + 12345u;
      bytes += static_cast<char>(state >> 24);
    }
  }
  // The last round may overshoot, and resize cuts the result to exactly `size`.
  bytes.resize(size);
  return bytes;
}

// A compressed payload installs what it decodes to; the bar counts the
// installed bytes, and the uninstaller is the same as from a stored one.
TEST(Installation, AnLzmaPayloadInstallsTheBytesItDecodesTo) {
  const std::string screensaver = ScreensaverBytes(600000);
  PackageBuilder package = ThreeChunkPackage();
  package.SetLzmaPayload(screensaver);
  // More than 200002 stored bytes means more than two 100001-byte chunks.
  ASSERT_GT(package.payload.size(), 200002u);  // three chunks or more
  for (bool silent : {false, true}) {
    SCOPED_TRACE(silent);
    FakeMachine machine;
    WizardRun run(machine, package.CheckedBytes(), silent ? "setup.exe -silent C:\\S" : "setup.exe");
    if (!silent) InstallInto(run, "C:\\S");
    EXPECT_TRUE(machine.dialogs.shown.empty());
    EXPECT_TRUE(machine.files.Contents("C:\\S\\Aurora.scr") == screensaver);
    EXPECT_EQ(machine.files.Contents("C:\\S\\uninstall Aurora.exe"),
              package.UninstallerBytes(package.FinalRecord()));
    // The counted size is the decoded one: 600000 bytes give (600000 + 1023) / 1024 = 586.
    // value_or keeps a missing entry from dereferencing an empty optional.
    EXPECT_EQ(machine.registry.Value(RegistryRoot::kLocalMachine, kEntryKey, "EstimatedSize")
                  .value_or(FakeValue{})
                  .dword,
              (screensaver.size() + 1023) / 1024);
    if (!silent) {
      const std::vector<int>& log = run.window().progress_log;
      // Because the bar counts installed bytes, its values never fall and end at exactly 100.
      // There are at least four: the start value plus three updates.
      EXPECT_TRUE(std::is_sorted(log.begin(), log.end()));
      EXPECT_EQ(log.back(), 100);
      EXPECT_GE(log.size(), 4u);
    }
  }
}

// A write that fails while decoding is a failed copy, as for a stored
// payload: its own message, and the partly written file is gone.
TEST(Installation, AFullDiskWhileDecodingIsAFailedCopy) {
  PackageBuilder package = ThreeChunkPackage();
  package.SetLzmaPayload(ScreensaverBytes(600000));
  FakeMachine machine;
  WizardRun run(machine, package.CheckedBytes());
  // 150000 bytes stop the decoded output part way through its 600000 bytes.
  machine.files.LimitWrites("C:\\S", 150000);
  InstallInto(run, "C:\\S");
  ASSERT_EQ(machine.dialogs.shown.size(), 1u);
  EXPECT_EQ(machine.dialogs.shown[0].text,
            "There was an error installing Aurora. Installation is not complete.");
  EXPECT_FALSE(machine.files.HasFolder("C:\\S"));
  EXPECT_FALSE(machine.registry.HasKey(RegistryRoot::kLocalMachine, kEntryKey));
}

// A stream that does not decode to what the check block's Payload field
// describes is a damaged package, whatever the way: the message of a
// corrupted file, exit code 1 when silent, nothing left behind and the
// earlier installation kept. The stored bytes' own CRC matches in each
// case, so only the decoding finds it; a preview finds it too.
TEST(Installation, AnLzmaPayloadThatDoesNotDecodeAsDescribedIsADamagedPackage) {
  const std::string screensaver = ScreensaverBytes(300000);
  PackageBuilder good = ThreeChunkPackage();
  good.SetLzmaPayload(screensaver);
  struct Case {
    const char* name;
    std::function<void(PackageBuilder&)> damage;
  } cases[] = {
      {"a flipped byte", [](PackageBuilder& p) { p.payload[p.payload.size() / 2] ^= 0x10; }},
      {"cut short", [](PackageBuilder& p) { p.payload.resize(p.payload.size() - 3); }},
      {"a byte after the stream", [](PackageBuilder& p) { p.payload += '\0'; }},
      {"one installed byte more", [](PackageBuilder& p) { ++p.coding.installed_size; }},
      {"one installed byte less", [](PackageBuilder& p) { --p.coding.installed_size; }},
      {"a wrong installed CRC", [](PackageBuilder& p) { p.coding.installed_crc ^= 0x8000; }},
  };
  for (const Case& c : cases) {
    // Each kind of damage is met by a silent run, an interactive one and a preview, all over an
    // earlier silent installation at C:\S that must survive byte for byte.
    for (const char* command : {"setup.exe -silent C:\\S", "setup.exe", "setup.exe -previewonly"}) {
      SCOPED_TRACE(std::string(c.name) + ", " + command);
      FakeMachine machine;
      const PackageBuilder earlier = ThreeChunkPackage();
      {
        WizardRun first(machine, earlier.CheckedBytes(), "setup.exe -silent C:\\S");
        ASSERT_EQ(first.setup().exit_code(), kExitOk);
      }
      (void)machine.files.RemoveFile(machine.files.program_path);
      const std::vector<std::string> files = machine.files.AllFiles();
      PackageBuilder damaged = good;
      // Damage is applied to a copy of the good package, and CheckedBytes builds the check block
      // from the damaged builder.
      c.damage(damaged);
      WizardRun run(machine, damaged.CheckedBytes(), command);
      const bool silent = std::string_view(command).find("-silent") != std::string_view::npos;
      if (!silent) InstallInto(run, "C:\\S");
      if (silent) {
        EXPECT_TRUE(machine.dialogs.shown.empty());
        EXPECT_EQ(run.setup().exit_code(), kExitPackageUnreadable);
      } else {
        ASSERT_EQ(machine.dialogs.shown.size(), 1u);
        EXPECT_EQ(machine.dialogs.shown[0].text, "The file is corrupted. Setup can not continue.");
      }
      std::vector<std::string> now = machine.files.AllFiles();
      // The erase-remove idiom, doing what std::erase does elsewhere: only the run's own package
      // file is dropped before the comparison.
      now.erase(std::remove(now.begin(), now.end(), machine.files.program_path), now.end());
      EXPECT_EQ(now, files);
      EXPECT_EQ(machine.files.Contents("C:\\S\\Aurora.scr"), earlier.payload);
    }
  }
  // The same package whole installs, and a preview of it ends normally.
  FakeMachine machine;
  // In preview the good package is read and decoded to its end. The only message is the
  // informational preview note, and no screensaver is written.
  WizardRun preview(machine, good.CheckedBytes(), "setup.exe -previewonly");
  InstallInto(preview, "C:\\S");
  ASSERT_EQ(machine.dialogs.shown.size(), 1u);
  EXPECT_EQ(machine.dialogs.shown[0].icon, MessageIcon::kInformation);
  EXPECT_FALSE(machine.files.FileExists("C:\\S\\Aurora.scr"));
}

// A record that names what Windows cannot hold, or a folder outside the
// one meant, is a damaged package, whoever built it: nothing is installed.
TEST(Installation, ARecordWithNamesWindowsCannotHoldIsADamagedPackage) {
  const struct {
    const char* name;
    void (*spoil)(SetupRecord&);
  } cases[] = {
      {"title ..", [](SetupRecord& r) { SetFieldText(r.Title, "..", true); }},
      {"title with a pipe", [](SetupRecord& r) { SetFieldText(r.Title, "A|B", true); }},
      {"subfolder climbs out",
       [](SetupRecord& r) { SetCountedText(r.DefaultSubfolder, "..\\..\\Windows\\System32"); }},
      {"file name with a trailing dot",
       [](SetupRecord& r) { SetFieldText(r.ScreensaverFile, "trail.scr.", true); }},
      {"reserved file name", [](SetupRecord& r) { SetFieldText(r.ScreensaverFile, "NUL.scr", true); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PackageBuilder package = testing::RegisteringPackage();
    // Each case spoils one field of a registering package's record; the silent run must end
    // unreadable before writing anything.
    c.spoil(package.record);
    FakeMachine machine;
    WizardRun run(machine, package.MarkedBytes(), "setup.exe -silent C:\\S");
    EXPECT_EQ(run.setup().exit_code(), kExitPackageUnreadable);
    ExpectNothingInstalled(machine);
  }
}

// Two installations of one title never run at once: the second waits for
// the first's lock, then gives up with the access-denied report (exit code
// 2 when silent) and writes nothing. The lock is the title's, in any case.
TEST(Installation, ASecondInstallationOfTheTitleWritesNothing) {
  for (const bool silent : {false, true}) {
    SCOPED_TRACE(silent);
    FakeMachine machine;
    // The held name is in lower case while the title below is set in capitals, so the run must
    // meet this lock whatever the title's letter case.
    machine.locks.held.insert("Global\\ScrSetup.title.aurora");
    PackageBuilder package = testing::RegisteringPackage();
    SetFieldText(package.record.Title, "AURORA", true);
    WizardRun run(machine, package.MarkedBytes(), silent ? "setup.exe -silent C:\\S" : "setup.exe");
    // The interactive run waits, gives up and shows the access-denied report; window().page is
    // checked directly to confirm the return to Directory.
    if (!silent) InstallInto(run, "C:\\S");
    ExpectNothingInstalled(machine);
    if (silent) {
      EXPECT_EQ(run.setup().exit_code(), kExitInstallFailed);
      EXPECT_TRUE(machine.dialogs.shown.empty());
    } else {
      ASSERT_EQ(machine.dialogs.shown.size(), 1u);
      EXPECT_EQ(machine.dialogs.shown[0].text,
                "Unable to copy the files. Access is denied. Please select a different directory.");
      EXPECT_EQ(run.window().page, kDirectoryPage);
    }
  }
  // Once the other run has ended, it installs, and lets the lock go.
  FakeMachine machine;
  WizardRun run(machine, testing::RegisteringPackage().MarkedBytes(), "setup.exe -silent C:\\S");
  // Exactly one lock request, and no lock held once the run has ended.
  EXPECT_EQ(machine.locks.requests.size(), 1u);
  EXPECT_TRUE(machine.files.HasFile("C:\\S\\Aurora.scr"));
  EXPECT_TRUE(machine.locks.held.empty());
}

// A reinstallation that fails keeps the earlier installation as it was.
TEST(Installation, AFailedReinstallKeepsTheEarlierInstallation) {
  struct Case {
    const char* name;
    std::function<void(FakeMachine&)> arrange;
    const char* message;
  } cases[] = {
      {"earlier screensaver in use", [](FakeMachine& m) { m.files.Entry("C:\\S\\Aurora.scr").open_count = 1; },
       "Unable to copy the files. Access is denied. Please select a different directory."},
      {"earlier screensaver read-only", [](FakeMachine& m) { m.files.Entry("C:\\S\\Aurora.scr").read_only = true; },
       "Unable to copy the files. Access is denied. Please select a different directory."},
      {"folder no longer writable", [](FakeMachine& m) { m.files.RefuseCreateIn("C:\\S"); },
       "Unable to copy the files. Access is denied. Please select a different directory."},
      {"disk full", [](FakeMachine& m) { m.files.LimitWrites("C:\\S", 1000); },
       "There was an error installing Aurora. Installation is not complete."},
      {"read error", [](FakeMachine& m) { m.files.Entry(m.files.program_path).fail_reads_from = 150000; },
       "There was an error installing Aurora. Installation is not complete."},
      {"uninstaller in use at the move",
       [](FakeMachine& m) {
         // The earlier uninstaller runs (its question open) as its turn comes.
         m.files.on_move = [&m](const std::string& from, const std::string&) {
           // The earlier uninstaller opens just as its own move comes. That move fails after the
           // screensaver and readme were already replaced, so the undo has to restore both.
           if (from == "C:\\S\\uninstall Aurora.exe") m.files.Entry(from).open_count = 1;
         };
       },
       "There was an error installing Aurora. Installation is not complete."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeMachine machine;
    PackageBuilder first = ThreeChunkPackage();
    {
      WizardRun run(machine, first.Bytes(), "setup.exe -silent C:\\S");
      ASSERT_EQ(run.setup().exit_code(), kExitOk);
    }
    const std::vector<std::string> files = machine.files.AllFiles();
    // The entry's UninstallString is captured before the second run, to show that it is unchanged
    // afterwards.
    const std::string entry = StringValue(machine, RegistryRoot::kLocalMachine, kEntryKey, "UninstallString");
    (void)machine.files.RemoveFile(machine.files.program_path);
    PackageBuilder second = ThreeChunkPackage();
    second.payload = std::string(250000, 'q');
    second.readme = "New readme";
    WizardRun run(machine, second.Bytes());
    c.arrange(machine);
    InstallInto(run, "C:\\S");
    ASSERT_EQ(machine.dialogs.shown.size(), 1u);
    EXPECT_EQ(machine.dialogs.shown[0].text, c.message);
    // The same file list as after the earlier installation: no temporary, no ".~old" copy and no
    // numbered name is left.
    EXPECT_EQ(machine.files.AllFiles(), files);
    // A move that fails after the screensaver and readme were replaced puts
    // both back: the earlier installation byte for byte.
    EXPECT_EQ(machine.files.Contents("C:\\S\\Aurora.scr"), first.payload);
    EXPECT_EQ(machine.files.Contents("C:\\S\\Aurora Readme.txt"), first.readme);
    EXPECT_EQ(StringValue(machine, RegistryRoot::kLocalMachine, kEntryKey, "UninstallString"), entry);
    EXPECT_EQ(StringValue(machine, RegistryRoot::kCurrentUser, kSettingsKey, "FileName_"), "C:\\S\\Aurora.scr");
  }
}

// The entry goes where this user may write it: a machine-scope package's
// under HKEY_LOCAL_MACHINE unless that refuses it, a user-scope one's
// always under HKEY_CURRENT_USER.
TEST(Installation, UninstallEntryRootFollowsScopeAndRights) {
  struct Case {
    InstallScope scope;
    bool local_machine_refuses;
    RegistryRoot root;
  } cases[] = {
      {InstallScope::kMachine, false, RegistryRoot::kLocalMachine},
      {InstallScope::kMachine, true, RegistryRoot::kCurrentUser},
      {InstallScope::kUser, false, RegistryRoot::kCurrentUser},
  };
  for (const Case& c : cases) {
    // The trace value is the scope times two plus the refusal, which differs for each case.
    SCOPED_TRACE(static_cast<int>(c.scope) * 2 + c.local_machine_refuses);
    PackageBuilder package = testing::RegisteringPackage();
    package.scope = c.scope;
    SetFieldText(package.record.WebAddress, "https://example.org/aurora", true);
    FakeMachine machine;
    // deny_local_machine makes HKEY_LOCAL_MACHINE refuse writes, so a machine-scope package falls
    // back to HKEY_CURRENT_USER.
    machine.registry.deny_local_machine = c.local_machine_refuses;
    WizardRun run(machine, package.CheckedBytes());
    InstallInto(run, "C:\\S");
    const RegistryRoot other = c.root == RegistryRoot::kLocalMachine ? RegistryRoot::kCurrentUser
                                                                     : RegistryRoot::kLocalMachine;
    EXPECT_FALSE(machine.registry.HasKey(other, kEntryKey));
    // The names are compared as an ordered list, so the entry must hold exactly these values in
    // this order. URLInfoAbout is present because WebAddress is set.
    EXPECT_EQ(machine.registry.ValueNames(c.root, kEntryKey),
              (std::vector<std::string>{"DisplayName", "UninstallString", "QuietUninstallString",
                                        "DisplayIcon", "InstallLocation", "EstimatedSize",
                                        "NoModify", "NoRepair", "URLInfoAbout"}));
    EXPECT_EQ(StringValue(machine, c.root, kEntryKey, "QuietUninstallString"),
              "\"C:\\S\\uninstall Aurora.exe\" -quiet");
    EXPECT_EQ(StringValue(machine, c.root, kEntryKey, "URLInfoAbout"),
              "https://example.org/aurora");
  }
}

TEST(Installation, RegistrationFailuresAreSilent) {
  struct Case {
    const char* name;
    std::function<void(FakeMachine&)> arrange;
    bool entry, group, desktop;
  } cases[] = {
      {"no right under HKEY_LOCAL_MACHINE", [](FakeMachine& m) { m.registry.deny_local_machine = true; },
       false, true, true},
      {"no Programs folder",
       [](FakeMachine& m) { m.shell.special_folders[SpecialFolder::kPrograms] = std::nullopt; }, true,
       false, true},
      {"Programs folder without a path",
       [](FakeMachine& m) { m.shell.special_folders[SpecialFolder::kPrograms] = ""; }, true, false, true},
      {"links cannot be written", [](FakeMachine& m) { m.shell.fail_links = true; }, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeMachine machine;
    c.arrange(machine);
    WizardRun run(machine, ThreeChunkPackage().Bytes());
    InstallInto(run, "C:\\S");
    EXPECT_TRUE(machine.dialogs.shown.empty());
    EXPECT_EQ(machine.registry.HasKey(RegistryRoot::kLocalMachine, kEntryKey), c.entry);
    EXPECT_EQ(machine.files.HasFile(kGroup + std::string("Preview Aurora.lnk")), c.group);
    EXPECT_EQ(machine.files.HasFile(kDesktop + std::string("Preview Aurora.lnk")), c.desktop);
    EXPECT_TRUE(machine.files.HasFile("C:\\S\\Aurora.scr"));
    EXPECT_EQ(StringValue(machine, RegistryRoot::kCurrentUser, kSettingsKey, "FileName_"),
              "C:\\S\\Aurora.scr");
    // A failed registration does not end the run: the files, FileName_ and the Readme page all
    // remain.
    EXPECT_EQ(run.setup().page(), kReadmePage);
  }
}

TEST(Installation, ReinstallingOverwritesOrPicksANumberedName) {
  struct Case {
    const char* name;
    const char* screensaver;
    std::vector<std::string> existing;
    const char* remembered;
    const char* folder;
    const char* installed;
  } cases[] = {
      // A remembered name is a hint: without an uninstaller of ours beside
      // it, the file there is someone else's and stays.
      {"remembered, no uninstaller of ours", "Aurora.scr", {"C:\\S\\Aurora.scr"},
       "C:\\S\\Aurora.scr", "C:\\S", "C:\\S\\Aurora1.scr"},
      {"remembered numbered, no uninstaller of ours", "Aurora.scr",
       {"C:\\S\\Aurora.scr", "C:\\S\\Aurora1.scr"}, "C:\\S\\Aurora1.scr", "C:\\S",
       "C:\\S\\Aurora2.scr"},
      {"remembered elsewhere", "Aurora.scr", {"C:\\S\\Aurora.scr"}, "C:\\T\\Aurora.scr", "C:\\S",
       "C:\\S\\Aurora1.scr"},
      {"remembered in other letter case", "Aurora.scr", {"C:\\S\\Aurora.scr"}, "c:\\s\\Aurora.scr",
       "C:\\S", "C:\\S\\Aurora1.scr"},
      {"next free number", "Aurora.scr", {"C:\\S\\Aurora.scr", "C:\\S\\Aurora1.scr"}, "", "C:\\S",
       "C:\\S\\Aurora2.scr"},
      {"eight-character cut", "Longname.scr", {"C:\\S\\Longname.scr"}, "", "C:\\S", "C:\\S\\Longnam1.scr"},
      {"no file yet", "Aurora.scr", {}, "C:\\T\\Aurora.scr", "C:\\S", "C:\\S\\Aurora.scr"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PackageBuilder package;
    SetFieldText(package.record.ScreensaverFile, c.screensaver, true);
    FakeMachine machine;
    for (const std::string& file : c.existing) machine.files.AddFile(file, "old");
    // An empty remembered text writes no FileName_ value at all.
    if (*c.remembered) {
      machine.registry.SetString(RegistryRoot::kCurrentUser, kSettingsKey, "FileName_", c.remembered);
    }
    WizardRun run(machine, package.Bytes());
    InstallInto(run, c.folder);
    EXPECT_EQ(machine.files.Contents(c.installed), package.payload);
    EXPECT_EQ(StringValue(machine, RegistryRoot::kCurrentUser, kSettingsKey, "FileName_"), c.installed);
  }
}

TEST(Installation, NumberedNamesKeepEightCharactersFromTenOn) {
  FakeMachine machine;
  std::string existing = "C:\\S\\Longname.scr";
  machine.files.AddFile(existing, "old");
  // With Longnam1 to Longnam9 taken, the next number is 10. Its two digits replace the last two
  // characters, giving Longna10, still eight long.
  for (int n = 1; n <= 9; ++n) machine.files.AddFile("C:\\S\\Longnam" + std::to_string(n) + ".scr", "");
  PackageBuilder package;
  SetFieldText(package.record.ScreensaverFile, "Longname.scr", true);
  WizardRun run(machine, package.Bytes());
  InstallInto(run, "C:\\S");
  EXPECT_TRUE(machine.files.HasFile("C:\\S\\Longna10.scr"));
}

TEST(Installation, PreviewWritesNothing) {
  FakeMachine machine;
  PackageBuilder package = ThreeChunkPackage();
  package.readme.clear();
  WizardRun run(machine, package.Bytes(), "setup.exe -previewonly");
  std::vector<std::string> before = machine.files.AllFiles();
  // The folder does not exist, and the preview must not create it.
  InstallInto(run, "C:\\Not\\There");
  EXPECT_EQ(machine.files.AllFiles(), before);
  EXPECT_FALSE(machine.files.HasFolder("C:\\Not"));
  EXPECT_FALSE(machine.registry.HasKey(RegistryRoot::kLocalMachine, kEntryKey));
  EXPECT_FALSE(machine.registry.HasKey(RegistryRoot::kCurrentUser, kSettingsKey));
  EXPECT_TRUE(machine.shell.requests.empty());
  ASSERT_EQ(machine.dialogs.shown.size(), 1u);
  // The preview note carries the title as its caption and an information icon.
  EXPECT_EQ(machine.dialogs.shown[0].caption, "Aurora");
  EXPECT_EQ(machine.dialogs.shown[0].icon, MessageIcon::kInformation);
  EXPECT_EQ(machine.dialogs.shown[0].text,
            "After successful installation screensaver setup would open Windows Screen Saver "
            "Settings. This window is not displayed in setup preview mode.");
  EXPECT_EQ(run.window().progress_log.back(), 100 - 0);  // read up to the payload's end
  EXPECT_EQ(run.setup().page(), kFinishedPage);
}

TEST(Installation, SilentRunsEndWithoutMessagesAndReportByExitCode) {
  struct Case {
    const char* command_line;
    std::function<void(FakeMachine&)> arrange;
    int exit_code;
    const char* installed;
  } cases[] = {
      {"setup.exe -silent", [](FakeMachine&) {}, kExitOk, "C:\\Program Files\\Aurora\\Aurora.scr"},
      {"setup.exe -silent \"D:\\My Savers\"", [](FakeMachine& m) { m.files.AddFolder("D:\\"); }, kExitOk,
       "D:\\My Savers\\Aurora.scr"},
      {"setup.exe -silent \"\"", [](FakeMachine&) {}, kExitOk, "C:\\Program Files\\Aurora\\Aurora.scr"},
      // The folder argument is used as it stands, blanks and all.
      {"setup.exe -silent \"C:\\Savers \"", [](FakeMachine&) {}, kExitOk, "C:\\Savers \\Aurora.scr"},
      {"setup.exe -silent Q:\\Nowhere", [](FakeMachine&) {}, kExitInstallFailed, nullptr},
      {"setup.exe -silent C:\\S",
       [](FakeMachine& m) { m.files.LimitWrites("C:\\S", 10); }, kExitInstallFailed, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command_line);
    PackageBuilder package = ThreeChunkPackage();
    // With no folder argument, or an empty one, the run uses this default, which expands to
    // C:\Program Files plus the subfolder.
    SetCountedText(package.record.DefaultFolder, "<Program Files>");
    SetCountedText(package.record.DefaultSubfolder, "Aurora");
    FakeMachine machine;
    c.arrange(machine);
    WizardRun run(machine, package.Bytes(), c.command_line);
    EXPECT_TRUE(machine.dialogs.shown.empty());
    EXPECT_TRUE(machine.app.terminated);
    EXPECT_EQ(run.setup().exit_code(), c.exit_code);
    if (c.installed) {
      EXPECT_EQ(machine.files.Contents(c.installed), package.payload);
    }
    // No case may write to C:\S or make C:\Savers. The blank-ended argument creates "C:\Savers "
    // and not the folder without the blank.
    EXPECT_FALSE(machine.files.HasFile("C:\\S\\Aurora.scr"));
    EXPECT_FALSE(machine.files.HasFolder("C:\\Savers"));
  }
}

TEST(Installation, TranslatedFailureMessageKeepsItsPlaceholderSafe) {
  struct Case {
    const char* translation;
    const char* shown;
  } cases[] = {
      {"Fehler bei %s.", "Fehler bei Aurora."},
      {"Fehler %d bei %s.", "There was an error installing Aurora. Installation is not complete."},
      {"Fehler.", "There was an error installing Aurora. Installation is not complete."},
  };
  for (const Case& c : cases) {
    PackageBuilder package = ThreeChunkPackage();
    package.language = std::string("Setup\r\nThere was an error installing %s. Installation is not complete.=") +
                       c.translation;
    FakeMachine machine;
    WizardRun run(machine, package.Bytes());
    // Set after loading, so the first read of the copy fails and the failure message is what the
    // run shows.
    machine.files.Entry(machine.files.program_path).fail_reads_from = 0;
    InstallInto(run, "C:\\S");
    ASSERT_EQ(machine.dialogs.shown.size(), 1u);
    EXPECT_EQ(machine.dialogs.shown[0].text, c.shown);
  }
}

}  // namespace
}  // namespace scrsetup

// A package built with signing carries certificate tables for the
// uninstallers it can write; the installation appends the one made for
// exactly the bytes it wrote, and writes any other uninstaller unsigned.
namespace scrsetup {
namespace {

// The package followed by a check block that names `store`, and the store.
std::string WithSignatureStore(const PackageBuilder& package, const std::string& store) {
  // The package's own check block is decoded, given the store's size and CRC, and re-encoded, with
  // the store appended after it. The CRC therefore matches whatever store is passed, altered
  // content included.
  CheckBlock block = DecodeCheckBlock(package.CheckBlockBytes()).block;
  block.store_size = static_cast<uint32_t>(store.size());
  block.store_crc = Crc32(0, store.data(), store.size());
  return package.Bytes() + EncodeCheckBlock(block, nullptr).value() + store;
}

// The uninstaller an installation writes unsigned, with `screensaver_file`
// in its record.
std::string UnsignedUninstaller(const PackageBuilder& package, std::string_view screensaver_file) {
  // The expected unsigned uninstaller is the stub with its signature fields cleared, then the
  // readme and the language text. After them come the final record with `screensaver_file` and a
  // fixed trailing text.
  std::string stub = package.stub;
  ClearSignatureFields(reinterpret_cast<unsigned char*>(stub.data()), stub.size());
  SetupRecord record = package.FinalRecord();
  SetFieldText(record.ScreensaverFile, screensaver_file, true);
  std::string uninstaller = stub + package.readme + package.language;
  // The record is appended as its raw bytes, all sizeof(record) of them.
  uninstaller.append(reinterpret_cast<const char*>(&record), sizeof(record));
  return uninstaller + "ScUnin.sig";
}

StoredSignature SignatureFor(const std::string& uninstaller, uint32_t checksum,
                             std::string_view table) {
  // An entry is keyed on the uninstaller's exact size and CRC, so bytes that differ anywhere find
  // no signature of their own.
  return {static_cast<uint32_t>(uninstaller.size()),
          Crc32(0, uninstaller.data(), uninstaller.size()), checksum, table};
}

TEST(Installation, TheUninstallerCarriesTheSignatureStoredForItsBytes) {
  const std::string built_table(24, 'B'), rule_table(32, 'R');
  // Two system versions: the run on the first keeps the record's file name, while the run on the
  // second writes the name the rule makes, Aurora_B.scr.
  const OsVersion windows98{1, 4, 10, " A "}, windows7{2, 6, 1, ""};
  // 0x10b and 0x20b are the PE32 and PE32+ optional-header magics, so both image layouts are
  // covered.
  for (uint16_t magic : {0x10b, 0x20b}) {
    PackageBuilder package = testing::RegisteringPackage();
    package.stub = testing::PeImage(magic, 3001);
    SetFieldText(package.record.ScreensaverFile, "Aurora Borealis.scr", true);
    const std::string as_built = UnsignedUninstaller(package, "Aurora Borealis.scr");
    const std::string after_rule = UnsignedUninstaller(package, "Aurora_B.scr");
    // The store holds both entries, and each run must take the one whose size and CRC match the
    // bytes it wrote.
    const std::string store = EncodeSignatureStore(
        {SignatureFor(as_built, 0xB0B0, built_table), SignatureFor(after_rule, 0xF0F0, rule_table)});
    const struct {
      OsVersion version;
      const std::string& unsigned_file;
      uint32_t checksum;
      const std::string& table;
    } cases[] = {{windows98, as_built, 0xB0B0, built_table},
                 {windows7, after_rule, 0xF0F0, rule_table}};
    for (const auto& c : cases) {
      SCOPED_TRACE(::testing::Message() << magic << " " << c.version.major);
      FakeMachine machine;
      machine.system.version = c.version;
      WizardRun run(machine, WithSignatureStore(package, store));
      InstallInto(run, "C:\\S");
      // Addresses are compared, not contents, to tell which unsigned file the case refers to.
      const std::string name = &c.unsigned_file == &as_built ? "Aurora Borealis" : "Aurora_B";
      const std::string written = machine.files.Contents("C:\\S\\uninstall " + name + ".exe");
      std::string problem;
      // TakeSignature compares the written file with the expected unsigned bytes; when it returns
      // nothing, `problem` carries the reason shown by the assertion.
      std::optional<StoredSignature> taken = TakeSignature(c.unsigned_file, written, &problem);
      ASSERT_TRUE(taken) << problem;
      EXPECT_EQ(taken->checksum, c.checksum);
      EXPECT_EQ(taken->table, c.table);
    }
  }
}

TEST(Installation, AnUninstallerWithoutAStoredSignatureIsWrittenUnsigned) {
  PackageBuilder package = testing::RegisteringPackage();
  package.stub = testing::PeImage(0x10b, 3001);
  const std::string uninstaller = UnsignedUninstaller(package, "Aurora.scr");
  std::string other = uninstaller;
  // One bit flipped at 0x400 keeps the size but changes the CRC, so the store's only entry names
  // bytes the run never writes.
  other[0x400] ^= 1;
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"no store", package.CheckedBytes()},
      {"signed by hand after the build", package.CheckedBytes() + std::string(8, '\0') + "CERT"},
      {"a store for other bytes",
       WithSignatureStore(package, EncodeSignatureStore({SignatureFor(other, 1, "TABLE..!")}))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeMachine machine;
    WizardRun run(machine, c.bytes);
    InstallInto(run, "C:\\S");
    // == inside EXPECT_TRUE keeps a mismatch from printing both whole files.
    EXPECT_TRUE(machine.files.Contents("C:\\S\\uninstall Aurora.exe") == uninstaller);
  }
}

TEST(Installation, ADamagedSignatureStoreIsADamagedPackage) {
  PackageBuilder package = testing::RegisteringPackage();
  package.stub = testing::PeImage(0x10b, 3001);
  const std::string store = EncodeSignatureStore(
      {SignatureFor(UnsignedUninstaller(package, "Aurora.scr"), 7, std::string(16, 'T'))});
  const std::string good = WithSignatureStore(package, store);
  std::string flipped = good, overlong = store;
  // The flip lands three bytes before the end, inside the table the store ends with, so the CRC
  // check of the store fails.
  flipped[flipped.size() - 3] ^= 0x20;
  // WithSignatureStore recomputes the CRC over the altered store, so only the check on the entry's
  // length can find this damage.
  testing::PutLe32(overlong, 12, 24);  // the entry claims more than the store holds
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"a flipped byte in the table", flipped},
      {"an entry that does not fit, its CRC right", WithSignatureStore(package, overlong)},
      {"the store cut short", good.substr(0, good.size() - 1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeMachine machine;
    WizardRun run(machine, c.bytes, "setup.exe -silent C:\\S");
    EXPECT_EQ(run.setup().exit_code(), kExitPackageUnreadable);
    ExpectNothingInstalled(machine);
  }
  FakeMachine machine;
  // The undamaged store installs silently with exit code kExitOk.
  WizardRun run(machine, good, "setup.exe -silent C:\\S");
  EXPECT_EQ(run.setup().exit_code(), kExitOk);
}

}  // namespace
}  // namespace scrsetup
