// The folder list and drive selector model on real temporary folders, with drives that the test
// lays out inside them: the rows shown, entering by path and by row, the folder remembered on
// each drive, the settings' folder, and the status bar following every change and nothing else.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../analysis/ResultFileFixtures.h"
#include "FolderModelUnit.h"
#include "Paths.h"

namespace {

class TRecordingWindow final : public TRunWindow, public TFolderView {
public:
  std::vector<std::string> Texts;
  int Redraws = 0;

  void EnableControl(TDialogControl, bool) override {}
  void SetStatusText(const std::string& text) override { Texts.push_back(text); }
  void RepaintAndHandleMessages() override {}
  void ShowFolders() override { ++Redraws; }
};

class FolderModel : public ::testing::Test {
protected:
  FolderModel() {
    for (const char* name : {"b", "a", "C", "mnt", "mnt/home", "mnt/other", "\xE7\xB5\x90\xE6\x9E\x9C"})
      std::filesystem::create_directories(Dir.Path() / fx::PathOf(name));
    fx::WriteBytes(Dir / "file.txt", "");
  }

  static std::string Root() {
    const std::string temp = fx::NativeOf(std::filesystem::temp_directory_path());
    return FullFolderPath(temp).substr(0, RootLength(FullFolderPath(temp)));
  }

  fx::TTempDir Dir;
  std::string Folder = FullFolderPath(Dir.Native());
  std::string Mount = JoinPath(Folder, "mnt");
  // The drive that holds everything else, and one mounted inside the temporary folder.
  std::vector<TDrive> Drives{{Root(), Root()}, {Mount, "mnt"}};
  TDriveSource Source{[this] { return Drives; }, [this](const std::string& root) {
                        return root == Mount ? JoinPath(Mount, "home") : root;
                      }};
  TRecordingWindow Window;
  TRunView Status{Window};
  TFolderModel Model{Window, Status, Source};
};

TEST_F(FolderModel, RowsAreTheChainOfParentsThenTheSortedSubfolders) {
  Model.Start();
  ASSERT_TRUE(Model.Enter(Folder));
  const std::vector<TFolderItem>& items = Model.Items();
  const std::size_t current = Model.CurrentItem();
  ASSERT_LT(current, items.size());

  // Root first, each folder of the chain inside the one before it, down to the folder.
  EXPECT_EQ(items[0].Path, Root());
  EXPECT_EQ(items[0].Name, Root());
  for (std::size_t i = 0; i <= current; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(items[i].Level, static_cast<int>(i));
    EXPECT_TRUE(items[i].Open);
    if (i > 0) {
      EXPECT_EQ(items[i].Path, JoinPath(items[i - 1].Path, items[i].Name));
    }
  }
  EXPECT_EQ(items[current].Path, Folder);
  EXPECT_EQ(items[current].Name, Dir.Path().filename().string());

  // Then the subfolders, letter case ignored in the order; the file is no row.
  const std::vector<std::string> names = {"a", "b", "C", "mnt", "\xE7\xB5\x90\xE6\x9E\x9C"};
  ASSERT_EQ(items.size(), current + 1 + names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    const TFolderItem& item = items[current + 1 + i];
    EXPECT_EQ(item, (TFolderItem{names[i], JoinPath(Folder, names[i]), static_cast<int>(current + 1), false}));
  }
}

TEST_F(FolderModel, EnteringAFolder) {
  struct TCase {
    const char* Name;
    std::string Path;
    bool Entered;
    std::string Shown; // the folder afterwards
  };
  const std::string a = JoinPath(Folder, "a");
  const TCase cases[] = {
      {"a subfolder", a, true, a},
      {"the same folder", Folder, true, Folder},
      {"a trailing separator", JoinPath(a, ""), true, a},
      {"a way through the parent", JoinPath(JoinPath(a, ".."), "b"), true, JoinPath(Folder, "b")},
      {"a folder that has gone", JoinPath(Folder, "gone"), false, Folder},
      {"a file", Dir / "file.txt", false, Folder},
      {"nothing", "", false, Folder},
      {"a name that is not ASCII", JoinPath(Folder, "\xE7\xB5\x90\xE6\x9E\x9C"), true,
       JoinPath(Folder, "\xE7\xB5\x90\xE6\x9E\x9C")},
  };
  Model.Start();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ASSERT_TRUE(Model.Enter(Folder));
    Window.Texts.clear();
    Window.Redraws = 0;
    EXPECT_EQ(Model.Enter(c.Path), c.Entered);
    EXPECT_EQ(Model.Folder(), c.Shown);
    // The view and the status bar hear of a change, once, and of nothing else.
    const bool changed = c.Shown != Folder;
    EXPECT_EQ(Window.Redraws, changed ? 1 : 0);
    EXPECT_EQ(Window.Texts, changed ? std::vector<std::string>{c.Shown} : std::vector<std::string>{});
  }
}

TEST_F(FolderModel, EnteringARow) {
  Model.Start();
  ASSERT_TRUE(Model.Enter(Folder));
  const std::size_t current = Model.CurrentItem();

  Model.EnterItem(current + 1); // "a"
  EXPECT_EQ(Model.Folder(), JoinPath(Folder, "a"));
  EXPECT_EQ(Model.Items().size(), current + 2);

  Model.EnterItem(current - 1); // the temporary folder's parent
  EXPECT_EQ(Model.Folder(), FullFolderPath(Dir.Path().parent_path().string()));

  const std::string before = Model.Folder();
  Model.EnterItem(Model.Items().size());
  EXPECT_EQ(Model.Folder(), before);
}

TEST_F(FolderModel, StartsOnTheCurrentFolder) {
  Model.Start();
  EXPECT_EQ(Model.Folder(), FullFolderPath(CurrentFolder()));
  EXPECT_EQ(Window.Texts, std::vector<std::string>{Model.Folder()});
}

TEST_F(FolderModel, TheSelectorFollowsTheFolderAndEachDriveKeepsItsLast) {
  Model.Start();
  ASSERT_TRUE(Model.Enter(JoinPath(Folder, "a")));
  EXPECT_EQ(Model.DriveIndex(), 0);

  // A drive not shown on before: its own current folder.
  Model.ChooseDrive(1);
  EXPECT_EQ(Model.Folder(), JoinPath(Mount, "home"));
  EXPECT_EQ(Model.DriveIndex(), 1);
  ASSERT_TRUE(Model.Enter(JoinPath(Mount, "other")));

  // Back and forth: the folder last shown on each.
  Model.ChooseDrive(0);
  EXPECT_EQ(Model.Folder(), JoinPath(Folder, "a"));
  Model.ChooseDrive(1);
  EXPECT_EQ(Model.Folder(), JoinPath(Mount, "other"));

  // A folder that has gone since: the drive's root.
  std::filesystem::remove(Dir.Path() / "mnt" / "other");
  Model.ChooseDrive(0);
  Model.ChooseDrive(1);
  EXPECT_EQ(Model.Folder(), Mount);
}

TEST_F(FolderModel, ADriveThatCannotBeEnteredLeavesTheFolder) {
  Drives.push_back({JoinPath(Folder, "gone"), "gone"});
  Model.Start();
  ASSERT_TRUE(Model.Enter(Folder));
  Window.Redraws = 0;
  Window.Texts.clear();
  Model.ChooseDrive(2);
  EXPECT_EQ(Model.Folder(), Folder);
  EXPECT_EQ(Model.DriveIndex(), 0);
  // Drawn again, so that the selector goes back; the status bar stays.
  EXPECT_EQ(Window.Redraws, 1);
  EXPECT_TRUE(Window.Texts.empty());
}

TEST_F(FolderModel, ADriveThatCameLaterIsFound) {
  const std::vector<TDrive> later = Drives;
  Drives = {later[1]};
  Model.Start();
  ASSERT_TRUE(Model.Enter(Folder));
  EXPECT_EQ(Model.DriveIndex(), -1);
  // A folder on no drive listed has the drives read again.
  Drives = later;
  ASSERT_TRUE(Model.Enter(JoinPath(Folder, "a")));
  EXPECT_EQ(Model.Drives(), later);
  EXPECT_EQ(Model.DriveIndex(), 0);
}

// The selector rebuilds its list only when the drives changed: sequences of the lists the
// system gives, each read when the list opens, and whether the selector must rebuild after it.
TEST_F(FolderModel, TheDrivesChangedSinceTheSelectorLastAsked) {
  const TDrive root = Drives[0], mount = Drives[1], usb{JoinPath(Folder, "b"), "usb"};
  struct TStep {
    std::vector<TDrive> Listed;
    bool Changed;
  };
  struct TCase {
    const char* Name;
    std::vector<TStep> Steps; // after the start with the root and the mount
  };
  const TCase cases[] = {
      {"the same drives", {{{root, mount}, false}, {{root, mount}, false}}},
      {"a drive comes and goes", {{{root, mount, usb}, true}, {{root, mount, usb}, false}, {{root, mount}, true}}},
      {"a drive renamed", {{{root, {mount.Root, "backup"}}, true}}},
      {"the same drives in another order", {{{mount, root}, true}}},
      {"no drive left", {{{}, true}, {{}, false}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Drives = {root, mount};
    TFolderModel model{Window, Status, Source};
    model.Start();
    EXPECT_TRUE(model.DrivesChanged()) << "the first list is drawn";
    EXPECT_FALSE(model.DrivesChanged());
    for (std::size_t step = 0; step < c.Steps.size(); ++step) {
      SCOPED_TRACE(step);
      Drives = c.Steps[step].Listed;
      model.ReadDrives();
      EXPECT_EQ(model.DrivesChanged(), c.Steps[step].Changed);
      EXPECT_FALSE(model.DrivesChanged()) << "answered once";
    }
  }
}

TEST_F(FolderModel, DrivesThatChangeAndComeBackBetweenTwoAsksAreNoChange) {
  Model.Start();
  EXPECT_TRUE(Model.DrivesChanged());
  const std::vector<TDrive> first = Drives;
  Drives = {first[0]};
  Model.ReadDrives();
  Drives = first;
  Model.ReadDrives();
  EXPECT_FALSE(Model.DrivesChanged());
  // A drive found by entering a folder on it counts as a change.
  Drives = {first[1]};
  Model.ReadDrives();
  EXPECT_TRUE(Model.DrivesChanged());
  Drives = first;
  ASSERT_TRUE(Model.Enter(JoinPath(Folder, "a")));
  EXPECT_TRUE(Model.DrivesChanged());
}

TEST_F(FolderModel, TheSettingsFolder) {
  struct TCase {
    const char* Name;
    std::string Stored;
    std::string Shown;
  };
  const std::string a = JoinPath(Folder, "a");
  const TCase cases[] = {
      {"empty", "", Folder},
      {"a folder", a, a},
      {"gone, on the same drive", JoinPath(Folder, "gone"), Folder},
      {"gone, on another drive", JoinPath(Mount, "gone"), JoinPath(Mount, "home")},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TFolderModel model{Window, Status, Source};
    model.Start();
    ASSERT_TRUE(model.Enter(Folder));
    model.Restore(c.Stored);
    EXPECT_EQ(model.Folder(), c.Shown);
  }
}

} // namespace
