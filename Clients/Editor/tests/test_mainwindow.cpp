// The main window with the edit-window base: window kinds, names and
// titles, the close protocol, the bookkeeping of robot files, the active
// window, panes and popup menus, the preferences, and the orderly close.
#include "FWECommand/FWECommand.h"
#include "FWECommand/FWEUndoStack.h"
#include "FWECore/FWEEditWindow.h"
#include "FWECore/FWEFileFormats.h"
#include "FWECore/FWEFileHistoryUserPrefs.h"
#include "FWECore/FWEMainWindowServices.h"
#include "FWECore/FWEMainWindowUserPrefs.h"
#include "FWETransfer/FWEFileTransferUserPrefs.h"
#include "FWEGui/FWEMainPopupMenu.h"
#include "FWEWidgets/FWEMainSplitterPane.h"
#include "FWEGui/FWEMainWindow.h"
#include "KxQCore/KxQEnv.h"
#include "KxQGui/KxQEscStopRobotFilter.h"
#include "KxQGui/KxQMessageMgr.h"
#include "KxQGui/KxQModalGuard.h"
#include "fwtesting/qt/KxQTestUtil.h"
#include "fwe_open_windows.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>

#include <deque>
#include <memory>

namespace
{
const QString TEST_FORMAT = QStringLiteral("TestDoc");
const QString TEST_EXTENSION = QStringLiteral(".fwtest");

/// A document window of a kind made for the tests: its save finishes one
/// event-loop turn later, as a real save does.
class TestDocWindow : public FWEEditWindow
{
  Q_OBJECT

public:
  TestDocWindow(const QString &path, bool isNew, const QString &format)
      : FWEEditWindow(path, nullptr, "TestDocWindow", isNew), myFormat(format)
  {
    QFile file(path);
    if (!isNew && file.open(QIODevice::ReadOnly) && file.readAll().startsWith("invalid"))
      setValid(false);
  }

  QString fileFormat() override { return myFormat; }
  int remoteTargetType() override { return FWEFileFormats::MAP_TARGET; }
  bool isSearchable() override { return false; }
  QWidget *searchOptions() override { return nullptr; }
  QWidget *searchResults() override { return nullptr; }
  bool canSave() override { return true; }

  void edit() { undoStack()->push(new FWECommand(QStringLiteral("Edit"), FWECommand::MAP_DATA)); }

  void save() override
  {
    QTimer::singleShot(0, this,
                       [this]
                       {
                         undoStack()->setClean();
                         ++saves;
                         if (isCloseRequested())
                           QCoreApplication::postEvent(
                               this, new KxQCustomEvent(CLOSE_REQUEST_EVENT_TYPE));
                       });
  }
  void discardChanges() override { ++allDiscards; }

  int saves = 0;
  static int allDiscards;

private:
  QString myFormat;
};

int TestDocWindow::allDiscards = 0;

FWEEditWindow *makeTestWindow(const QString &path, bool isNew, const QString &format,
                              FWEEditWindow::EditWindowAddAction)
{
  return new TestDocWindow(path, isNew, format);
}

/// Answers the modal message boxes as they come, in order: a button's
/// object name, "Cancel" or "OK".
class BoxAnswerer : public QObject
{
public:
  explicit BoxAnswerer(std::initializer_list<QString> answers) : myAnswers(answers)
  {
    connect(&myTimer, &QTimer::timeout, this, &BoxAnswerer::poll);
    myTimer.start(5);
  }

  QStringList texts;

private:
  void poll()
  {
    QMessageBox *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (box == nullptr || myAnswers.empty())
      return;
    texts.append(box->text());
    const QString answer = myAnswers.front();
    myAnswers.pop_front();
    QAbstractButton *button = nullptr;
    if (answer == QLatin1String("Cancel"))
      button = box->button(QMessageBox::Cancel);
    else if (answer == QLatin1String("OK"))
      button = box->buttons().value(0);
    else
      button = box->findChild<QAbstractButton *>(answer);
    if (button != nullptr)
      button->click();
    else
      box->reject();
  }

  QTimer myTimer;
  std::deque<QString> myAnswers;
};

class CountingPane : public FWEMainSplitterPane
{
public:
  explicit CountingPane(QWidget *owner) : FWEMainSplitterPane(owner, nullptr, "CountingPane") {}
  void replaceRobotId(int oldRobotId, int newRobotId) override
  {
    ++replacements;
    lastOld = oldRobotId;
    lastNew = newRobotId;
  }
  void setInitialFocus() override {}
  int replacements = 0;
  int lastOld = 0;
  int lastNew = 0;
};

/// A main window of its own, apart from the application's one.
class TestMainWindow : public FWEMainWindow
{
public:
  TestMainWindow() = default;
  using FWEMainWindow::init;
};

FWEMainWindow *mainWindow()
{
  return FWEMainWindow::getIt();
}

} // namespace

class FWEMainWindowTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    FWEMainWindow::registerEditWindowKind(FWEFileFormats::MAP_FORMAT, QStringLiteral(".map"),
                                          makeTestWindow);
    FWEMainWindow::registerEditWindowKind(FWEFileFormats::ZIPPED_MAP_FORMAT, QStringLiteral(".zmp"),
                                          makeTestWindow);
    FWEMainWindow::registerEditWindowKind(TEST_FORMAT, TEST_EXTENSION, makeTestWindow);
    mainWindow()->show();
    kxqtest::flushEvents();
  }

  void TearDown() override
  {
    ASSERT_TRUE(fwetest::closeEditWindowsUnasked());
    kxqtest::clearToolkits();
  }

  QString makeFile(const QString &name, const QByteArray &contents = "map")
  {
    const QString path = myDir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
    return path;
  }

  kxqtest::FakeToolkit *addRobot(const QString &name)
  {
    kxqtest::FakeToolkit *toolkit = new kxqtest::FakeToolkit(KxQEnv::getIt()->nextRobotId(), name);
    KxQRobotToolkit::setIt(toolkit);
    return toolkit;
  }

  QTemporaryDir myDir;
};

TEST_F(FWEMainWindowTest, NewMapsAreNumberedAndTitledWithOneStarWhileModified)
{
  FWEEditWindow *first = mainWindow()->addNewEditWindow();
  ASSERT_NE(nullptr, first);
  const QRegularExpression pattern(QStringLiteral("^Map(\\d+)__\\d+\\.map$"));
  const QRegularExpressionMatch match = pattern.match(first->filePathName());
  ASSERT_TRUE(match.hasMatch()) << first->filePathName().toStdString();
  const QString base = QStringLiteral("Map") + match.captured(1);
  EXPECT_EQ(base, first->windowTitle());
  EXPECT_TRUE(mainWindow()->hasEditWindow(first->filePathName()));

  TestDocWindow *doc = static_cast<TestDocWindow *>(first);
  doc->edit();
  EXPECT_EQ(base + "*", doc->windowTitle());
  doc->edit();
  EXPECT_EQ(base + "*", doc->windowTitle()) << "one star only";
  doc->undoStack()->undo();
  doc->undoStack()->undo();
  EXPECT_EQ(base, doc->windowTitle());

  FWEEditWindow *second = mainWindow()->addNewEditWindow();
  ASSERT_NE(nullptr, second);
  EXPECT_EQ(QStringLiteral("Map%1").arg(match.captured(1).toInt() + 1), second->windowTitle());

  kxqtest::MessageCapture capture;
  BoxAnswerer answerer({"OK"});
  EXPECT_EQ(nullptr, mainWindow()->addNewEditWindow(QStringLiteral("Scan")));
  EXPECT_TRUE(answerer.texts.value(0).startsWith("The file type is not supported by"));
}

TEST_F(FWEMainWindowTest, NewRobotMapShowsTheRobotAndNoMap)
{
  FWEEditWindow *window = mainWindow()->addNewRemoteEditWindow(QStringLiteral("robotA"));
  ASSERT_NE(nullptr, window);
  EXPECT_EQ("robotA:(No Map)", window->windowTitle());
  EXPECT_TRUE(window->isRemoteFile());
  EXPECT_EQ("robotA", window->titleRobotName());
  EXPECT_TRUE(mainWindow()->remoteFilePathNameOf(window->filePathName()).isEmpty());
}

TEST_F(FWEMainWindowTest, AnOpenFileReturnsItsWindowEvenWhenDeleted)
{
  const QString path = makeFile("plant.fwtest");
  QSignalSpy added(mainWindow(), &FWEMainWindow::editWindowAdded);
  FWEEditWindow *window = mainWindow()->addEditWindow(path, FWEEditWindow::ADD_ACTION_NONE);
  ASSERT_NE(nullptr, window);
  EXPECT_EQ("plant.fwtest", window->windowTitle());
  EXPECT_EQ(window, mainWindow()->activeEditWindow());
  ASSERT_TRUE(QFile::remove(path));
  EXPECT_EQ(window, mainWindow()->addEditWindow(path, FWEEditWindow::ADD_ACTION_NONE));
  EXPECT_EQ(1, added.count());
  EXPECT_EQ(1, fwetest::openEditWindows().size());
}

TEST_F(FWEMainWindowTest, RenamedWindowMovesInTheBookkeepingAndHistory)
{
  const QString path = makeFile("before.fwtest");
  FWEEditWindow *window = mainWindow()->addEditWindow(path, FWEEditWindow::ADD_ACTION_NONE);
  ASSERT_NE(nullptr, window);
  const QString renamed = myDir.filePath("after.fwtest");
  window->rename(renamed);
  EXPECT_EQ("after.fwtest", window->windowTitle());
  EXPECT_FALSE(mainWindow()->hasEditWindow(path));
  EXPECT_TRUE(mainWindow()->hasEditWindow(renamed));
  EXPECT_EQ(renamed, FWEFileHistoryUserPrefs::getIt()->getCurrent());
  EXPECT_EQ(window, mainWindow()->addEditWindow(renamed, FWEEditWindow::ADD_ACTION_NONE));
}

TEST_F(FWEMainWindowTest, MissingUnsupportedAndInvalidFilesAreToldAndLeaveHistory)
{
  FWEFileHistoryUserPrefs *history = FWEFileHistoryUserPrefs::getIt();
  const QString missing = myDir.filePath("gone.fwtest");
  const QString upper = makeFile("upper.MAP");
  const QString package = makeFile("pack.zmp");
  const QString invalid = makeFile("bad.fwtest", "invalid contents");
  for (const QString &path : {missing, upper, package, invalid})
    history->setCurrent(path);
  history->setCurrent(QStringLiteral("/elsewhere.map"));

  BoxAnswerer answerer({"OK", "OK", "OK", "OK"});
  for (const QString &path : {missing, upper, package, invalid})
    EXPECT_EQ(nullptr, mainWindow()->addEditWindow(path, FWEEditWindow::ADD_ACTION_NONE))
        << path.toStdString();
  ASSERT_EQ(4, answerer.texts.size());
  EXPECT_EQ(QStringLiteral("The file %1 does not exist.").arg(missing), answerer.texts[0]);
  // One line: the box wraps it to its own width.
  EXPECT_EQ(QStringLiteral("The file %1 is not one of the file types supported by %2.")
                .arg(upper, KxQEnv::getIt()->appName()),
            answerer.texts[1])
      << "case-sensitive";
  EXPECT_TRUE(answerer.texts[2].contains("is not one of the file types"))
      << "packages only when the preferences list them";
  EXPECT_TRUE(answerer.texts[3].startsWith(QStringLiteral("An error occurred while opening")));
  EXPECT_TRUE(answerer.texts[3].contains("The file contents are not valid."));
  for (const QString &path : {missing, upper, package, invalid})
    EXPECT_FALSE(history->getHistory().contains(path)) << path.toStdString();
  EXPECT_TRUE(fwetest::openEditWindows().isEmpty());
}

TEST_F(FWEMainWindowTest, SizeHintIsThreeQuartersOfASmallArea)
{
  FWEEditWindow *window = mainWindow()->addNewEditWindow();
  ASSERT_NE(nullptr, window);
  mainWindow()->mdiArea()->resize(800, 600);
  EXPECT_EQ(QSize(600, 450), window->minimumSizeHint());
  mainWindow()->mdiArea()->resize(2000, 1500);
  EXPECT_EQ(QSize(640, 480), window->sizeHint());
}

// The windows below the main window reach it through its services: the
// application's window while it lives, nothing once a registered one is gone.
TEST_F(FWEMainWindowTest, ServicesReachTheRegisteredWindowAndForgetAGoneOne)
{
  FWEMainWindowServices *main = mainWindow();
  EXPECT_EQ(main, FWEMainWindowServices::existingIt());
  EXPECT_EQ(main, FWEMainWindowServices::getIt());
  EXPECT_EQ(static_cast<QMainWindow *>(mainWindow()), FWEMainWindowServices::existingWindow());
  {
    TestMainWindow unregistered;
  }
  EXPECT_EQ(main, FWEMainWindowServices::existingIt()) << "only the registered window clears it";

  auto *gone = new TestMainWindow;
  FWEMainWindowServices::setExisting(gone);
  delete gone;
  EXPECT_EQ(nullptr, FWEMainWindowServices::existingIt());
  EXPECT_EQ(nullptr, FWEMainWindowServices::existingWindow());
  FWEMainWindowServices::setExisting(main);
}

// The windows below connect to the main window's signals by name through its
// services; a signal it does not have is refused with the assertion warning.
TEST_F(FWEMainWindowTest, ServicesConnectToTheMainWindowsSignalsByName)
{
  FWEMainWindowServices *main = mainWindow();
  QAction cut(nullptr);
  ASSERT_TRUE(main->connectTo(SIGNAL(canCutChanged(bool)), &cut, SLOT(setEnabled(bool))));
  emit mainWindow()->canCutChanged(false);
  EXPECT_FALSE(cut.isEnabled());
  emit mainWindow()->canCutChanged(true);
  EXPECT_TRUE(cut.isEnabled());

  kxqtest::MessageCapture capture(true);
  EXPECT_FALSE(main->connectTo(SIGNAL(cutChanged(bool)), &cut, SLOT(setEnabled(bool))));
  EXPECT_EQ(1, capture.count(QStringLiteral("ASSERT")));
}

// A window that goes while its close question is up (the session ends, and
// the window with it) is left alone once the question's loop returns.
TEST_F(FWEMainWindowTest, WindowGoneUnderItsCloseQuestionIsLeftAlone)
{
  TestDocWindow *doc = static_cast<TestDocWindow *>(
      mainWindow()->addEditWindow(makeFile("gone.fwtest"), FWEEditWindow::ADD_ACTION_NONE));
  ASSERT_NE(nullptr, doc);
  QPointer<TestDocWindow> guard(doc);
  QSignalSpy cancelling(doc, &FWEEditWindow::cancellingClose);
  doc->edit();
  // Its frame in the work area goes, as a closed window's does.
  QPointer<QWidget> frame = doc->parentWidget();
  ASSERT_NE(nullptr, qobject_cast<QMdiSubWindow *>(frame.data()));
  QString text;
  kxqtest::whenModal<QMessageBox>(
      [&text, frame](QMessageBox *box)
      {
        text = box->text();
        frame->deleteLater();
      });
  doc->close();
  EXPECT_TRUE(guard.isNull());
  EXPECT_EQ(QStringLiteral("Save changes to gone.fwtest?"), text);
  EXPECT_EQ(0, cancelling.count()) << "a window that went cancels nothing";
  kxqtest::flushEvents();
}

TEST_F(FWEMainWindowTest, CloseQuestionYesNoCancel)
{
  TestDocWindow *doc = static_cast<TestDocWindow *>(
      mainWindow()->addEditWindow(makeFile("doc.fwtest"), FWEEditWindow::ADD_ACTION_NONE));
  ASSERT_NE(nullptr, doc);
  QPointer<TestDocWindow> guard(doc);
  QSignalSpy cancelling(doc, &FWEEditWindow::cancellingClose);
  QSignalSpy closed(mainWindow(), &FWEMainWindow::editWindowClosed);

  doc->edit();
  {
    BoxAnswerer answerer({"Cancel"});
    EXPECT_FALSE(doc->close());
    EXPECT_EQ(QStringList({"Save changes to doc.fwtest?"}), answerer.texts);
  }
  EXPECT_EQ(1, cancelling.count());
  EXPECT_TRUE(doc->isVisible());

  {
    BoxAnswerer answerer({"FWEEditWindowSaveQueryMsgBox_YesButton"});
    EXPECT_FALSE(doc->close()) << "a local file stays open until its save completes";
    EXPECT_TRUE(doc->isCloseRequested());
  }
  ASSERT_TRUE(kxqtest::waitFor([&] { return guard.isNull(); }));
  ASSERT_TRUE(kxqtest::waitFor([&] { return closed.count() == 1; }));

  TestDocWindow *other = static_cast<TestDocWindow *>(
      mainWindow()->addEditWindow(makeFile("other.fwtest"), FWEEditWindow::ADD_ACTION_NONE));
  QPointer<TestDocWindow> otherGuard(other);
  other->edit();
  const int discardsBefore = TestDocWindow::allDiscards;
  {
    BoxAnswerer answerer({"FWEEditWindowSaveQueryMsgBox_NoButton"});
    EXPECT_TRUE(other->close());
  }
  ASSERT_TRUE(kxqtest::waitFor([&] { return otherGuard.isNull(); }));
  EXPECT_EQ(discardsBefore + 1, TestDocWindow::allDiscards);
  EXPECT_FALSE(mainWindow()->hasEditWindow(myDir.filePath("other.fwtest")));
}

TEST_F(FWEMainWindowTest, ModifiedWindowOfAGoneRobotStillAsks)
{
  kxqtest::FakeToolkit *robot = addRobot("lostRobot");
  robot->setConnected(false);
  const QString local = makeFile("robot.fwtest");
  FWEEditWindow *window =
      mainWindow()->addRemoteEditWindow(QStringLiteral("lostRobot"), "maps/robot.map", local);
  ASSERT_NE(nullptr, window);
  ASSERT_EQ(robot->robotId(), window->findRemoteRobotId(true)) << "bound to a robot";
  ASSERT_FALSE(robot->isConnected());
  static_cast<TestDocWindow *>(window)->edit();
  BoxAnswerer answerer({"Cancel"});
  EXPECT_FALSE(window->close()) << "unsaved changes are never dropped without a question";
  EXPECT_EQ(1, answerer.texts.size());
}

TEST_F(FWEMainWindowTest, RemoteBookkeepingDeletesOnlyTransferCopies)
{
  FWEFileTransferUserPrefs *transfer =
      qobject_cast<FWEFileTransferUserPrefs *>(mainWindow()->userPrefsOfType(0));
  ASSERT_NE(nullptr, transfer);
  QTemporaryDir transferDir;
  const QString oldTemp = transfer->tempPathName();
  transfer->setTempPathName(transferDir.path());

  const QString copy = transferDir.filePath("123_plant.fwtest");
  QFile(copy).open(QIODevice::WriteOnly);
  const QString own = makeFile("own.map");
  mainWindow()->addRemoteFile("robotA", "maps/plant.map", copy);
  mainWindow()->addRemoteFile("robotB", "maps/plant.map", own);
  EXPECT_EQ(copy, mainWindow()->localFilePathNameOf("robotA", "maps/plant.map"));
  EXPECT_EQ(own, mainWindow()->localFilePathNameOf("robotB", "maps/plant.map"));
  EXPECT_TRUE(mainWindow()->localFilePathNameOf("robotC", "maps/plant.map").isNull());

  mainWindow()->removeRemoteFile(own);
  EXPECT_TRUE(QFile::exists(own)) << "a file outside the transfer folder is the user's own";
  EXPECT_FALSE(mainWindow()->isRemoteFile(own));

  kxqtest::FakeToolkit *robot = addRobot("robotA");
  FWEEditWindow *window = mainWindow()->addEditWindow(copy, FWEEditWindow::ADD_ACTION_NONE);
  ASSERT_NE(nullptr, window);
  EXPECT_EQ("robotA:plant.map", window->windowTitle());
  EXPECT_EQ(robot->robotId(), window->findRemoteRobotId(true));
  EXPECT_EQ(window,
            mainWindow()->findRemoteEditWindow(robot->robotId(), FWEFileFormats::MAP_TARGET));
  EXPECT_EQ(nullptr,
            mainWindow()->findRemoteEditWindow(robot->robotId(), FWEFileFormats::CONFIG_TARGET));
  EXPECT_EQ(1, mainWindow()->findRemoteEditWindows(robot->robotId()).size());
  EXPECT_EQ(1, mainWindow()->findRobotEditWindows("robotA").size());
  {
    kxqtest::MessageCapture capture(true);
    EXPECT_TRUE(mainWindow()->findRobotEditWindows(QString()).isEmpty());
    EXPECT_TRUE(capture.contains("!KxQ::isStringEmpty(robotName)"));
  }
  EXPECT_EQ(robot->robotId(), mainWindow()->currentRobotId());
  EXPECT_EQ(robot->robotId(), mainWindow()->activeRemoteRobotId());

  window->close();
  ASSERT_TRUE(kxqtest::waitFor([&] { return !QFile::exists(copy); }));
  EXPECT_FALSE(mainWindow()->isRemoteFile(copy));
  transfer->setTempPathName(oldTemp);
}

TEST_F(FWEMainWindowTest, CapabilitySignalsFollowTheActiveWindowOnly)
{
  FWEEditWindow *first = mainWindow()->addNewEditWindow();
  FWEEditWindow *second = mainWindow()->addNewEditWindow();
  ASSERT_TRUE(first && second);
  kxqtest::flushEvents(); // the deferred show
  QSignalSpy activated(mainWindow(), &FWEMainWindow::editWindowActivated);
  mainWindow()->activateEditWindow(first);
  ASSERT_EQ(first, mainWindow()->activeEditWindow());
  EXPECT_FALSE(second->isEnabled()) << "the window left behind is disabled";
  EXPECT_EQ(0, mainWindow()->currentRobotId()) << "a local document has no robot";

  QSignalSpy canSave(mainWindow(), &FWEMainWindow::canSaveChanged);
  emit second->canSaveChanged(false);
  EXPECT_EQ(0, canSave.count());
  emit first->canSaveChanged(false);
  EXPECT_EQ(1, canSave.count());

  const int before = activated.count();
  mainWindow()->handleEditWindowActivated(first);
  EXPECT_EQ(before, activated.count()) << "the active window again changes nothing";
}

TEST_F(FWEMainWindowTest, EveryActivationTakesTheEscFilterOff)
{
  FWEEditWindow *first = mainWindow()->addNewEditWindow();
  FWEEditWindow *second = mainWindow()->addNewEditWindow();
  ASSERT_TRUE(first && second);
  kxqtest::flushEvents();
  mainWindow()->activateEditWindow(first);
  KxQEscStopRobotFilter *filter = KxQEscStopRobotFilter::getIt();
  filter->install();
  mainWindow()->activateEditWindow(second);
  ASSERT_EQ(second, mainWindow()->activeEditWindow());
  EXPECT_FALSE(filter->isInstalled());
  filter->remove();
}

namespace
{
class QuietMessageMgr : public KxQMessageMgr
{
public:
  explicit QuietMessageMgr(int robotId) : KxQMessageMgr(robotId, false) {}
  void sendButtonClicked(int, int) override {}
};

class ToolkitWithMessages : public kxqtest::FakeToolkit
{
public:
  ToolkitWithMessages(int id, const QString &name) : kxqtest::FakeToolkit(id, name), messages(id) {}
  KxQMessageMgr *getMessageMgr() override { return &messages; }
  QuietMessageMgr messages;
};
} // namespace

TEST_F(FWEMainWindowTest, RobotMessagesShowWhileTheRobotIsCurrent)
{
  ToolkitWithMessages *robot =
      new ToolkitWithMessages(KxQEnv::getIt()->nextRobotId(), QStringLiteral("robotS"));
  KxQRobotToolkit::setIt(robot);
  robot->messages.setShowImmediately(false);
  FWEEditWindow *robotWindow =
      mainWindow()->addRemoteEditWindow("robotS", "s.map", makeFile("s.fwtest"));
  ASSERT_NE(nullptr, robotWindow);
  EXPECT_EQ(robot->robotId(), mainWindow()->currentRobotId());
  EXPECT_TRUE(robot->messages.isShowImmediately());

  FWEEditWindow *local = mainWindow()->addNewEditWindow();
  ASSERT_NE(nullptr, local);
  EXPECT_EQ(0, mainWindow()->currentRobotId());
  EXPECT_FALSE(robot->messages.isShowImmediately()) << "the robot is no longer shown";
}

TEST_F(FWEMainWindowTest, RobotIdReplacementReachesPanesAndWindows)
{
  kxqtest::FakeToolkit *robot = addRobot("robotR");
  const QString local = makeFile("r.fwtest");
  FWEEditWindow *window = mainWindow()->addRemoteEditWindow("robotR", "r.map", local);
  ASSERT_NE(nullptr, window);
  const int oldId = robot->robotId();
  ASSERT_EQ(oldId, window->findRemoteRobotId(true));

  CountingPane one(window);
  CountingPane two(window);
  const int newId = addRobot("robotR")->robotId(); // the robot back after its restart
  EXPECT_TRUE(mainWindow()->replaceRobotId(oldId, newId));
  EXPECT_EQ(1, one.replacements);
  EXPECT_EQ(1, two.replacements);
  EXPECT_EQ(newId, two.lastNew);
  EXPECT_EQ(newId, window->remoteRobotId());
  EXPECT_EQ(newId, mainWindow()->currentRobotId());

  kxqtest::MessageCapture capture(true);
  EXPECT_FALSE(mainWindow()->replaceRobotId(0, 3));
  EXPECT_EQ(1, one.replacements);
}

TEST_F(FWEMainWindowTest, PopupMenusFollowTheCurrentRobot)
{
  FWEMainPopupMenu menu(mainWindow(), "robotMenu");
  FWEMainPopupMenu other(mainWindow(), "otherMenu");
  kxqtest::FakeToolkit *robot = addRobot("robotM");
  KxQEnv::getIt()->setCurrentRobotId(robot->robotId());
  ASSERT_TRUE(kxqtest::waitFor([&] { return menu.robotId() == robot->robotId(); }));
  EXPECT_EQ(robot->robotId(), other.robotId());

  kxqtest::MessageCapture capture(true);
  FWEMainPopupMenu orphan(nullptr, "orphan");
  EXPECT_TRUE(capture.contains("parent != NULL"));
  KxQEnv::getIt()->setCurrentRobotId(0);
}

class FWEMainWindowUserPrefsTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    std::unique_ptr<QSettings> s(KxQEnv::getIt()->createSettings());
    s->remove("/MainWindow");
  }
  void TearDown() override { SetUp(); }
  static std::unique_ptr<QSettings> settings()
  {
    return std::unique_ptr<QSettings>(KxQEnv::getIt()->createSettings());
  }
};

TEST_F(FWEMainWindowUserPrefsTest, AdvancedListsKeepEmptyPartsAndPackagesNeedMapPackage)
{
  {
    auto s = settings();
    s->setValue("/MainWindow/Advanced/showMatchesTypeList", "Goal|Dock||Forbidden");
    s->setValue("/MainWindow/Advanced/supportedFileFormats", "Scan Package");
    s->setValue("/MainWindow/Advanced/Zmp/numSvgFiles", 2);
    s->setValue("/MainWindow/Advanced/Zmp/svgFile1", "Goal|Dock");
  }
  {
    FWEMainWindowUserPrefs prefs(true);
    EXPECT_EQ(QStringList({"Goal", "Dock", "", "Forbidden"}), prefs.showMatchesTypeList());
    EXPECT_TRUE(prefs.isFileFormatSupported("Scan Package"));
    EXPECT_FALSE(prefs.isFileFormatSupported("Map Package"));
    kxqtest::MessageCapture capture(true);
    EXPECT_TRUE(prefs.getZmpSvgTypes(0).isEmpty()) << "no package: the group is not read";
    EXPECT_TRUE(prefs.isIncludesZ2d());
    prefs.saveState();
  }
  EXPECT_FALSE(settings()->contains("/MainWindow/Advanced/Zmp/isIncludesZ2d"))
      << "not written without Map Package";

  settings()->setValue("/MainWindow/Advanced/supportedFileFormats", "Map Package|Scan Package");
  FWEMainWindowUserPrefs prefs(true);
  EXPECT_EQ(QStringList({"Goal", "Dock"}), prefs.getZmpSvgTypes(0));
  EXPECT_TRUE(prefs.getZmpSvgTypes(1).isEmpty()) << "a missing list key reads as empty";
  prefs.saveState();
  auto s = settings();
  EXPECT_EQ("Goal|Dock", s->value("/MainWindow/Advanced/Zmp/svgFile1").toString());
  EXPECT_TRUE(s->contains("/MainWindow/Advanced/Zmp/svgFile2"));
  EXPECT_EQ(true, s->value("/MainWindow/Advanced/Zmp/isIncludesZ2d").toBool());
}

TEST_F(FWEMainWindowUserPrefsTest, EmptyListRemovesItsKeyAndEditMaximizedIsNotRead)
{
  {
    auto s = settings();
    s->setValue("/MainWindow/Advanced/supportedScanFeatures", "");
    s->setValue("/MainWindow/LookAndFeel/isTabbed", false);
    s->setValue("/MainWindow/LookAndFeel/isEditMaximized", false);
    s->setValue("/MainWindow/LookAndFeel/customColCount", 3);
  }
  FWEMainWindowUserPrefs prefs(true);
  EXPECT_TRUE(prefs.isEditMaximized()) << "saved but not read back";
  EXPECT_EQ(3, prefs.customColCount());
  {
    kxqtest::MessageCapture capture(true);
    prefs.setCustomDetailsColumnCount(0);
    EXPECT_TRUE(capture.contains("count > 0"));
  }
  EXPECT_EQ(3, prefs.customColCount());
  prefs.setEditTabbed(true);
  EXPECT_FALSE(prefs.isEditMaximized()) << "tabbed windows are never maximized";
  prefs.setDialogVisible(FWEGui::MACROS_DIALOG, true);
  prefs.saveState();
  auto s = settings();
  EXPECT_FALSE(s->contains("/MainWindow/Advanced/supportedScanFeatures"));
  EXPECT_EQ(true, s->value("/MainWindow/LookAndFeel/isMacrosVisible").toBool());
  EXPECT_TRUE(s->contains("/MainWindow/Dimensions/width"));

  FWEMainWindowUserPrefs copy(false);
  EXPECT_TRUE(copy.setPrefs(&prefs));
  EXPECT_TRUE(copy.isDialogVisible(FWEGui::MACROS_DIALOG));
  EXPECT_FALSE(copy.setPrefs(FWEFileHistoryUserPrefs::getIt()));
}

TEST_F(FWEMainWindowUserPrefsTest, WindowStateIsRestoredAtTheNextStart)
{
  {
    TestMainWindow first;
    first.init();
    QToolBar *bar = first.addToolBar(QStringLiteral("Probe"));
    bar->setObjectName(QStringLiteral("probeBar"));
    bar->hide();
    first.saveMainWindowState();
  }
  // Gone, the window took its preferences back from the environment, whose
  // memory timer reads them.
  EXPECT_EQ(nullptr, KxQEnv::getIt()->mainWindowUserPrefs());
  EXPECT_TRUE(settings()->contains("/MainWindow/windowState"));
  TestMainWindow second;
  QToolBar *bar = second.addToolBar(QStringLiteral("Probe"));
  bar->setObjectName(QStringLiteral("probeBar"));
  ASSERT_FALSE(bar->isHidden());
  second.init();
  EXPECT_TRUE(bar->isHidden());
  // The application's main window keeps its own preferences with the environment.
  KxQEnv::getIt()->setMainWindowUserPrefs(mainWindow()->userPrefs());
}

// Runs last: the application's main window closes for good.
TEST_F(FWEMainWindowTest, ZzQuitClosesWindowsOneByOneWithCancelThenShutsDown)
{
  TestDocWindow *a = static_cast<TestDocWindow *>(mainWindow()->addNewEditWindow());
  TestDocWindow *b = static_cast<TestDocWindow *>(mainWindow()->addNewEditWindow());
  TestDocWindow *c = static_cast<TestDocWindow *>(mainWindow()->addNewEditWindow());
  ASSERT_TRUE(a && b && c);
  QPointer<TestDocWindow> ga(a), gb(b), gc(c);
  // The quit closes the active window, then the one the area activates
  // next (the first): that one is edited.
  a->edit();
  mainWindow()->activateEditWindow(c);
  kxqtest::flushEvents();
  QSignalSpy closedSpy(mainWindow(), &FWEMainWindow::editWindowClosed);

  {
    BoxAnswerer answerer({"Cancel"});
    mainWindow()->close();
    ASSERT_TRUE(kxqtest::waitFor([&] { return answerer.texts.size() == 1; }));
    ASSERT_TRUE(kxqtest::waitFor([&] { return !mainWindow()->isClosing(); }));
    kxqtest::flushEvents();
  }
  EXPECT_TRUE(gc.isNull()) << "the window before the cancelled one closed";
  EXPECT_FALSE(gb.isNull());
  EXPECT_FALSE(ga.isNull());
  EXPECT_TRUE(mainWindow()->isVisible());
  EXPECT_EQ(0, closedSpy.count()) << "windows closed by the quit are not announced";

  BoxAnswerer answerer({"FWEEditWindowSaveQueryMsgBox_NoButton"});
  kxqtest::MessageCapture capture;
  mainWindow()->close();
  ASSERT_TRUE(kxqtest::waitFor([] { return !mainWindow()->isVisible(); }));
  EXPECT_EQ(1, answerer.texts.size()) << "the second request asks again";
  EXPECT_TRUE(ga.isNull() && gb.isNull());
  EXPECT_TRUE(capture.contains("FWEMainWindow::handleEnvShutdownComplete()"));
  EXPECT_FALSE(capture.contains("FWEMainWindow::handleShutdownTimeout()"));
}

/// A main window of its own, shown, whose quit's bound is 50 ms: the
/// environment is shut down already, and a second shutdown never reports.
class FWEMainWindowShutdownTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    KxQEnv::getIt()->shutdown();
    kxqtest::flushEvents();
    myWindow.reset(new TestMainWindow);
    myWindow->init();
    myWindow->setShutdownTimeoutMs(50);
    myWindow->show();
  }
  void TearDown() override { kxqtest::resetEnv(); }

  std::unique_ptr<TestMainWindow> myWindow;
};

TEST_F(FWEMainWindowShutdownTest, TimerEndsTheWaitWhenTheToolkitsNeverReport)
{
  TestMainWindow &window = *myWindow;
  kxqtest::MessageCapture capture;
  window.close();
  EXPECT_TRUE(window.isVisible()) << "waits for the toolkits";
  window.close();
  EXPECT_TRUE(window.isVisible()) << "a close request during the shutdown is ignored";
  ASSERT_TRUE(kxqtest::waitFor([&] { return !window.isVisible(); }));
  EXPECT_TRUE(capture.contains("FWEMainWindow::handleShutdownTimeout()"));
  EXPECT_EQ(QStringLiteral("shutdownTimer"),
            window.findChild<QTimer *>(QStringLiteral("shutdownTimer"))->objectName());
}

// The quit's bound runs from its request; a question kept through the quit
// holds it while it waits for the user, and it runs anew once answered.
TEST_F(FWEMainWindowShutdownTest, AKeptQuestionHoldsTheBoundUntilItIsAnswered)
{
  TestMainWindow &window = *myWindow;
  kxqtest::MessageCapture capture;
  window.close();
  bool isBoundOverDuringTheQuestion = true;
  QMessageBox question(QMessageBox::Question, QStringLiteral("Quit"), QStringLiteral("Keep?"),
                       QMessageBox::Yes, &window);
  KxQModalGuard::keepThroughQuit(&question);
  // Four bounds' time with the question up.
  QTimer::singleShot(200, &question,
                     [&]
                     {
                       isBoundOverDuringTheQuestion =
                           capture.contains("FWEMainWindow::handleShutdownTimeout()");
                       question.accept();
                     });
  question.exec();
  EXPECT_FALSE(isBoundOverDuringTheQuestion);
  EXPECT_TRUE(window.isVisible());
  ASSERT_TRUE(kxqtest::waitFor([&] { return !window.isVisible(); }));
  EXPECT_TRUE(capture.contains("FWEMainWindow::handleShutdownTimeout()"));
}

#include "test_mainwindow.moc"
