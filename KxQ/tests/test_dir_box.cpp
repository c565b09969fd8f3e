// The file browser and the file dialog: look-in lists of local, drive and
// robot paths, the table's texts, filters and keys, the dialog's check in
// each mode, and a robot's tree browsed over the fixture's file service.

#include "fwtesting/qt/KxQRobotLink.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQCore/KxQFileData.h"
#include "KxQGui/KxQComboBox.h"
#include "KxQGui/KxQDirBox.h"
#include "KxQGui/KxQDirDialog.h"
#include "KxQGui/KxQLabel.h"
#include "KxQGui/KxQLineEdit.h"
#include "KxQGui/KxQLocalDirData.h"
#include "KxQGui/KxQPushButton.h"
#include "KxQRobot/KxQDirData.h"

#include "fwtesting/RobotFileService.h"
#include "fwtesting/TestUtil.h"

#include <QApplication>
#include <QListWidget>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

using kxqtest::waitFor;

namespace
{
/// An entry whose kind and size the test sets.
class FakeFileData : public KxQFileData
{
public:
  FakeFileData(const QString &path, bool isDir, qint64 size, QObject *parent = nullptr)
      : KxQFileData(parent), myPath(path), myIsDir(isDir), mySize(size)
  {
  }
  QString filePathName() override { return myPath; }
  QString dirName() override { return myPath.left(myPath.lastIndexOf('\\') + 1); }
  QString fileName() override { return myPath.mid(myPath.lastIndexOf('\\') + 1); }
  bool isFile() override { return !myIsDir; }
  bool isDir() override { return myIsDir; }
  QDateTime lastModified() override { return QDateTime::fromSecsSinceEpoch(1500000000); }
  QDateTime lastRead() override { return lastModified(); }
  qint64 size() override { return mySize; }
  KxQFileData *clone() override { return new FakeFileData(myPath, myIsDir, mySize); }
  void setFile(const QString &path) override { myPath = path; }
  void refresh() override {}

private:
  QString myPath;
  bool myIsDir;
  qint64 mySize;
};

/// A directory of drive paths ("C:\a") on a robot's separator; every
/// change succeeds at once except into the missing names.
class FakeDirData : public KxQDirData
{
public:
  explicit FakeDirData(const QString &path, const QStringList &drives = {"C:\\", "D:\\"})
      : myPath(path), myRobotId(7)
  {
    for (const QString &drive : drives)
      myDrives.append(new FakeFileData(drive, true, 0, this));
    setInitialized(true);
  }
  int robotId() const override { return myRobotId; }
  QString path() override { return myPath; }
  QList<KxQFileData *> fileList() override { return myEntries; }
  bool exists(const QString &name, Qt::CaseSensitivity cs) override
  {
    for (KxQFileData *entry : myEntries)
      if (entry->fileName().compare(name, cs) == 0)
        return true;
    return false;
  }
  bool isRoot(const QString & = QString()) override
  {
    return myPath.size() <= 3 && myPath.contains(':');
  }
  QList<KxQFileData *> drives() override { return myDrives; }
  void add(const QString &name, bool isDir, qint64 size)
  {
    myEntries.append(new FakeFileData(myPath + "\\" + name, isDir, size, this));
  }
  void setPath(const QString &path) override
  {
    const bool ok = !missing.contains(path);
    if (ok)
      myPath = path;
    emit cdComplete(ok);
  }
  void cd(const QString &name) override
  {
    const bool ok = !missing.contains(name);
    if (ok)
      myPath += (myPath.endsWith('\\') ? "" : "\\") + name;
    emit cdComplete(ok);
  }
  void cdUp() override { emit cdComplete(false); }
  void refresh() override { emit refreshComplete(); }

  QStringList missing;

private:
  QString myPath;
  int myRobotId;
  QList<KxQFileData *> myEntries;
  QList<KxQFileData *> myDrives;
};

const int ALL_PARTS = 1 | 2 | 4 | 8 | 16 | 32;

QStringList itemTexts(QListWidget *list)
{
  QStringList texts;
  for (int i = 0; i < list->count(); ++i)
    texts << list->item(i)->text();
  return texts;
}

/// Column texts of the table, row by row.
QStringList column(QTableWidget *table, int col)
{
  QStringList texts;
  for (int row = 0; row < table->rowCount(); ++row)
    texts << (table->item(row, col) != nullptr ? table->item(row, col)->text() : QString());
  return texts;
}

class DirBoxTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    kxqtest::resetEnv();
    // Row selection follows the held modifiers: none is left held by a key
    // another test pressed and never let go.
    QWidget scratch;
    QTest::keyRelease(&scratch, Qt::Key_Shift);
    ASSERT_EQ(Qt::NoModifier, QGuiApplication::keyboardModifiers());
  }
  void TearDown() override { kxqtest::resetEnv(); }
};

TEST_F(DirBoxTest, RootNamesAndLookInListsOfDrivePaths)
{
  FakeDirData data("C:\\a\\b");
  KxQDirBox box(&data, false, ALL_PARTS);
  EXPECT_EQ("C:\\", box.rootName("c:\\data\\maps"));
  EXPECT_EQ("\\", box.rootName("maps\\sub"));
  EXPECT_EQ(QStringList({"C:\\", "C:\\a", "C:\\a\\b"}), box.pathList());
  // The other drive comes after the current one's folders.
  EXPECT_EQ(QStringList({"C:", "    a", "        b", "D:"}), itemTexts(box.dirListBox()));
  EXPECT_EQ(2, box.lookInComboBox()->currentIndex());

  data.cd("c");
  EXPECT_EQ(QStringList({"C:\\", "C:\\a", "C:\\a\\b", "C:\\a\\b\\c"}), box.pathList());
  data.setPath("C:\\a");
  EXPECT_EQ(QStringList({"C:\\", "C:\\a"}), box.pathList());

  // Picking a look-in entry goes there.
  box.lookInComboBox()->activated(0);
  EXPECT_EQ("C:\\", data.path());
  EXPECT_EQ(QStringList({"C:\\"}), box.pathList());
  EXPECT_FALSE(box.upButton()->isEnabled());
}

TEST_F(DirBoxTest, RobotAndLocalPathsSplitAtTheirOwnSeparator)
{
  FakeDirData robot("maps\\sub", {"/"});
  KxQDirBox robotBox(&robot, false, 1 | 2 | 4);
  EXPECT_EQ(QStringList({"\\", "maps", "maps\\sub"}), robotBox.pathList());
  EXPECT_EQ(QStringList({"\\", "maps", "    sub"}), itemTexts(robotBox.dirListBox()));
  // Without file-name and file-type rows the box has neither, nor a filter.
  EXPECT_EQ(nullptr, robotBox.fileNameEdit());
  EXPECT_EQ(nullptr, robotBox.fileTypeComboBox());
  EXPECT_TRUE(robotBox.editedFileName().isEmpty());
  robotBox.show();
  kxqtest::flushEvents();
  EXPECT_EQ(nullptr, robotBox.fileTypeComboBox());

  fwtest::TempDir tree("fw_dirbox");
  tree.write("a/b/keep", "");
  KxQLocalDirData local;
  local.setPath(QString::fromStdString(tree.file("a/b")));
  KxQDirBox localBox(&local, false, ALL_PARTS);
  const QStringList list = localBox.pathList();
  ASSERT_GE(list.size(), 3);
  EXPECT_EQ("/", list.first());
  EXPECT_EQ(QString::fromStdString(tree.file("a/b")), list.last());
  EXPECT_EQ(QString::fromStdString(tree.file("a")), list.at(list.size() - 2));
  const QStringList texts = itemTexts(localBox.dirListBox());
  EXPECT_EQ("/", texts.first());
  EXPECT_EQ(QString(4 * (list.size() - 1), ' ') + "b", texts.last());
}

TEST_F(DirBoxTest, TableShowsSizesFoldersFirstAndFiltersKeepFolders)
{
  FakeDirData data("C:\\m");
  data.add("empty.map", false, 0);
  data.add("one.map", false, 1);
  data.add("kib.map", false, 1024);
  data.add("huge.map", false, 5LL << 30);
  data.add("notes.txt", false, 10);
  data.add("zfolder", true, 4096);
  KxQDirBox box(&data, true, ALL_PARTS);
  QTableWidget *table = box.fileTable();
  data.refresh();
  EXPECT_EQ(QStringList({"zfolder", "empty.map", "huge.map", "kib.map", "notes.txt", "one.map"}),
            column(table, 0));
  EXPECT_EQ(QStringList({" ", "0 KB", "5242881 KB", "2 KB", "1 KB", "1 KB"}), column(table, 1));

  // By size the folder sorts with the empty file.
  table->sortItems(1, Qt::AscendingOrder);
  QStringList smallest = column(table, 1).mid(0, 2);
  smallest.sort();
  EXPECT_EQ(QStringList({" ", "0 KB"}), smallest);
  EXPECT_EQ("5242881 KB", column(table, 1).last());

  box.setFilters("Map files (*.map);;All files (*.*)", "*.map;;*");
  box.fileTypeComboBox()->activated(1);
  EXPECT_EQ(6, table->rowCount());
  box.fileTypeComboBox()->activated(0);
  EXPECT_EQ(5, table->rowCount());
  EXPECT_EQ(-1, kxqtest::tableRowOf(table, "notes.txt"));
  EXPECT_NE(-1, kxqtest::tableRowOf(table, "zfolder"));
  // No filter text filters nothing.
  box.setFilters(QString(), QString());
  data.refresh();
  EXPECT_EQ(6, table->rowCount());
}

TEST_F(DirBoxTest, DeleteAsksOnlyForFilesAndTheEditedNameIsSelected)
{
  FakeDirData data("C:\\m");
  data.add("README.txt", false, 3);
  data.add("sub", true, 0);
  KxQDirBox box(&data, true, ALL_PARTS);
  QTableWidget *table = box.fileTable();
  QSignalSpy deletes(&box, SIGNAL(deleteButtonClicked()));
  data.refresh();

  table->selectRow(kxqtest::tableRowOf(table, "sub"));
  EXPECT_TRUE(box.isDirSelected());
  EXPECT_FALSE(box.isFileSelected());
  QTest::keyClick(table, Qt::Key_Delete);
  EXPECT_EQ(0, deletes.count());
  EXPECT_FALSE(box.deleteButton()->isEnabled());

  table->clearSelection();
  table->selectRow(kxqtest::tableRowOf(table, "README.txt"));
  EXPECT_EQ("README.txt", box.editedFileName());
  QTest::keyClick(table, Qt::Key_Delete);
  EXPECT_EQ(1, deletes.count());

  // A name typed in another case picks its row at the next listing; a name
  // the folder does not hold is emptied.
  table->clearSelection();
  box.setFileNameEdit("readme.TXT");
  data.refresh();
  ASSERT_EQ(1, table->selectionModel()->selectedRows().size());
  EXPECT_EQ(kxqtest::tableRowOf(table, "README.txt"),
            table->selectionModel()->selectedRows().first().row());
  box.setFileNameEdit("absent.txt");
  data.refresh();
  EXPECT_TRUE(box.editedFileName().isEmpty());
}

TEST_F(DirBoxTest, AFolderThatCannotBeEnteredIsReportedAndLeft)
{
  // The robot names its folders; a name that looks like markup shows as it is.
  const QString locked = "<a href=\"https://example.com\">locked</a>&amp;";
  FakeDirData data("C:\\m");
  data.add(locked, true, 0);
  data.missing << locked;
  KxQDirBox box(&data, false, ALL_PARTS);
  data.refresh();
  QString shown;
  Qt::TextFormat format = Qt::AutoText;
  kxqtest::whenModal<QDialog>(
      [&](QDialog *message)
      {
        QLabel *label = message->findChild<QLabel *>("qt_msgbox_label");
        shown = label->text();
        format = label->textFormat();
        message->reject();
      });
  box.activateTableRow(kxqtest::tableRowOf(box.fileTable(), locked));
  EXPECT_TRUE(shown.contains("Error changing to folder " + locked + ".")) << shown.toStdString();
  EXPECT_EQ(Qt::PlainText, format);
  EXPECT_EQ("C:\\m", data.path());
  EXPECT_EQ(1, box.fileTable()->rowCount());
  EXPECT_EQ(nullptr, QApplication::overrideCursor());
}

class DirDialogTest : public DirBoxTest
{
protected:
  void SetUp() override
  {
    DirBoxTest::SetUp();
    tree.write("maps/one.map", "1");
    tree.write("maps/sub/two.map", "2");
  }
  QString path(const std::string &rel) { return QString::fromStdString(tree.file(rel)); }

  fwtest::TempDir tree{"fw_dirdialog"};
};

TEST_F(DirDialogTest, OkTakesANameOrTheSelectionByMode)
{
  KxQDirDialog dialog("Open", 0, "&Open", QString());
  EXPECT_EQ(nullptr, dialog.specialButton());
  EXPECT_EQ("KxQDirDialog", dialog.objectName());
  dialog.setHeaderText("Pick one");
  EXPECT_FALSE(dialog.headerLabel()->isHidden());
  dialog.setHeaderText(QString());
  EXPECT_TRUE(dialog.headerLabel()->isHidden());

  dialog.dirData()->setPath(path("maps"));
  dialog.show();
  QTableWidget *table = dialog.dirBox()->fileTable();

  // Mode 1: a name the folder does not hold, nothing selected: stays open.
  dialog.setFileName("new.map");
  dialog.okButton()->click();
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_TRUE(dialog.selectedFilePathName().isEmpty());
  // Mode 2 never accepts.
  dialog.setMode(2);
  dialog.okButton()->click();
  EXPECT_TRUE(dialog.isVisible());
  // Mode 0 takes it, in the shown folder.
  dialog.setMode(0);
  dialog.okButton()->click();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(QDialog::Accepted, dialog.result());
  EXPECT_EQ(path("maps/new.map"), dialog.selectedFilePathName());

  // Mode 1 with an empty name and a folder selected takes the folder; a
  // name in another case is the folder's entry.
  dialog.setMode(1);
  dialog.show();
  dialog.setFileName(QString());
  table->selectRow(kxqtest::tableRowOf(table, "sub"));
  dialog.okButton()->click();
  EXPECT_EQ(path("maps/sub"), dialog.selectedFilePathName());
  dialog.show();
  dialog.setFileName("ONE.map");
  dialog.okButton()->click();
  EXPECT_EQ(path("maps/ONE.map"), dialog.selectedFilePathName());
}

TEST_F(DirDialogTest, TheSpecialButtonEndsWithItsOwnCode)
{
  KxQDirDialog dialog("Open", 0, "&Open", "Use &Default");
  ASSERT_NE(nullptr, dialog.specialButton());
  kxqtest::whenModal<QDialog>([&](QDialog *) { dialog.specialButton()->click(); });
  EXPECT_EQ(101, dialog.exec());
  EXPECT_TRUE(dialog.selectedFilePathName().isEmpty());
}

TEST_F(DirDialogTest, ARobotTreeIsBrowsedAndAFileChosen)
{
  kxqtest::ToolkitLink link({"update"}, 1);
  fwtest::RobotFileService files(link.server, tree.dir());
  ASSERT_NE(nullptr, link.connect());
  KxQDirDialog dialog("Robot", 1, "&Open", QString());
  KxQDirBox *box = dialog.dirBox();
  QTableWidget *table = box->fileTable();
  dialog.show();
  ASSERT_TRUE(waitFor([&] { return kxqtest::tableRowOf(table, "maps") >= 0; }));

  box->activateTableRow(kxqtest::tableRowOf(table, "maps"));
  ASSERT_TRUE(waitFor([&] { return kxqtest::tableRowOf(table, "sub") >= 0; }));
  box->activateTableRow(kxqtest::tableRowOf(table, "sub"));
  ASSERT_TRUE(waitFor([&] { return kxqtest::tableRowOf(table, "two.map") >= 0; }));
  EXPECT_EQ("maps\\sub", dialog.dirData()->path());
  EXPECT_EQ(QStringList({"\\", "maps", "maps\\sub"}), box->pathList());
  EXPECT_EQ(QStringList({"\\", "maps", "    sub"}), itemTexts(box->dirListBox()));
  EXPECT_EQ(nullptr, QApplication::overrideCursor());

  table->selectRow(kxqtest::tableRowOf(table, "two.map"));
  box->activateTableRow(kxqtest::tableRowOf(table, "two.map"));
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ("maps\\sub\\two.map", dialog.selectedFilePathName());

  // The look-in root is the robot's top directory.
  dialog.show();
  box->lookInComboBox()->activated(0);
  ASSERT_TRUE(waitFor([&] { return kxqtest::tableRowOf(table, "maps") >= 0; }));
  EXPECT_EQ(QStringList({"\\"}), box->pathList());
}
} // namespace
