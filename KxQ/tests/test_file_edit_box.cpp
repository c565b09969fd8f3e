// File-name fields: when they report, the local chooser's start folder and
// kind, and the robot field's dialog over the fixture's file service, which
// a drop of its own robot's connection ends.

#include "fwtesting/qt/KxQRobotLink.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQDirBox.h"
#include "KxQGui/KxQDirDialog.h"
#include "KxQGui/KxQFileEditBox.h"
#include "KxQGui/KxQLineEdit.h"
#include "KxQGui/KxQPushButton.h"
#include "KxQGui/KxQRobotFileEditBox.h"
#include "KxQRobot/KxQDirData.h"

#include "fwtesting/RobotFileService.h"
#include "fwtesting/TestUtil.h"

#include <QApplication>
#include <QDir>
#include <QFocusEvent>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using kxqtest::waitFor;

namespace
{
void leave(QWidget *widget)
{
  QFocusEvent out(QEvent::FocusOut);
  QCoreApplication::sendEvent(widget, &out);
  kxqtest::flushEvents();
}

class FileEditBoxTest : public ::testing::Test
{
protected:
  void SetUp() override { kxqtest::resetEnv(); }
  void TearDown() override
  {
    kxqtest::clearToolkits();
    kxqtest::resetEnv();
  }
};

TEST_F(FileEditBoxTest, ReportsAtOnceOrOnceOnLeavingTheField)
{
  KxQFileEditBox later("", "", "", 0, "Open", nullptr, "later", 0, false);
  QSignalSpy laterSpy(&later, SIGNAL(filePathNameChanged(QString)));
  QTest::keyClicks(later.lineEdit(), "abc");
  kxqtest::flushEvents();
  EXPECT_EQ(0, laterSpy.count());
  leave(later.lineEdit());
  ASSERT_EQ(1, laterSpy.count());
  EXPECT_EQ("abc", laterSpy[0].at(0).toString());
  leave(later.lineEdit());
  EXPECT_EQ(1, laterSpy.count());
  // Setting the path reports it, the same text too, and clears the typing.
  later.setFilePathName("abc");
  EXPECT_EQ(2, laterSpy.count());
  leave(later.lineEdit());
  EXPECT_EQ(2, laterSpy.count());

  KxQFileEditBox atOnce("", "", "", 0, "Open", nullptr, "atOnce");
  QSignalSpy atOnceSpy(&atOnce, SIGNAL(filePathNameChanged(QString)));
  QTest::keyClicks(atOnce.lineEdit(), "abc");
  EXPECT_EQ(3, atOnceSpy.count());
}

TEST_F(FileEditBoxTest, TheLocalChooserStartsAtThePathsFolder)
{
  bool isExpanded = false;
  const QString folder = KxQ::expandTempPath("%TEMP%/fw_edit_box", &isExpanded);
  ASSERT_TRUE(isExpanded);
  ASSERT_TRUE(QDir().mkpath(folder));
  fwtest::writeAll((folder + "/x.map").toStdString(), "1");

  QWidget parent;
  KxQFileEditBox box("", "%TEMP%/fw_edit_box/x.map", "Maps (*.map)", 0, "Open a map", &parent);
  QSignalSpy changed(&box, SIGNAL(filePathNameChanged(QString)));
  QString seenDir;
  QString seenName;
  kxqtest::whenModal<KxQDirDialog>(
      [&](KxQDirDialog *dialog)
      {
        EXPECT_EQ("OpenDirDialog", dialog->objectName());
        EXPECT_EQ("Open a map", dialog->windowTitle());
        EXPECT_EQ(&parent, dialog->parentWidget());
        seenDir = dialog->dirData()->path();
        seenName = dialog->dirBox()->editedFileName();
        dialog->okButton()->click();
      });
  box.handleChooseButtonClicked();
  EXPECT_EQ(QDir::cleanPath(folder), seenDir);
  EXPECT_EQ("x.map", seenName);
  ASSERT_EQ(1, changed.count());
  EXPECT_EQ(QDir::cleanPath(folder) + "/x.map", box.filePathName());

  // A typed path wins over the default; dialog type 2 sets neither kind.
  KxQFileEditBox other(QDir::homePath() + "/y.map", "%TEMP%/x.map", "", 2, "Other", &parent);
  kxqtest::whenModal<KxQDirDialog>(
      [&](KxQDirDialog *dialog)
      {
        EXPECT_EQ("SaveDirDialog", dialog->objectName());
        EXPECT_EQ("Save", dialog->okButton()->text());
        EXPECT_EQ(KxQDirDialog::MODE_EXISTING_NAME, dialog->mode());
        seenDir = dialog->dirData()->path();
        dialog->cancelButton()->click();
      });
  other.handleChooseButtonClicked();
  EXPECT_EQ(QDir::homePath(), seenDir);
  EXPECT_EQ(QDir::homePath() + "/y.map", other.filePathName());
  QDir(folder).removeRecursively();
}

TEST_F(FileEditBoxTest, TheRobotDialogPicksAFileAndEndsWhenItsRobotDrops)
{
  fwtest::TempDir tree("fw_robot_edit");
  tree.write("a.map", "1");
  kxqtest::ToolkitLink link({"update"}, 1, "R1");
  fwtest::RobotFileService files(link.server, tree.dir());
  ASSERT_NE(nullptr, link.connect());
  ASSERT_TRUE(waitFor([&] { return link.toolkit->getFileTransferMgr() != nullptr; }));

  KxQRobotFileEditBox box(1, "", "", "Maps (*.map)", "*.map", 0, "Open");
  EXPECT_TRUE(box.chooseButton()->isEnabled());
  KxQRobotFileEditBox noRobot(2, "", "", "", "", 0, "Open");
  EXPECT_FALSE(noRobot.chooseButton()->isEnabled());

  kxqtest::whenModal<KxQDirDialog>(
      [&](KxQDirDialog *dialog)
      {
        EXPECT_TRUE(dialog->windowTitle().endsWith("- Open File on Robot (" +
                                                   link.toolkit->robotDisplayName() + ")"))
            << dialog->windowTitle().toStdString();
        QTableWidget *table = dialog->dirBox()->fileTable();
        EXPECT_TRUE(waitFor([&] { return kxqtest::tableRowOf(table, "a.map") >= 0; }));
        table->selectRow(kxqtest::tableRowOf(table, "a.map"));
        dialog->okButton()->click();
      });
  box.handleChooseButtonClicked();
  EXPECT_EQ("a.map", box.filePathName());

  // The kept dialog again; a path with a leading separator loses it.
  kxqtest::whenModal<KxQDirDialog>(
      [&](KxQDirDialog *dialog)
      {
        EXPECT_EQ(box.fileDialog(), dialog);
        dialog->setMode(KxQDirDialog::MODE_ANY_NAME);
        dialog->setFileName("\\b.map");
        dialog->okButton()->click();
      });
  box.handleChooseButtonClicked();
  EXPECT_EQ("b.map", box.filePathName());

  // Another robot's drop leaves the dialog open; its own ends it cancelled.
  QSignalSpy changed(&box, SIGNAL(filePathNameChanged(QString)));
  bool wasOpenAfterOther = false;
  kxqtest::whenModal<KxQDirDialog>(
      [&](KxQDirDialog *dialog)
      {
        emit link.toolkit->connectionChanged(2, false);
        wasOpenAfterOther = dialog->isVisible();
        link.server.dropConnection(link.connection());
        // A guard against a dialog the drop does not end.
        QTimer::singleShot(30000, dialog, [dialog] { dialog->done(QDialog::Accepted); });
      });
  box.handleChooseButtonClicked();
  EXPECT_TRUE(wasOpenAfterOther);
  EXPECT_EQ(QDialog::Rejected, box.fileDialog()->result());
  EXPECT_EQ(0, changed.count());
  EXPECT_EQ("b.map", box.filePathName());
}
} // namespace
