// Names from robots and files in the boxes, labels and tool tips that quote
// them: a name that looks like markup reads as it was written, whether the
// message around it is plain or rich text.
#include "FWEClient/FWEToolkitInitializer.h"
#include "FWETransfer/FWEFileTransferProgressDialog.h"
#include "FWEGui/FWEMainWindow.h"
#include "FWETasks/FWEActionsTasks.h"
#include "FWETasks/FWEPaneTasks.h"
#include "FWETasks/FWETaskTreeView.h"
#include "FWECore/FWEWindowKinds.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "FWEMap/FWEMapInserter.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQPlainText.h"
#include "KxQGui/KxQAction.h"
#include "KxQGui/KxQLabel.h"
#include "KxQGui/KxQMessageBox.h"
#include "KxQRobot/KxQFileTransferMgr.h"
#include "KxQRobot/KxQRobotData.h"
#include "KxQRobot/KxQRobotServerInfo.h"
#include "KxQRobot/KxQRobotToolkit.h"
#include "KxQRobot/KxQUserInfo.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapData.h"
#include "KxQTaskModel/KxQTaskData.h"
#include "KxQTaskModel/KxQTaskModelInterface.h"
#include "fwtesting/RobotFileService.h"
#include "fwtesting/RobotServer.h"
#include "fwtesting/SimulatedRobot.h"
#include "fwtesting/TestUtil.h"
#include "fwtesting/qt/KxQTestUtil.h"
#include "fwe_open_windows.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QItemSelectionModel>
#include <QPointer>
#include <QSignalSpy>
#include <QLabel>
#include <QMessageBox>
#include <QTextDocument>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using kxqtest::waitFor;

namespace
{

/// What a user reads of a text shown in a format: rich text as rendered.
QString shownText(const QString &text, Qt::TextFormat format)
{
  const bool isRich =
      format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text));
  if (!isRich)
    return text;
  QTextDocument document;
  document.setHtml(text);
  return document.toPlainText();
}

QString shownText(const QLabel *label)
{
  return label != nullptr ? shownText(label->text(), label->textFormat()) : QString();
}

/// The message label of a box of either kind.
QLabel *messageLabelOf(QWidget *box)
{
  if (box == nullptr)
    return nullptr;
  const QString name = qobject_cast<QMessageBox *>(box) != nullptr
                           ? QStringLiteral("qt_msgbox_label")
                           : QStringLiteral("messageLabel");
  return box->findChild<QLabel *>(name);
}

/// Reads the modal message boxes that open while it lives, then answers
/// each with the button answerOf names, or closes it.
class ModalBoxReader
{
public:
  explicit ModalBoxReader(
      std::function<QMessageBox::StandardButton(const QString &)> answerOf = nullptr)
  {
    myTimer.setInterval(5);
    QObject::connect(&myTimer, &QTimer::timeout,
                     [this, answerOf]
                     {
                       auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                       if (box == nullptr || !box->isVisible())
                         return;
                       const QString text = shownText(messageLabelOf(box));
                       shown.append(text);
                       QAbstractButton *button = answerOf ? box->button(answerOf(text)) : nullptr;
                       if (button != nullptr)
                         button->click();
                       else
                         box->reject();
                     });
    myTimer.start();
  }

  QStringList shown;

private:
  QTimer myTimer;
};

class OutsideTextTest : public ::testing::TestWithParam<const char *>
{
public:
  static void SetUpTestSuite()
  {
    FWEMainWindow::getIt()->show();
    kxqtest::flushEvents();
  }

  void TearDown() override
  {
    {
      ModalBoxReader closeUnsaved([](const QString &) { return QMessageBox::No; });
      for (FWEEditWindow *open : fwetest::openEditWindows())
        open->close();
      EXPECT_TRUE(waitFor([] { return fwetest::openEditWindows().isEmpty(); }));
    }
    kxqtest::flushEvents();
    kxqtest::clearToolkits();
    kxqtest::flushEvents();
    if (server != nullptr)
      server->stop();
  }

  static FWEMainWindow *mainWindow() { return FWEMainWindow::getIt(); }

  /// A robot known by its name only.
  static int addNamedRobot(const QString &name)
  {
    auto *toolkit = new kxqtest::FakeToolkit(KxQEnv::getIt()->nextRobotId(), name);
    KxQRobotToolkit::setIt(toolkit);
    return toolkit->robotId();
  }

  /// What the main window's notice of a robot shows.
  static QString noticeText(int robotId, int type)
  {
    const FWEMainWindow::MessageInfo *info = mainWindow()->messageInfo(robotId, type);
    return info != nullptr ? shownText(messageLabelOf(info->box.data())) : QString();
  }

  /// A connected robot server called name, whose files are one folder.
  KxQFileTransferMgr *connectFileRobot(const QString &name)
  {
    dir.write("robot/.keep", "");
    server.reset(new fwtest::RobotServer);
    server->login().protocolVersion = "4VYQ";
    robot.reset(new fwtest::SimulatedRobot(*server));
    files.reset(new fwtest::RobotFileService(*server, dir.dir() + "/robot"));
    if (!server->start())
      return nullptr;
    const int robotId = FWEToolkitInitializer::getIt()->connectToServer(
        KxQUserInfo("operator", "secret"), KxQRobotServerInfo("127.0.0.1", server->port(), name));
    if (robotId == 0 || !waitFor(
                            [&]
                            {
                              KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
                              return toolkit != nullptr && toolkit->isInit();
                            }))
      return nullptr;
    return KxQRobotToolkit::getIt(robotId)->getFileTransferMgr();
  }

  /// A map window on a map file of this text, its items made.
  FWEEditMapWindow *openMap(const QString &name, const QString &text)
  {
    FWEWindowKinds::registerAll();
    const QString path = QString::fromStdString(dir.file(name.toStdString()));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
      return nullptr;
    out.write(text.toUtf8());
    out.close();
    QPointer<FWEEditMapWindow> window = qobject_cast<FWEEditMapWindow *>(
        mainWindow()->addEditWindow(path, FWEEditWindow::ADD_ACTION_NONE));
    if (window.isNull() ||
        !waitFor(
            [&]
            {
              return window.isNull() ||
                     (window->mapData() != nullptr &&
                      window->mapData()->readState() == KxQMapData::READ_SUCCEEDED &&
                      window->mapViewWidget()->map()->areMapItemsCreated());
            }))
      return nullptr;
    kxqtest::flushEvents();
    return window.data();
  }

  fwtest::TempDir dir{"fwe_outside_text"};
  std::unique_ptr<fwtest::RobotServer> server;
  std::unique_ptr<fwtest::SimulatedRobot> robot;
  std::unique_ptr<fwtest::RobotFileService> files;
};

/// A small map with a goal named name; with spot, a spot whose arrival
/// list runs the robot task called name instead.
QString mapText(const QString &name, bool spot)
{
  QString text = QStringLiteral("2D-Map-Ex4\n"
                                "MinPos: 0 0\n"
                                "MaxPos: 20000 20000\n"
                                "NumPoints: 2\n"
                                "PointsAreSorted: false\n"
                                "Resolution: 100\n");
  if (spot)
    text += QStringLiteral("Cairn: TaskSpot 1000 1000 0.000000 \"\" ICON \"TS0\"\n"
                           "MapInfo: LocationType \"Name=TaskSpot\" \"Label=Task Spot\" "
                           "\"NameRequired=1\" \"IsData=1\" \"TaskListCount=1\" "
                           "\"TaskListIds=OnArrive\" \"TaskListLabels=OnArrive\"\n"
                           "TaskInfo: TaskDesc \"Name=%1\" \"Desc=Docks\" \"Class=Audio\"\n"
                           "RouteInfo: OnArrive \"TS0\"\n"
                           "RouteInfo: Task \"%1\"\n")
                .arg(name);
  else
    text += QStringLiteral("Cairn: Goal 1000 1000 0.000000 \"\" ICON \"%1\"\n"
                           "MapInfo: GoalType \"Name=Goal\" \"Label=Goal\" "
                           "\"NameRequired=1\"\n"
                           "TaskInfo: GoalTaskDesc \"Name=goto\" \"Desc=Drives to a goal\" "
                           "\"Class=Movement\"\n")
                .arg(name);
  return text + QStringLiteral("DATA\n0 0\n20000 20000\n");
}

/// One place that quotes an outside name: it shows the name and returns
/// what the user reads there, where the name stands so many times.
struct OutsideTextCase
{
  const char *place;
  int times;
  std::function<QString(OutsideTextTest *, const QString &name)> show;
};
} // namespace

TEST_P(OutsideTextTest, ANameThatLooksLikeMarkupReadsAsWritten)
{
  const OutsideTextCase cases[] = {
      {"main window warning: a file that is gone", 1,
       [](OutsideTextTest *self, const QString &name)
       {
         ModalBoxReader reader;
         const QString path = QString::fromStdString(self->dir.dir()) + "/" + name + ".map";
         EXPECT_EQ(nullptr,
                   self->mainWindow()->addEditWindow(path, FWEEditWindow::ADD_ACTION_NONE));
         return reader.shown.value(0);
       }},
      {"transfer progress: the robot's file and the robot", 2,
       [](OutsideTextTest *self, const QString &name)
       {
         KxQFileTransferMgr *mgr = self->connectFileRobot(name);
         if (mgr == nullptr)
           return QString();
         self->dir.write("robot/" + name.toStdString() + ".bin", "1");
         FWEFileTransferProgressDialog progress(QStringLiteral("Progress"), mgr, nullptr);
         self->files->setHoldGets(true);
         mgr->getFile(name + ".bin", QString::fromStdString(self->dir.file("copy.bin")));
         // The dialog shows when the get is pending; its message once it starts.
         EXPECT_TRUE(waitFor(
             [&]
             {
               return self->files->heldGets() == 1 && progress.isVisible() &&
                      !progress.messageLabel()->text().trimmed().isEmpty();
             }));
         const QString shown = shownText(progress.messageLabel());
         self->files->setHoldGets(false);
         self->files->releaseGet();
         return shown;
       }},
      {"notice in plain words: the robot has no audio", 1,
       [](OutsideTextTest *self, const QString &name)
       {
         const int robotId = self->addNamedRobot(name);
         self->mainWindow()->showAudioErrorMessage(robotId);
         return self->noticeText(robotId, FWEMainWindow::AUDIO_ERROR_MESSAGE);
       }},
      {"notice in plain words: the goal is not in the map", 2,
       [](OutsideTextTest *self, const QString &name)
       {
         self->mainWindow()->showLocationErrorMessage(0, name);
         return self->noticeText(0, FWEMainWindow::LOCATION_ERROR_MESSAGE);
       }},
      {"notice in rich text: the robot's battery is low", 1,
       [](OutsideTextTest *self, const QString &name)
       {
         const int robotId = self->addNamedRobot(name);
         self->mainWindow()->showLowVoltageMessage(
             robotId, KxQRobotData::VOLTAGE_TYPE_STATE_OF_CHARGE, 20.0);
         return self->noticeText(robotId, FWEMainWindow::LOW_VOLTAGE_MESSAGE);
       }},
      {"task properties: an inactive map object's tag", 1,
       [](OutsideTextTest *self, const QString &name)
       {
         FWEEditMapWindow *window = self->openMap(QStringLiteral("goal.map"), mapText(name, false));
         if (window == nullptr)
           return QString();
         window->setPaneVisible(FWEEditMapWindow::ROUTE_PANE, true);
         auto *pane = qobject_cast<FWEPaneTasks *>(window->pane(FWEEditMapWindow::ROUTE_PANE));
         FWETaskTreeView *goals =
             pane != nullptr ? pane->findView(false, KxQMapData::GOAL_LIST) : nullptr;
         EXPECT_NE(nullptr, goals);
         if (goals == nullptr)
           return QString();
         EXPECT_EQ(1, goals->model()->rowCount(goals->rootIndex()));
         if (goals->model()->rowCount(goals->rootIndex()) != 1)
           return QString();
         const QModelIndex row = goals->model()->index(0, 0, goals->rootIndex());
         // An object the robot server may activate later.
         static_cast<KxQTaskData *>(
             row.data(KxQTaskModelInterface::TASK_POINTER_ROLE).value<void *>())
             ->setActive(false);
         goals->selectionModel()->select(row, QItemSelectionModel::ClearAndSelect |
                                                  QItemSelectionModel::Rows);
         ModalBoxReader reader;
         goals->taskActions()->handleProperties();
         return reader.shown.value(0);
       }},
      {"map insert: an inserted task left invalid", 1,
       [](OutsideTextTest *self, const QString &name)
       {
         FWEEditMapWindow *window =
             self->openMap(QStringLiteral("open.map"), mapText(QStringLiteral("G1"), false));
         FWEMapInserter *inserter = window != nullptr ? window->mapInserter() : nullptr;
         if (inserter == nullptr)
           return QString();
         const QString insert = QString::fromStdString(self->dir.file("insert.map"));
         QFile out(insert);
         EXPECT_TRUE(out.open(QIODevice::WriteOnly));
         out.write(mapText(name, true).toUtf8());
         out.close();
         inserter->startInsert(insert);
         if (!waitFor([&] { return inserter->insertState() == 1; }))
           return QString();
         // The robot task is not added to the open map: the spot's task is
         // left invalid.
         ModalBoxReader reader(
             [](const QString &text)
             {
               return text.contains(QStringLiteral("robot tasks that do not exist")) ||
                              text.contains(QStringLiteral("has been marked invalid"))
                          ? QMessageBox::No
                          : QMessageBox::Yes;
             });
         QSignalSpy complete(inserter, SIGNAL(insertComplete()));
         inserter->mergeInsert();
         EXPECT_TRUE(waitFor([&] { return complete.count() == 1; }));
         for (const QString &shown : reader.shown)
           if (shown.contains(QStringLiteral("has been marked invalid")))
             return shown;
         return QString();
       }},
      {"toggle tool tip: a map type's name", 1,
       [](OutsideTextTest *, const QString &name)
       {
         KxQAction action(nullptr);
         action.setToggleAction(true);
         action.setToggleToolTips(QStringLiteral("Hide %1 in map").arg(name),
                                  QStringLiteral("Show %1 on map").arg(name));
         return shownText(action.toolTip(), Qt::AutoText);
       }},
  };
  const QString name = QString::fromUtf8(GetParam());
  for (const OutsideTextCase &c : cases)
  {
    SCOPED_TRACE(c.place);
    const QString shown = c.show(this, name);
    EXPECT_EQ(c.times, shown.count(name)) << shown.toStdString();
  }
}

// A tag, and an ampersand alone, which must not come out as an entity.
INSTANTIATE_TEST_SUITE_P(Names, OutsideTextTest, ::testing::Values("<h1>Dock&Go", "Fish&Chips"));
