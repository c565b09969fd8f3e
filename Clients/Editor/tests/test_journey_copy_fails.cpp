// A robot's edited map or configuration whose robot has gone asks whether
// to keep a local copy, end to end in the application's main window and
// its own event loop. The copy, written into a folder the user may not
// write to or onto a full disk, fails with its cause told, and the
// question comes back until a copy is written, also under SIGTERM, which
// ends the application only after that. Each quit is a suite of its own: a
// process quits its application once.
#include "journey_app_support.h"
#include "journey_map_robot.h"
#include "journey_quit_support.h"
#include "journey_robot_support.h"

#include "FWEConfig/FWEEditConfigWindow.h"
#include "FWEConfig/FWEStoreConfigDialog.h"
#include "FWEGui/FWEMainWindow.h"

#include "fwtesting/TestUtil.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>

#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace journeycopyfails
{
using namespace journeyquitrobots;

const char *const LOST_QUESTION = "FWEActionsRobotServerSaveCopyMsgBox";
const char *const LOST_NOTICE = "FWEActionsRobotServerDisconnectMsgBox";
const char *const AGAIN_QUESTION = "FWEActionsRobotServerSaveAgainMsgBox";

/// What the gone robot's window holds.
enum class Kind
{
  MAP,
  CONFIG
};

/// Where the first copy is to go.
enum class Folder
{
  /// A folder the user may not write to.
  READ_ONLY,
  /// A disk that fills up as the copy is written.
  FULL
};

const char *nameOf(Kind kind)
{
  return kind == Kind::MAP ? "map" : "configuration";
}

const char *nameOf(Folder folder)
{
  return folder == Folder::READ_ONLY ? "a read-only folder" : "a full disk";
}

/// The box in which the window tells why a write failed.
QMessageBox *failureBox()
{
  for (const char *name :
       {"FWEEditMapWindowWarningMsgBox", "FWEEditConfigWindowSaveFileErrorMsgBox"})
    if (QMessageBox *box = visibleBox(name))
      return box;
  return nullptr;
}

/// A robot's window of that kind, edited; its robot then goes.
struct EditedWindow
{
  EditedWindow(MapRobot &robot, Kind kind)
  {
    if (kind == Kind::CONFIG)
    {
      isEdited = connectAndEditConfig(robot) != nullptr;
      return;
    }
    const EditedRobotMap map = connectAndEditMap(robot);
    isEdited = map.isEdited();
    movedX = map.movedX;
  }

  bool isEdited = false;
  /// The map's Shelf goal where the edit left it.
  double movedX = -1;
};

/// The first copy's write fails in the folder: while it lives, the process
/// acts as a user who may not write there, or its files cannot grow.
class FailingWrite
{
public:
  FailingWrite(Folder folder, const QString &path)
  {
    if (folder == Folder::READ_ONLY)
    {
      ::chmod(QFile::encodeName(path).constData(), 0555);
      myUser.reset(new fwtest::Unprivileged());
    }
    else
    {
      myLimit.reset(new fwtest::FileSizeLimit(16));
    }
  }

private:
  std::unique_ptr<fwtest::Unprivileged> myUser;
  std::unique_ptr<fwtest::FileSizeLimit> myLimit;
};

/// What one journey met, in order ("question", "Save As", "failed"), and
/// the cause the failure told.
struct CopyAnswers
{
  QStringList met;
  QString failure;
  /// The quit's turns the first question stayed up for before its answer.
  int ticksKept = 0;
  /// What the first Save As offered: its name and file type.
  QString suggested;
  QString filter;
};

/// Answers the gone robot's window from a journey::Poll: Yes to keep a
/// copy, the first Save As into the failing folder, the second into the
/// sound one; the configuration's sections all, and no other type. With a
/// quit, SIGTERM comes while the first question is up, and the question is
/// answered a quarter of a second of the quit's turns later.
class CopyAnswerer
{
public:
  CopyAnswerer(Kind kind, Folder folder, bool isQuit, const QString &bad, const QString &good)
      : myKind(kind), myFolder(folder), myIsQuit(isQuit), myBad(bad), myGood(good)
  {
  }

  void step()
  {
    if (QMessageBox *notice = visibleBox(LOST_NOTICE))
      clickButton(notice, QStringLiteral("OK"));
    if (QMessageBox *again = visibleBox(AGAIN_QUESTION))
      clickButton(again, QStringLiteral("No"));
    if (QMessageBox *box = failureBox())
    {
      // Told: the folder is as it was again.
      myFailing.reset();
      if (answers.failure.isEmpty())
        answers.met << QStringLiteral("failed");
      answers.failure = box->text();
      // Read for a few turns, as a user reads it.
      if (++myTicksRead < 5)
        return;
      journeyapp::keepBoxShot(box,
                              QStringLiteral("journey_copy_fails_%1_cause").arg(nameOf(myKind)));
      clickButton(box, QStringLiteral("OK"));
      return;
    }
    QWidget *modal = QApplication::activeModalWidget();
    if (auto *sections = qobject_cast<FWEStoreConfigDialog *>(modal))
    {
      // The configuration's copy is written once its sections are chosen.
      if (mySaveAsCount == 1 && myFailing == nullptr)
        myFailing.reset(new FailingWrite(myFolder, QFileInfo(myBad).path()));
      if (auto *buttons = sections->findChild<QDialogButtonBox *>())
        for (QAbstractButton *button : buttons->buttons())
          if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
          {
            button->click();
            return;
          }
      return;
    }
    if (auto *dialog = qobject_cast<QFileDialog *>(modal))
    {
      if (!dialog->isVisible())
        return;
      answers.met << QStringLiteral("Save As");
      if (++mySaveAsCount == 1)
      {
        if (auto *nameBox = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
          answers.suggested = nameBox->text();
        answers.filter = dialog->selectedNameFilter();
      }
      if (mySaveAsCount == 1 && myKind == Kind::MAP)
        myFailing.reset(new FailingWrite(myFolder, QFileInfo(myBad).path()));
      journeyapp::acceptFileDialog(dialog, mySaveAsCount == 1 ? myBad : myGood);
      return;
    }
    QMessageBox *question = visibleBox(LOST_QUESTION);
    if (question == nullptr || question != modal)
      return;
    if (question != myAsked.data())
    {
      myAsked = question;
      answers.met << QStringLiteral("question");
      if (answers.met.size() == 1 && myIsQuit)
        ::raise(SIGTERM);
    }
    // The first question a quarter of a second of turns (the quit's ones
    // under SIGTERM), then its picture, as it is drawn by then.
    if (answers.met.size() == 1 && ++answers.ticksKept < 25)
      return;
    if (answers.met.size() == 1)
      journeyapp::keepBoxShot(question,
                              QStringLiteral("journey_copy_fails_%1_question").arg(nameOf(myKind)));
    clickButton(question, QStringLiteral("Yes"));
  }

  CopyAnswers answers;

private:
  Kind myKind;
  Folder myFolder;
  bool myIsQuit;
  QString myBad;
  QString myGood;
  int mySaveAsCount = 0;
  int myTicksRead = 0;
  QPointer<QMessageBox> myAsked;
  std::unique_ptr<FailingWrite> myFailing;
};

/// The entries of a folder, hidden ones (a save's temporary files) too.
QStringList entriesOf(const QString &folder)
{
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

/// Acting as a user who may not write to a folder, Qt notes that it cannot
/// watch the test's private folders meanwhile.
void allowWatchNote(journeyapp::WarningTrap &trap)
{
  trap.allow(QStringLiteral("inotify_add_watch("),
             QStringLiteral("while the journey acts as another user, Qt cannot watch the "
                            "test's private folders"));
  trap.allow(QStringLiteral("FWEEditMapWindow::handleMapDataSaveComplete()"),
             QStringLiteral("a failed save is logged with its reason"));
}

/// The gone robot's edited window asks whether to keep a local copy; the
/// first copy fails in the folder, its cause is told, the question comes
/// back and the second copy, into a sound folder, holds the edit. With a
/// quit (SIGTERM while the question is up) the application ends after that
/// copy; without, the window closes and the application goes on. The main
/// window is up.
void copyIntoAFailingFolder(Kind kind, Folder folder, bool isQuit, journeyapp::WarningTrap &trap)
{
  SCOPED_TRACE(std::string(nameOf(kind)) + " into " + nameOf(folder) + (isQuit ? ", SIGTERM" : ""));
  trap.stage(QStringLiteral("%1 into %2").arg(nameOf(kind), nameOf(folder)));
  FWEMainWindow *main = FWEMainWindow::getIt();
  MapRobot robot;
  const EditedWindow edited(robot, kind);
  ASSERT_TRUE(edited.isEdited) << "the robot's window was not shown, or took no edit";

  fwtest::TempDir saved("fwe_journey_copy_fails");
  const QString bad = QString::fromStdString(saved.file("bad"));
  const QString good = QString::fromStdString(saved.file("good"));
  ASSERT_TRUE(QDir().mkpath(bad) && QDir().mkpath(good));
  fwtest::Unprivileged::openToOthers(saved.path());
  fwtest::Unprivileged::openToOthers(bad.toStdString());
  const QString name = kind == Kind::MAP ? QStringLiteral("kept.map") : QStringLiteral("kept.p");
  CopyAnswerer answerer(kind, folder, isQuit, bad + QLatin1Char('/') + name,
                        good + QLatin1Char('/') + name);
  journey::Poll step([&] { answerer.step(); });
  int exitCode = -1;
  if (isQuit)
  {
    exitCode = journeyapp::runApplication([&] { robot.server.shutdownAll(); }, 60000);
  }
  else
  {
    robot.server.shutdownAll();
    EXPECT_TRUE(kxqtest::waitFor([] { return journeyapp::openEditWindows().isEmpty(); }, 60000))
        << "the gone robot's window stayed";
    journey::connectBar()->serverComboBox()->setEditText(QString());
  }
  ::chmod(QFile::encodeName(bad).constData(), 0755);
  const CopyAnswers &answers = answerer.answers;
  std::printf("%s into %s%s: %s; the cause told: %s\n", nameOf(kind), nameOf(folder),
              isQuit ? " under SIGTERM" : "",
              answers.met.join(QStringLiteral(", ")).toUtf8().constData(),
              answers.failure.simplified().toUtf8().constData());
  std::fflush(stdout);
  EXPECT_EQ("question, Save As, failed, question, Save As",
            answers.met.join(QStringLiteral(", ")).toStdString())
      << "a failed copy was taken for written, or the question did not come back";
  const int error = folder == Folder::READ_ONLY ? EACCES : EFBIG;
  EXPECT_TRUE(answers.failure.contains(QString::fromLocal8Bit(std::strerror(error))))
      << answers.failure.toStdString();
  EXPECT_TRUE(entriesOf(bad).isEmpty()) << entriesOf(bad).join(' ').toStdString();
  const QString copy = good + QLatin1Char('/') + name;
  if (kind == Kind::MAP)
    EXPECT_NEAR(edited.movedX, storedGoalX(copy.toStdString(), "Shelf"), 1.0)
        << "the local copy lacks the edit";
  else
  {
    EXPECT_TRUE(journeyapp::fileBytes(copy).contains("other.map"))
        << "the local copy lacks the edit";
    // Named after the robot, as a configuration.
    EXPECT_EQ(QStringLiteral("127.0.0.1_%1.p").arg(robot.server.port()).toStdString(),
              answers.suggested.toStdString());
    EXPECT_EQ("Robot Configuration (*.p)", answers.filter.toStdString());
  }
  if (isQuit)
  {
    EXPECT_EQ(0, exitCode) << "99: the quit was lost";
    EXPECT_FALSE(main->isVisible());
    EXPECT_EQ(25, answers.ticksKept) << "the quit answered the question for the user";
  }
  else
  {
    EXPECT_TRUE(main->isVisible());
    EXPECT_FALSE(main->isQuitRequested());
  }
}

/// The copy under SIGTERM, in a process of its own.
void quitWhileTheCopyFails(Kind kind, Folder folder)
{
  EndWatch end;
  allowWatchNote(end.trap);
  kxqtest::resetEnv(QStringLiteral("JourneyCopyFails"));
  journey::showMainWindow();
  copyIntoAFailingFolder(kind, folder, true, end.trap);
  end.expectEndedByShutdown();
  EXPECT_TRUE(end.trap.isClean()) << end.trap.warnings().toStdString();
}

const Kind KINDS[] = {Kind::MAP, Kind::CONFIG};
const Folder FOLDERS[] = {Folder::READ_ONLY, Folder::FULL};

/// Each quit a suite of its own.
bool registerQuitCopies()
{
  for (Kind kind : KINDS)
    for (Folder folder : FOLDERS)
      registerJourney(std::string("JourneyCopyFails") + (kind == Kind::MAP ? "Map" : "Config") +
                          (folder == Folder::READ_ONLY ? "ReadOnly" : "Full") + "Signal",
                      "SigtermWhileTheLostRobotAsksWaitsForAWrittenCopy",
                      [kind, folder] { quitWhileTheCopyFails(kind, folder); });
  return true;
}
} // namespace journeycopyfails

using namespace journeycopyfails;

[[maybe_unused]] const bool ARE_COPY_QUITS_REGISTERED = registerQuitCopies();

TEST(JourneyCopyFails, AFailedCopyTellsItsCauseAndTheQuestionComesBack)
{
  journeyapp::WarningTrap trap;
  journeyquitrobots::allowXServerFocusNote(trap);
  allowWatchNote(trap);
  kxqtest::resetEnv(QStringLiteral("JourneyCopyFails"));
  journey::showMainWindow();
  for (Kind kind : KINDS)
    for (Folder folder : FOLDERS)
      copyIntoAFailingFolder(kind, folder, false, trap);
  EXPECT_TRUE(trap.isClean()) << trap.warnings().toStdString();
}
