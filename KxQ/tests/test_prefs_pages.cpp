// Preference classes, the preference pages and their dialogs, and the login
// box. Settings go to the test main's temporary XDG_CONFIG_HOME.

#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQClient/KxQClientRobotUserPrefs.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQLocationUserPrefs.h"
#include "KxQCore/KxQUserNameUserPrefs.h"
#include "KxQGui/KxQCheckBox.h"
#include "KxQGui/KxQClientRobotAdvancedPrefsBox.h"
#include "KxQGui/KxQClientRobotPrefsBox.h"
#include "KxQGui/KxQComboBox.h"
#include "KxQGui/KxQImageUserPrefs.h"
#include "KxQGui/KxQLabel.h"
#include "KxQGui/KxQLineEdit.h"
#include "KxQGui/KxQLocationPrefsBox.h"
#include "KxQGui/KxQLoginInfoBox.h"
#include "KxQGui/KxQMainWindowUserPrefs.h"
#include "KxQGui/KxQOptionalMessageBox.h"
#include "KxQGui/KxQPushButton.h"
#include "KxQGui/KxQUserPrefsDialog.h"
#include "KxQGui/KxQUserPrefsSingleDialog.h"
#include "KxQRobot/KxQRobotServerUserPrefs.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

#include <sys/stat.h>

using kxqtest::BoxAnswerer;
using kxqtest::flushEvents;
using kxqtest::MessageCapture;

namespace
{
class PrefsTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    kxqtest::resetEnv(QString("PrefsTest%1").arg(ourRun++));
    myCoordDisplay = KxQ::coordDisplay();
  }
  void TearDown() override
  {
    KxQ::setCoordDisplay(myCoordDisplay);
    flushEvents();
    kxqtest::clearToolkits();
    kxqtest::resetEnv();
  }

  static int ourRun;
  int myCoordDisplay = 0;
};

int PrefsTest::ourRun = 0;

/// A page whose input is valid or not as the test says; counts saves.
class TestPage : public KxQUserPrefsBox
{
public:
  TestPage(KxQLocationUserPrefs *prefs, KxQLocationUserPrefs *target)
      : KxQUserPrefsBox(prefs), myTarget(target)
  {
  }
  QString title() override { return "&Test"; }
  KxQUserPrefs *targetPrefs() override { return myTarget; }
  bool verifyInput(bool isShowError) override
  {
    if (!myIsValid && isShowError)
      ++myErrorsShown;
    return myIsValid;
  }
  void savePrefs() override
  {
    ++mySaves;
    KxQUserPrefsBox::savePrefs();
  }

  KxQLocationUserPrefs *myTarget;
  bool myIsValid = true;
  int myErrorsShown = 0;
  int mySaves = 0;
};
} // namespace

TEST_F(PrefsTest, MainWindowReadsOnlyKnownCoordinateUnitsAndNamesItsSettingsFile)
{
  struct Row
  {
    int stored;
    int member;
  };
  for (const Row &row : {Row{3, 3}, Row{4, 0}, Row{5, 0}, Row{-1, 0}})
  {
    SCOPED_TRACE(row.stored);
    KxQ::setCoordDisplay(1);
    kxqtest::settingsStore()->setValue("MainWindow/LookAndFeel/coordDisplay", row.stored);
    KxQMainWindowUserPrefs prefs(true);
    EXPECT_EQ(row.member, prefs.coordDisplay());
    EXPECT_EQ(row.stored == 3 ? 3 : 1, KxQ::coordDisplay());
  }
  KxQMainWindowUserPrefs prefs(true);
  EXPECT_EQ(QDir::homePath() + QDir::separator() + KxQEnv::getIt()->appName() + ".ini",
            prefs.settingsFileName());

  // Equal member but another process-wide mode: the mode follows and it signals.
  KxQ::setCoordDisplay(0);
  QSignalSpy changed(&prefs, SIGNAL(prefsChanged()));
  prefs.setCoordDisplay(3);
  EXPECT_EQ(3, KxQ::coordDisplay());
  EXPECT_EQ(1, changed.count());
  prefs.setMinimizeMemory(false);
  prefs.setSettingsFileName("other.ini");
  prefs.setAnimationTimeout(100);
  EXPECT_EQ(1, changed.count());

  prefs.setShowLargeIcons(true);
  prefs.saveState();
  std::unique_ptr<QSettings> settings = kxqtest::settingsStore();
  EXPECT_TRUE(settings->value("MainWindow/LookAndFeel/isShowLargeIcons").toBool());
  EXPECT_FALSE(settings->value("MainWindow/LookAndFeel/isMinimizeMemory").toBool());
  EXPECT_EQ(QString("other.ini"), settings->value("MainWindow/settingsFileName").toString());

  std::unique_ptr<KxQUserPrefs> copy(prefs.clone());
  auto *mainCopy = static_cast<KxQMainWindowUserPrefs *>(copy.get());
  EXPECT_TRUE(mainCopy->isShowLargeIcons());
  EXPECT_TRUE(mainCopy->settingsFileName().isNull());
  KxQImageUserPrefs image(false);
  EXPECT_FALSE(prefs.setPrefs(&image));
}

TEST_F(PrefsTest, ImagePrefsWriteExactlyFourKeysAndSignalEveryCopy)
{
  KxQImageUserPrefs prefs(true);
  EXPECT_EQ(50, prefs.jpegResolution());
  EXPECT_EQ(90, prefs.jpegQuality());
  EXPECT_EQ(1, prefs.jpegPadding());
  EXPECT_FALSE(prefs.isIncludeScaleInName());
  prefs.setLandscape(true);
  prefs.setJpegQuality(75);
  prefs.saveState();
  std::unique_ptr<QSettings> settings = kxqtest::settingsStore();
  settings->beginGroup("Images");
  EXPECT_EQ(QStringList({"isScaleInName", "jpegPadding", "jpegQuality", "jpegResolution"}),
            settings->allKeys());
  EXPECT_EQ(75, settings->value("jpegQuality").toInt());

  KxQImageUserPrefs same(false);
  same.setPrefs(&prefs);
  QSignalSpy changed(&same, SIGNAL(prefsChanged()));
  EXPECT_TRUE(same.setPrefs(&prefs));
  EXPECT_EQ(1, changed.count());
  same.setJpegQuality(75);
  EXPECT_EQ(1, changed.count());
  EXPECT_TRUE(same.isLandscape());
}

TEST_F(PrefsTest, StatesSavedInOneLoopTurnAreWrittenOnceWhenItEnds)
{
  const QString path = kxqtest::settingsStore()->fileName();
  {
    KxQImageUserPrefs first(true);
    first.saveState();
  }
  flushEvents();
  // The file is replaced on every write: a write gives it a new inode.
  auto inode = [&]
  {
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : ino_t(0);
  };
  const ino_t written = inode();
  ASSERT_NE(ino_t(0), written);

  KxQImageUserPrefs image(true);
  image.setJpegQuality(61);
  KxQMainWindowUserPrefs window(true);
  window.setShowLargeIcons(true);
  image.saveState();
  window.saveState();
  EXPECT_EQ(written, inode()) << "written before the turn ended";
  flushEvents();
  EXPECT_NE(written, inode());
  std::unique_ptr<QSettings> settings = kxqtest::settingsStore();
  EXPECT_EQ(61, settings->value("Images/jpegQuality").toInt());
  EXPECT_TRUE(settings->value("MainWindow/LookAndFeel/isShowLargeIcons").toBool());
}

TEST_F(PrefsTest, TabbedDialogSavesOnlyWhenEveryPageIsValid)
{
  KxQLocationUserPrefs target(false);
  target.setComputerName("Desk");
  KxQUserPrefsDialog dialog("Preferences", nullptr, nullptr, false, Qt::WindowFlags(), 0);
  KxQLocationUserPrefs *working = new KxQLocationUserPrefs(false, &dialog);
  working->setPrefs(&target);
  TestPage *first = new TestPage(working, &target);
  TestPage *second = new TestPage(nullptr, &target);
  EXPECT_EQ(0, dialog.addPrefsBox(first));
  EXPECT_EQ(1, dialog.addPrefsBox(second));
  {
    MessageCapture capture;
    EXPECT_EQ(-1, dialog.addPrefsBox(nullptr));
    EXPECT_TRUE(capture.contains("ASSERT: \"prefsBox != NULL\""));
  }
  dialog.show();
  // Without a current page a tab change checks nothing.
  second->myIsValid = false;
  dialog.tabWidget()->setCurrentIndex(1);
  EXPECT_EQ(1, dialog.tabWidget()->currentIndex());
  EXPECT_EQ(0, second->myErrorsShown);

  // OK with an invalid page: the error shows, nothing saves, the dialog stays.
  working->setComputerName("Laptop");
  dialog.okButton()->click();
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(1, second->myErrorsShown);
  EXPECT_EQ(0, first->mySaves);
  EXPECT_EQ(QString("Desk"), target.getComputerName());

  second->myIsValid = true;
  dialog.okButton()->click();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(1, first->mySaves);
  EXPECT_EQ(QString("Laptop"), target.getComputerName());

  // Cancel puts the target's values back into the working copy.
  dialog.show();
  working->setComputerName("Edited");
  dialog.cancelButton()->click();
  EXPECT_EQ(QString("Laptop"), working->getComputerName());

  dialog.setReadOnly(true);
  EXPECT_FALSE(dialog.okButton()->isEnabled());
  EXPECT_FALSE(dialog.resetButton()->isEnabled());
  EXPECT_FALSE(first->isEnabled());
  EXPECT_TRUE(dialog.cancelButton()->isEnabled());
}

TEST_F(PrefsTest, ClientPagesComeInFlagOrderAndResetShowsDefaultsUntilOk)
{
  KxQLocationUserPrefs *location = KxQEnv::getIt()->locationUserPrefs();
  ASSERT_NE(nullptr, location);
  location->setComputerName("Desk");
  KxQClientRobotUserPrefs::getIt()->setTcpOnly(true);
  KxQOptionalMessageBox::setShowMessage("/someQuestion", false);

  KxQUserPrefsDialog dialog("Preferences", nullptr, nullptr, false, Qt::WindowFlags(), 28, true,
                            true);
  ASSERT_EQ(2, dialog.tabWidget()->count());
  EXPECT_EQ(QString("&Comm"), dialog.tabWidget()->tabText(0));
  EXPECT_EQ(QString("Computer ID"), dialog.tabWidget()->tabText(1));
  auto *comm = qobject_cast<KxQClientRobotPrefsBox *>(dialog.pages().at(0));
  auto *computer = qobject_cast<KxQLocationPrefsBox *>(dialog.pages().at(1));
  ASSERT_NE(nullptr, comm);
  ASSERT_NE(nullptr, computer);
  EXPECT_EQ(comm, dialog.currentPage());
  EXPECT_EQ(QString("Desk"), computer->computerNameField()->text());
  EXPECT_TRUE(comm->tcpOnlyBox()->isChecked());

  {
    BoxAnswerer answer("No");
    QMetaObject::invokeMethod(&dialog, "resetToDefault");
    EXPECT_EQ(1, answer.texts.count());
  }
  EXPECT_EQ(QString("Desk"), computer->computerNameField()->text());
  {
    BoxAnswerer answer("Yes");
    QMetaObject::invokeMethod(&dialog, "resetToDefault");
  }
  // The pages show defaults; the targets keep their values until OK.
  EXPECT_EQ(QString(""), computer->computerNameField()->text());
  EXPECT_FALSE(comm->tcpOnlyBox()->isChecked());
  EXPECT_EQ(QString("Desk"), location->getComputerName());
  EXPECT_TRUE(KxQClientRobotUserPrefs::getIt()->isTcpOnly());
  // Optional messages are reset at once.
  EXPECT_TRUE(KxQOptionalMessageBox::isShowMessage("/someQuestion"));

  dialog.show();
  dialog.okButton()->click();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_TRUE(location->isUserPrompted());
  EXPECT_EQ(QString(""), location->getComputerName());
  EXPECT_FALSE(KxQClientRobotUserPrefs::getIt()->isTcpOnly());
  KxQClientRobotUserPrefs::getIt()->setTcpOnly(false);
}

TEST_F(PrefsTest, CommPageNotesRestartsAndKeepsNoPasswordInTheSettings)
{
  KxQRobotServerUserPrefs *servers = KxQEnv::getIt()->robotServerUserPrefs();
  ASSERT_NE(nullptr, servers);
  servers->setCurrent("robot-a");
  servers->setCurrent("robot-b");
  KxQClientRobotUserPrefs::getIt()->setTcpOnly(false);
  KxQClientRobotPrefsBox page(nullptr, true);
  EXPECT_EQ(QString("robot-b"), page.loginBox()->serverText());
  EXPECT_EQ(nullptr, page.loginBox()->passwordField());

  page.tcpOnlyBox()->setChecked(true);
  EXPECT_TRUE(page.restartNote()->text().startsWith("Connection changes will take effect"));
  page.tcpOnlyBox()->setChecked(false);
  EXPECT_TRUE(page.restartNote()->text().isEmpty());
  page.tcpOnlyBox()->setChecked(true);

  // Clearing waits for the save; Cancel keeps the history.
  {
    BoxAnswerer answer("Yes");
    page.clearHistoryButton()->click();
  }
  EXPECT_FALSE(page.clearHistoryButton()->isEnabled());
  page.resetPrefs();
  EXPECT_TRUE(page.clearHistoryButton()->isEnabled());
  EXPECT_FALSE(page.tcpOnlyBox()->isChecked());
  EXPECT_FALSE(servers->getHistory().isEmpty());

  page.tcpOnlyBox()->setChecked(true);
  page.reuseLoginBox()->setChecked(true);
  page.savePrefs();
  EXPECT_TRUE(page.restartNote()->text().isEmpty());
  EXPECT_TRUE(KxQClientRobotUserPrefs::getIt()->isTcpOnly());
  EXPECT_TRUE(servers->isStorePassword());
  servers->saveState();
  // Only the flag reaches the settings.
  std::unique_ptr<QSettings> settings = kxqtest::settingsStore();
  for (const QString &key : settings->allKeys())
    EXPECT_FALSE(key.contains("assword", Qt::CaseInsensitive)) << key.toStdString();
  KxQClientRobotUserPrefs::getIt()->setTcpOnly(false);
}

TEST_F(PrefsTest, CommPageCountsConnectionsAndShowsTheFleetAdjustment)
{
  KxQClientRobotUserPrefs *prefs = KxQClientRobotUserPrefs::getIt();
  const int moderate = prefs->getModerateFleetSize();
  const int large = prefs->getLargeFleetSize();
  const double moderateMod = prefs->getModerateFleetTimingMod();
  const double largeMod = prefs->getLargeFleetTimingMod();
  auto setFleet = [&](int moderateSize, int largeSize, double moderateFactor, double largeFactor)
  {
    std::unique_ptr<QSettings> settings = kxqtest::settingsStore();
    settings->setValue("Client/FleetMods/moderateFleetSize", moderateSize);
    settings->setValue("Client/FleetMods/largeFleetSize", largeSize);
    settings->setValue("Client/FleetMods/moderateFleetTimingMod", moderateFactor);
    settings->setValue("Client/FleetMods/largeFleetTimingMod", largeFactor);
    settings.reset();
    prefs->readState();
  };
  struct Row
  {
    int moderate;
    int large;
    double moderateFactor;
    double largeFactor;
    const char *text;
  };
  // No robot is connected: n is 0.
  for (const Row &row : {Row{1, 5, 2.0, 2.0, "0 connections. "},
                         Row{0, 5, 1.25, 1.5, "0 connections. Comm intervals adjusted +25%"},
                         Row{0, 0, 1.25, 1.5, "0 connections. Comm intervals adjusted +50%"},
                         Row{0, 0, 1.0, 1.0, "0 connections. "}})
  {
    SCOPED_TRACE(row.text);
    setFleet(row.moderate, row.large, row.moderateFactor, row.largeFactor);
    KxQClientRobotPrefsBox page(nullptr, true);
    page.prepareToShow();
    EXPECT_EQ(QString(row.text), page.connectionCountLabel()->text());
    EXPECT_EQ(QString(row.text).contains("adjusted"), !page.advancedButton()->isHidden());
  }
  setFleet(moderate, large, moderateMod, largeMod);
}

TEST_F(PrefsTest, IntervalEditorTakesZeroAndTheValidRangeOnly)
{
  MyIntValidator validator(100, 9999);
  struct Row
  {
    const char *text;
    bool isAcceptable;
  };
  for (const Row &row : {Row{"0", true}, Row{"100", true}, Row{"9999", true}, Row{"50", false},
                         Row{"10000", false}, Row{"99", false}})
  {
    QString text = row.text;
    int pos = 0;
    EXPECT_EQ(row.isAcceptable, validator.validate(text, pos) == QValidator::Acceptable)
        << row.text;
  }
  for (const Row &row : {Row{"", true}, Row{"0", true}, Row{"250", true}, Row{"50", false},
                         Row{"abc", false}, Row{"10000", false}})
  {
    bool isValid = false;
    KxQClientRobotAdvancedPrefsBox::intervalOfText(row.text, &isValid);
    EXPECT_EQ(row.isAcceptable, isValid) << row.text;
  }
  EXPECT_EQ(-1, KxQClientRobotAdvancedPrefsBox::intervalOfText("", nullptr));

  // Without a current robot the table stays empty.
  MessageCapture capture;
  KxQClientRobotAdvancedPrefsBox page(nullptr);
  EXPECT_EQ(0, page.table()->rowCount());
  EXPECT_TRUE(capture.contains("ASSERT: \"toolkit != NULL\""));
}

TEST_F(PrefsTest, OnePageDialogTakesOnePage)
{
  KxQLocationUserPrefs target(false);
  KxQUserPrefsSingleDialog dialog("Single");
  TestPage *page = new TestPage(nullptr, &target);
  EXPECT_TRUE(dialog.addPrefsBox(page));
  MessageCapture capture;
  EXPECT_FALSE(dialog.addPrefsBox(new TestPage(nullptr, &target)));
  EXPECT_TRUE(
      capture.contains("ASSERT: \"(myLayout != NULL) && (myPrefsBox == NULL) && (box != NULL)\""));
  page->myIsValid = false;
  dialog.show();
  QMetaObject::invokeMethod(&dialog, "accept");
  EXPECT_TRUE(dialog.isVisible());
  page->myIsValid = true;
  QMetaObject::invokeMethod(&dialog, "accept");
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(1, page->mySaves);
}

TEST_F(PrefsTest, PageLineEditNumbers)
{
  KxQLocationUserPrefs target(false);
  TestPage page(nullptr, &target);
  QLineEdit field;
  page.setLineEditDouble(&field, 1.0 / 3);
  EXPECT_EQ(QString("0.333333"), field.text());
  page.setLineEditInt(&field, -12);
  EXPECT_EQ(-12, page.lineEditInt(&field));
  MessageCapture capture;
  field.setText("");
  EXPECT_EQ(0, page.lineEditInt(&field));
  EXPECT_TRUE(capture.messages.isEmpty());
  field.setText("1.5x");
  EXPECT_EQ(0.0, page.lineEditDouble(&field));
  EXPECT_TRUE(capture.contains("ASSERT: \"ok\""));
  EXPECT_EQ(0, page.lineEditInt(nullptr));
  EXPECT_TRUE(capture.contains("ASSERT: \"lineEdit != NULL\""));
}

TEST_F(PrefsTest, LocationPageAppendsAStoredGoalAfterTheEmptyOne)
{
  KxQLocationUserPrefs *location = KxQEnv::getIt()->locationUserPrefs();
  location->setNearestGoalName("goal7");
  KxQLocationPrefsBox page(nullptr);
  EXPECT_TRUE(page.introduction()->text().startsWith("The robot server uses"));
  ASSERT_EQ(2, page.nearestGoalBox()->count());
  EXPECT_EQ(QString(""), page.nearestGoalBox()->itemText(0));
  EXPECT_EQ(QString("goal7"), page.nearestGoalBox()->currentText());

  page.computerNameField()->setText("");
  page.savePrefs();
  EXPECT_EQ(QString(""), location->getComputerName());
  EXPECT_TRUE(location->isUserPrompted());
  EXPECT_EQ(QString("goal7"), location->getNearestGoalName());
}

TEST_F(PrefsTest, LoginBoxSplitsServerListsAndHandsOutHostsAndPorts)
{
  KxQLoginInfoBox many(nullptr, nullptr, nullptr, nullptr, Qt::WindowFlags(), Qt::AlignRight,
                       KxQLoginInfoBox::SERVER_FIELD | KxQLoginInfoBox::CONNECT_BUTTON, false);
  many.setServerText("h1, h2:7000, , ");
  EXPECT_EQ(2, many.serverCount());
  EXPECT_EQ(QString("h1"), many.serverHostName(0));
  EXPECT_EQ(7272, many.serverPort(0));
  EXPECT_EQ(QString("h2"), many.serverHostName(1));
  EXPECT_EQ(7000, many.serverPort(1));
  EXPECT_TRUE(many.serverHostName(2).isNull());
  EXPECT_EQ(7272, many.serverPort(2));

  KxQLoginInfoBox single(nullptr, nullptr, nullptr, nullptr, Qt::WindowFlags(), Qt::AlignRight,
                         KxQLoginInfoBox::SERVER_FIELD | KxQLoginInfoBox::CONNECT_BUTTON, true);
  single.show();
  QTest::keyClicks(single.serverCombo(), "h1, x:7000");
  EXPECT_EQ(QString("h1x:7000"), single.serverText());
  EXPECT_EQ(1, single.serverCount());
  EXPECT_EQ(QString("h1x"), single.serverHostName(0));
  EXPECT_EQ(7000, single.serverPort(0));
  single.setServerText("host:port");
  EXPECT_EQ(7272, single.serverPort(0));

  // One signal per change of connectable.
  QSignalSpy connectable(&single, SIGNAL(connectableChanged(bool)));
  EXPECT_TRUE(single.connectButton()->isEnabled());
  single.serverCombo()->lineEdit()->clear();
  ASSERT_EQ(1, connectable.count());
  EXPECT_FALSE(connectable.at(0).at(0).toBool());
  EXPECT_FALSE(single.connectButton()->isEnabled());
  QTest::keyClicks(single.serverCombo(), "ab");
  ASSERT_EQ(2, connectable.count());
  EXPECT_TRUE(connectable.at(1).at(0).toBool());
}

TEST_F(PrefsTest, LoginBoxFieldsHistoriesAndMaskedPasswords)
{
  KxQRobotServerUserPrefs *servers = KxQEnv::getIt()->robotServerUserPrefs();
  servers->setShowAndLogPassword(true);
  servers->setCurrent("old");
  servers->setCurrent("new");
  KxQUserNameUserPrefs *names = KxQEnv::getIt()->userNameUserPrefs();
  names->setCurrent("first");
  names->setCurrent("second");
  names->setCurrent("");

  MessageCapture capture;
  KxQLoginInfoBox box(names, servers, nullptr, nullptr, Qt::WindowFlags(), Qt::AlignRight, 31,
                      true);
  // Even with the show-and-log setting on, the password stays masked.
  EXPECT_TRUE(servers->isShowAndLogPassword());
  EXPECT_EQ(QLineEdit::Password, box.passwordField()->echoMode());
  EXPECT_EQ(QLineEdit::Password, box.verifyPasswordField()->echoMode());

  QStringList userItems;
  for (int i = 0; i < box.userNameCombo()->count(); ++i)
    userItems << box.userNameCombo()->itemText(i);
  const QStringList history = names->getHistory();
  ASSERT_FALSE(userItems.isEmpty());
  EXPECT_EQ(QString(""), userItems.first());
  QStringList oldestFirst;
  for (int i = history.count() - 1; i >= 0; --i)
    if (!history.at(i).isEmpty())
      oldestFirst << history.at(i);
  EXPECT_EQ(oldestFirst, userItems.mid(1));
  EXPECT_EQ(QString("new"), box.serverCombo()->itemText(0));

  EXPECT_FALSE(box.isPasswordVerified());
  QTest::keyClicks(box.passwordField(), "s3cret");
  EXPECT_FALSE(box.isPasswordVerified());
  QTest::keyClicks(box.verifyPasswordField(), "s3cret");
  EXPECT_TRUE(box.isPasswordVerified());
  QSignalSpy submit(&box, SIGNAL(connectButtonClicked()));
  QTest::keyClick(box.passwordField(), Qt::Key_Return);
  EXPECT_EQ(1, submit.count());
  for (const QString &line : capture.messages)
    EXPECT_FALSE(line.contains("s3cret"));
  box.clear();
  EXPECT_FALSE(box.isConnectable());
  servers->setShowAndLogPassword(false);

  // Without a server field the box becomes connectable once a name is typed.
  KxQLoginInfoBox noServer(nullptr, nullptr, nullptr, nullptr, Qt::WindowFlags(), Qt::AlignLeft,
                           KxQLoginInfoBox::USER_NAME_FIELD | KxQLoginInfoBox::CONNECT_BUTTON,
                           false);
  EXPECT_FALSE(noServer.connectButton()->isEnabled());
  QTest::keyClicks(noServer.userNameCombo(), "x");
  EXPECT_TRUE(noServer.connectButton()->isEnabled());
}
