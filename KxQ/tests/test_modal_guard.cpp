// A box run for a handler, and the window under it that goes while the box
// is up: the guard says whether the handler may go on, and a box of the
// handler's own stack is not deleted with the window. What a quit does to
// the boxes up (a kept one stays, another is closed once), and where it
// may close the windows: at the top-level turn only.

#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQGui/KxQModalGuard.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QEventLoop>
#include <QTimer>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace
{
enum class Box
{
  ON_STACK,
  ON_HEAP
};

enum class Inside
{
  ACCEPT,
  DELETE_LATER_OWNER,
  DELETE_LATER_OTHER,
  DELETE_OWNER_NOW
};

struct GuardCase
{
  const char *name;
  Box box;
  Inside inside;
  bool isAlive;
  int result;
};

class ModalGuardTable : public ::testing::TestWithParam<GuardCase>
{
};

TEST_P(ModalGuardTable, SaysWhetherTheWatchedOutlivedTheBox)
{
  const GuardCase &c = GetParam();
  QPointer<QWidget> owner = new QWidget;
  QPointer<QObject> other = new QObject;
  owner->show();
  kxqtest::whenModal<QDialog>(
      [&c, owner, other](QDialog *dialog)
      {
        switch (c.inside)
        {
        case Inside::ACCEPT:
          dialog->accept();
          break;
        case Inside::DELETE_LATER_OWNER:
          owner->deleteLater();
          break;
        case Inside::DELETE_LATER_OTHER:
          other->deleteLater();
          // The loop ends once the object has gone.
          QObject::connect(other.data(), &QObject::destroyed, dialog, &QDialog::reject);
          break;
        case Inside::DELETE_OWNER_NOW:
          delete owner.data();
          break;
        }
      });
  const KxQModalGuard guard({owner.data(), other.data()});
  int result = -1;
  bool isAlive = false;
  if (c.box == Box::ON_STACK)
  {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Title"), QStringLiteral("Text"),
                    QMessageBox::Ok, owner.data());
    isAlive = guard.exec(box, &result);
  }
  else
  {
    QPointer<QDialog> dialog = new QDialog(owner.data());
    isAlive = guard.exec(dialog.data(), &result);
    if (!dialog.isNull())
      delete dialog.data();
  }
  EXPECT_EQ(c.isAlive, isAlive);
  EXPECT_EQ(c.isAlive, guard.isAlive());
  EXPECT_EQ(c.result, result);
  delete owner.data();
  delete other.data();
  kxqtest::flushEvents();
}

// A window that goes ends its dialogs' loops as rejected.
INSTANTIATE_TEST_SUITE_P(
    Boxes, ModalGuardTable,
    ::testing::Values(
        GuardCase{"StackBoxAnswered", Box::ON_STACK, Inside::ACCEPT, true, QDialog::Accepted},
        GuardCase{"HeapDialogAnswered", Box::ON_HEAP, Inside::ACCEPT, true, QDialog::Accepted},
        GuardCase{"StackBoxOwnerGoesLater", Box::ON_STACK, Inside::DELETE_LATER_OWNER, false,
                  QDialog::Rejected},
        GuardCase{"HeapDialogOwnerGoesLater", Box::ON_HEAP, Inside::DELETE_LATER_OWNER, false,
                  QDialog::Rejected},
        GuardCase{"StackBoxOtherWatchedGoes", Box::ON_STACK, Inside::DELETE_LATER_OTHER, false,
                  QDialog::Rejected},
        GuardCase{"HeapDialogOwnerDeletedAtOnce", Box::ON_HEAP, Inside::DELETE_OWNER_NOW, false,
                  QDialog::Rejected}),
    [](const ::testing::TestParamInfo<GuardCase> &info) { return std::string(info.param.name); });

TEST(ModalGuard, NullOwnersAreLeftOut)
{
  const KxQModalGuard guard({nullptr});
  EXPECT_TRUE(guard.isAlive());
  int result = -1;
  EXPECT_TRUE(guard.exec(static_cast<QDialog *>(nullptr), &result));
  EXPECT_EQ(QDialog::Rejected, result);
}
// --- the quit -------------------------------------------------------------

/// A dialog that counts the closes asked of it; one that refuses stays up.
class CountingDialog : public QDialog
{
public:
  explicit CountingDialog(bool isRefusing) : myIsRefusing(isRefusing) {}
  int closes = 0;

protected:
  void closeEvent(QCloseEvent *event) override
  {
    ++closes;
    if (myIsRefusing)
      event->ignore();
    else
      QDialog::closeEvent(event);
  }

private:
  bool myIsRefusing;
};

/// Runs the handler as the application runs one: in the handler of an
/// event of the top-level loop.
void runAsHandler(const std::function<void()> &handler)
{
  QEventLoop top;
  QTimer::singleShot(0, &top,
                     [&]
                     {
                       handler();
                       top.quit();
                     });
  top.exec();
}

enum class Kept
{
  NO,
  MARKED,
  SCOPE
};

struct QuitCase
{
  const char *name;
  Kept kept;
  bool isRefusing;
  /// Closes asked of the box by three steps of the quit.
  int closes;
  bool isUpAfterTheQuit;
};

class ModalQuitTable : public ::testing::TestWithParam<QuitCase>
{
};

// Three steps of a quit while a handler's box is up, then the user's answer
// where the box is still up; once the handler's box has returned, the quit
// may close the windows.
TEST_P(ModalQuitTable, AKeptBoxStaysAnOtherIsClosedOnce)
{
  const QuitCase &c = GetParam();
  QWidget owner;
  owner.show();
  CountingDialog box(c.isRefusing);
  box.setParent(&owner, box.windowFlags());
  if (c.kept == Kept::MARKED)
    KxQModalGuard::keepThroughQuit(&box);
  std::unique_ptr<KxQModalGuard::KeptScope> scope(
      c.kept == Kept::SCOPE ? new KxQModalGuard::KeptScope : nullptr);
  std::vector<bool> steps;
  bool isAwaited = false;
  bool isUpAfterTheQuit = false;
  int result = -1;
  bool isEndedAfter = false;
  runAsHandler(
      [&]
      {
        QTimer quit;
        QObject::connect(&quit, &QTimer::timeout,
                         [&]
                         {
                           if (steps.size() < 3)
                           {
                             steps.push_back(KxQModalGuard::endModalsForQuit());
                             if (steps.size() == 1)
                               isAwaited = KxQModalGuard::isAnswerAwaited();
                             return;
                           }
                           quit.stop();
                           isUpAfterTheQuit = box.isVisible();
                           if (isUpAfterTheQuit)
                             box.accept();
                         });
        quit.start(0);
        KxQModalGuard::exec(&box, &owner, &result);
        quit.stop();
        scope.reset();
        // Back in the handler, at the top-level turn, with nothing modal up.
        isEndedAfter = KxQModalGuard::endModalsForQuit();
      });
  EXPECT_EQ(c.closes, box.closes);
  EXPECT_EQ(c.isUpAfterTheQuit, isUpAfterTheQuit);
  EXPECT_EQ(c.isUpAfterTheQuit ? QDialog::Accepted : QDialog::Rejected, result);
  // While the box or its loop is there, the windows stay.
  EXPECT_EQ(std::vector<bool>(steps.size(), false), steps);
  EXPECT_EQ(c.kept != Kept::NO, isAwaited);
  EXPECT_TRUE(isEndedAfter);
  EXPECT_FALSE(KxQModalGuard::isAnswerAwaited());
}

INSTANTIATE_TEST_SUITE_P(Boxes, ModalQuitTable,
                         ::testing::Values(QuitCase{"Unkept", Kept::NO, false, 1, false},
                                           QuitCase{"UnkeptRefusing", Kept::NO, true, 1, true},
                                           QuitCase{"Kept", Kept::MARKED, false, 0, true},
                                           QuitCase{"UnderAKeptScope", Kept::SCOPE, false, 0,
                                                    true}),
                         [](const ::testing::TestParamInfo<QuitCase> &info)
                         { return std::string(info.param.name); });

enum class Where
{
  TOP_LEVEL_TURN,
  HANDLERS_PROCESS_EVENTS,
  NESTED_LOOP
};

struct TurnCase
{
  const char *name;
  Where where;
  bool isEnded;
};

class ModalQuitTurnTable : public ::testing::TestWithParam<TurnCase>
{
};

// With nothing modal up, the quit may close the windows only from the
// top-level loop's own turn: not from an event that a handler's own
// processEvents() delivers (a map build that yields, a wait on a robot),
// nor from a nested loop, whose callers go on once they return.
TEST_P(ModalQuitTurnTable, TheWindowsMayCloseAtTheTopLevelTurnOnly)
{
  const TurnCase &c = GetParam();
  bool isEnded = !c.isEnded;
  bool isAsked = false;
  QEventLoop *nested = nullptr;
  const auto ask = [&]
  {
    isEnded = KxQModalGuard::endModalsForQuit();
    isAsked = true;
    if (nested != nullptr)
      nested->quit();
  };
  runAsHandler(
      [&]
      {
        if (c.where == Where::TOP_LEVEL_TURN)
        {
          ask();
          return;
        }
        QTimer::singleShot(0, ask);
        if (c.where == Where::HANDLERS_PROCESS_EVENTS)
          ASSERT_TRUE(kxqtest::waitFor([&] { return isAsked; }));
        else
        {
          QEventLoop loop;
          nested = &loop;
          loop.exec();
          nested = nullptr;
        }
      });
  ASSERT_TRUE(isAsked);
  EXPECT_EQ(c.isEnded, isEnded);
}

INSTANTIATE_TEST_SUITE_P(Turns, ModalQuitTurnTable,
                         ::testing::Values(TurnCase{"TopLevelTurn", Where::TOP_LEVEL_TURN, true},
                                           TurnCase{"HandlersProcessEvents",
                                                    Where::HANDLERS_PROCESS_EVENTS, false},
                                           TurnCase{"NestedLoop", Where::NESTED_LOOP, false}),
                         [](const ::testing::TestParamInfo<TurnCase> &info)
                         { return std::string(info.param.name); });

// A dialog shown as a window and waited for in a loop of its own: a quit
// closes it once, which ends the wait; a kept one stays.
TEST(ModalQuit, ADialogAWaitRunsForIsClosedOnceUnlessKept)
{
  for (bool isKept : {false, true})
  {
    SCOPED_TRACE(isKept);
    CountingDialog dialog(false);
    if (isKept)
      KxQModalGuard::keepThroughQuit(&dialog);
    int steps = 0;
    runAsHandler(
        [&]
        {
          dialog.show();
          QEventLoop wait;
          QObject::connect(&dialog, &QDialog::finished, &wait, &QEventLoop::quit);
          QTimer quit;
          QObject::connect(&quit, &QTimer::timeout,
                           [&]
                           {
                             EXPECT_FALSE(KxQModalGuard::endModalsForQuit());
                             if (++steps == 3)
                               dialog.accept();
                           });
          quit.start(0);
          wait.exec();
        });
    EXPECT_EQ(isKept ? 0 : 1, dialog.closes);
    if (isKept)
    {
      EXPECT_EQ(3, steps);
    }
    EXPECT_EQ(isKept ? QDialog::Accepted : QDialog::Rejected, dialog.result());
  }
}
} // namespace
