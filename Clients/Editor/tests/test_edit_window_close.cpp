// The close question of an edit window, case by case: a window that is
// modified always asks before it closes. Where it can save, Save; where it
// cannot just now, a copy (Save As), whose Cancel asks again; while work of
// its own keeps it from saving, the close waits for that work and asks at
// its end. As its robot ends, the same question offers a copy without a
// Cancel. A save or copy that fails (its cause told) asks again, and a
// question whose window stops being modified withdraws itself. An
// unmodified window closes without a word.
#include "FWECommand/FWECommand.h"
#include "FWECommand/FWEUndoStack.h"
#include "FWECore/FWEEditWindow.h"
#include "FWECore/FWEFileFormats.h"
#include "FWEGui/FWEMainWindow.h"
#include "fwe_open_windows.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <cctype>
#include <deque>
#include <functional>
#include <utility>

namespace
{
const QString CLOSE_FORMAT = QStringLiteral("CloseDoc");
const QString CLOSE_EXTENSION = QStringLiteral(".fwclose");

/// What a window did, kept past its end.
struct Record
{
  int saves = 0;
  int discards = 0;
  int copies = 0;
};

/// A document window whose ability to save and whose own work the test
/// sets; its save ends one loop turn later, as a real save does, and its
/// Save As writes the copy at once.
class CloseDocWindow : public FWEEditWindow
{
  Q_OBJECT

public:
  CloseDocWindow(const QString &path, bool isNew)
      : FWEEditWindow(path, nullptr, "CloseDocWindow", isNew)
  {
  }

  QString fileFormat() override { return CLOSE_FORMAT; }
  int remoteTargetType() override { return FWEFileFormats::MAP_TARGET; }
  bool isSearchable() override { return false; }
  QWidget *searchOptions() override { return nullptr; }
  QWidget *searchResults() override { return nullptr; }
  bool canSave() override { return isSavable && waitText.isEmpty(); }
  QString closeWaitText() override { return waitText; }

  void edit() { undoStack()->push(new FWECommand(QStringLiteral("Edit"), FWECommand::MAP_DATA)); }
  /// The work the close waited for ends.
  void endWork()
  {
    waitText.clear();
    resumeWaitingClose();
  }

  void save() override
  {
    QTimer::singleShot(0, this,
                       [this]
                       {
                         if (isWriteFailing)
                         {
                           isWriteFailing = false;
                           tellWriteFailed();
                           askAgainAfterFailedSave();
                           return;
                         }
                         undoStack()->setClean();
                         ++record->saves;
                         if (isCloseRequested())
                           QCoreApplication::postEvent(
                               this, new KxQCustomEvent(CLOSE_REQUEST_EVENT_TYPE));
                       });
  }
  /// The copy's write ends in waitForSave, as a real window's writer does.
  int saveAs(const QString &path, const QString &, const QString &, const QString &, bool) override
  {
    myCopyPath = path;
    return 0;
  }
  bool waitForSave() override
  {
    if (isWriteFailing)
    {
      isWriteFailing = false;
      tellWriteFailed();
      return false;
    }
    QFile file(myCopyPath);
    if (!file.open(QIODevice::WriteOnly) || file.write("copy") != 4)
      return false;
    ++record->copies;
    return true;
  }
  void discardChanges() override { ++record->discards; }

  bool isSavable = true;
  /// The next write (a save or a copy) fails.
  bool isWriteFailing = false;
  QString waitText;
  Record *record = nullptr;

private:
  /// A failed write's cause, as the real windows tell it.
  void tellWriteFailed()
  {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("CloseDoc"),
                    QStringLiteral("No space left on device"), QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("write failed"));
    box.exec();
  }

  QString myCopyPath;
};

FWEEditWindow *makeCloseDoc(const QString &path, bool isNew, const QString &,
                            FWEEditWindow::EditWindowAddAction)
{
  return new CloseDocWindow(path, isNew);
}

/// Answers what comes up modally, in order: a message box by a button's
/// text ("Yes", "No", "Cancel", "OK"), the Save As by "save" (into the
/// folder given) or "cancel"; "clean" answers nothing but runs whenClean
/// (the window's save ends meanwhile). Notes what asked: "save" (the Save
/// question), "copy" (the copy question), "robot" (the one as the robot
/// ends), "Save As", or another box's name.
class Answers
{
public:
  Answers(std::initializer_list<const char *> answers, const QString &folder,
          std::function<void()> whenClean = {})
      : myFolder(folder), myWhenClean(std::move(whenClean))
  {
    for (const char *answer : answers)
      myAnswers.push_back(QString::fromLatin1(answer));
    QObject::connect(&myTimer, &QTimer::timeout, [this] { answer(); });
    myTimer.start(5);
  }

  QStringList questions;

private:
  void answer()
  {
    QWidget *modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible())
      return;
    // One more than was answered for is noted and closed, as Esc closes it.
    if (myAnswers.empty())
    {
      questions << QStringLiteral("unasked-for ") + modal->objectName();
      if (auto *dialog = qobject_cast<QDialog *>(modal))
        dialog->reject();
      return;
    }
    const QString next = myAnswers.front();
    if (auto *box = qobject_cast<QMessageBox *>(modal))
    {
      if (box == myHeld.data())
        return;
      myAnswers.pop_front();
      const QString name = box->objectName();
      questions << (name == QLatin1String("FWEEditWindowSaveQueryMsgBox") ? QStringLiteral("save")
                    : name == QLatin1String("FWEEditWindowSaveCopyQueryMsgBox")
                        ? QStringLiteral("copy")
                    : name == QLatin1String("FWEActionsRobotServerSaveCopyMsgBox")
                        ? QStringLiteral("robot")
                        : name);
      if (next == QLatin1String("clean"))
      {
        // Left up: the question must go by itself.
        myHeld = box;
        myWhenClean();
        return;
      }
      for (QAbstractButton *button : box->buttons())
        if (button->text().remove('&') == next)
        {
          button->click();
          return;
        }
      box->reject();
      return;
    }
    auto *dialog = qobject_cast<QFileDialog *>(modal);
    if (dialog == nullptr)
      return;
    myAnswers.pop_front();
    questions << QStringLiteral("Save As");
    if (next == QLatin1String("save"))
    {
      kxqtest::chooseInFileDialog(dialog, myFolder + QStringLiteral("/copy.fwclose"));
      if (auto *buttons = dialog->findChild<QDialogButtonBox *>())
        for (QAbstractButton *button : buttons->buttons())
          if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
          {
            button->click();
            return;
          }
    }
    dialog->reject();
  }

  QString myFolder;
  std::function<void()> myWhenClean;
  std::deque<QString> myAnswers;
  QPointer<QMessageBox> myHeld;
  QTimer myTimer;
};

/// The window as it is when its close is asked for.
enum class Before
{
  UNMODIFIED,
  UNMODIFIED_UNSAVABLE,
  MODIFIED,
  /// Modified, and it cannot save just now (its robot is gone).
  MODIFIED_UNSAVABLE,
  /// Modified, with work of its own under way that ends after the close
  /// (the answers follow its end).
  MODIFIED_WORKING,
  /// Modified, and its next write fails.
  MODIFIED_WRITE_FAILS,
  MODIFIED_UNSAVABLE_WRITE_FAILS
};

/// How the close is asked for.
enum class Closer
{
  /// The window's own close (its button, Ctrl+W, a quit).
  WINDOW,
  /// Its robot ends (a restart, the connection lost).
  ROBOT_ENDS
};

/// One close of a window: the answers given, the questions seen (with the
/// Save As), and what came of it ("closed" or "stays", then what it did:
/// "saved", "copied", "discarded", "cancelled").
struct CloseCase
{
  const char *name;
  Before before;
  std::initializer_list<const char *> answers;
  const char *questions;
  const char *outcome;
  Closer closer = Closer::WINDOW;
};

const CloseCase CASES[] = {
    {"unmodified", Before::UNMODIFIED, {}, "", "closed"},
    {"unmodified, cannot save now", Before::UNMODIFIED_UNSAVABLE, {}, "", "closed"},
    {"modified, Save", Before::MODIFIED, {"Yes"}, "save", "closed, saved"},
    {"modified, No", Before::MODIFIED, {"No"}, "save", "closed, discarded"},
    {"modified, Cancel", Before::MODIFIED, {"Cancel"}, "save", "stays, cancelled"},
    {"cannot save now, a copy",
     Before::MODIFIED_UNSAVABLE,
     {"Yes", "save"},
     "copy, Save As",
     "closed, copied"},
    {"cannot save now, the copy's Save As cancelled, then No",
     Before::MODIFIED_UNSAVABLE,
     {"Yes", "cancel", "No"},
     "copy, Save As, copy",
     "closed, discarded"},
    {"cannot save now, Cancel", Before::MODIFIED_UNSAVABLE, {"Cancel"}, "copy", "stays, cancelled"},
    {"its work under way, then Save", Before::MODIFIED_WORKING, {"Yes"}, "save", "closed, saved"},
    {"modified, the Save fails, then No",
     Before::MODIFIED_WRITE_FAILS,
     {"Yes", "OK", "No"},
     "save, write failed, save",
     "closed, discarded"},
    {"cannot save now, the copy fails, then a copy",
     Before::MODIFIED_UNSAVABLE_WRITE_FAILS,
     {"Yes", "save", "OK", "Yes", "save"},
     "copy, Save As, write failed, copy, Save As",
     "closed, copied"},
    {"modified, saved elsewhere while it asks", Before::MODIFIED, {"clean"}, "save", "closed"},
    {"cannot save now, saved elsewhere while it asks",
     Before::MODIFIED_UNSAVABLE,
     {"clean"},
     "copy",
     "closed"},
    {"its robot ends, unmodified", Before::UNMODIFIED, {}, "", "closed", Closer::ROBOT_ENDS},
    {"its robot ends, a copy",
     Before::MODIFIED,
     {"Yes", "save"},
     "robot, Save As",
     "closed, copied",
     Closer::ROBOT_ENDS},
    {"its robot ends, the copy's Save As cancelled, then No",
     Before::MODIFIED_UNSAVABLE,
     {"Yes", "cancel", "No"},
     "robot, Save As, robot",
     "closed, discarded",
     Closer::ROBOT_ENDS},
    {"its robot ends, the copy fails, then No",
     Before::MODIFIED_WRITE_FAILS,
     {"Yes", "save", "OK", "No"},
     "robot, Save As, write failed, robot",
     "closed, discarded",
     Closer::ROBOT_ENDS},
    {"its robot ends, saved elsewhere while it asks",
     Before::MODIFIED,
     {"clean"},
     "robot",
     "closed",
     Closer::ROBOT_ENDS},
};

class EditWindowClose : public ::testing::TestWithParam<CloseCase>
{
protected:
  static void SetUpTestSuite()
  {
    FWEMainWindow::registerEditWindowKind(CLOSE_FORMAT, CLOSE_EXTENSION, makeCloseDoc);
    FWEMainWindow::getIt()->show();
    kxqtest::flushEvents();
  }
  static void TearDownTestSuite() { FWEMainWindow::unregisterEditWindowKind(CLOSE_FORMAT); }
  void TearDown() override { ASSERT_TRUE(fwetest::closeEditWindowsUnasked()); }

  QTemporaryDir myDir;
};

TEST_P(EditWindowClose, AModifiedWindowAlwaysAsks)
{
  const CloseCase &c = GetParam();
  const QString path = myDir.filePath(QStringLiteral("doc") + CLOSE_EXTENSION);
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  auto *doc = qobject_cast<CloseDocWindow *>(
      FWEMainWindow::getIt()->addEditWindow(path, FWEEditWindow::ADD_ACTION_NONE));
  ASSERT_NE(nullptr, doc);
  QPointer<CloseDocWindow> window(doc);
  QSignalSpy cancelling(doc, &FWEEditWindow::cancellingClose);
  Record record;
  doc->record = &record;
  if (c.before != Before::UNMODIFIED && c.before != Before::UNMODIFIED_UNSAVABLE)
    doc->edit();
  doc->isSavable = c.before != Before::UNMODIFIED_UNSAVABLE &&
                   c.before != Before::MODIFIED_UNSAVABLE &&
                   c.before != Before::MODIFIED_UNSAVABLE_WRITE_FAILS;
  doc->isWriteFailing = c.before == Before::MODIFIED_WRITE_FAILS ||
                        c.before == Before::MODIFIED_UNSAVABLE_WRITE_FAILS;
  if (c.before == Before::MODIFIED_WORKING)
    doc->waitText = QStringLiteral("doc.fwclose closes once its work has ended.");

  Answers answers(c.answers, myDir.path(), [doc] { doc->undoStack()->setClean(); });
  if (c.closer == Closer::ROBOT_ENDS)
    doc->closeAsRobotEnds(QStringLiteral("r470"));
  else
    doc->close();
  kxqtest::flushEvents();
  if (c.before == Before::MODIFIED_WORKING)
  {
    // Nothing is asked while the work goes on; its end brings the question.
    ASSERT_FALSE(window.isNull()) << "closed while its work went on";
    EXPECT_TRUE(answers.questions.isEmpty());
    EXPECT_TRUE(doc->isModified());
    doc->endWork();
  }
  // A window that closes may do so a loop turn after its last answer (its
  // save ends then).
  if (std::string(c.outcome).rfind("closed", 0) == 0)
    kxqtest::waitFor([&] { return window.isNull(); });
  kxqtest::flushEvents();
  QStringList outcome{window.isNull() ? QStringLiteral("closed") : QStringLiteral("stays")};
  if (record.saves > 0)
    outcome << QStringLiteral("saved");
  if (record.copies > 0 && QFile::exists(myDir.filePath(QStringLiteral("copy.fwclose"))))
    outcome << QStringLiteral("copied");
  if (record.discards > 0)
    outcome << QStringLiteral("discarded");
  if (cancelling.count() > 0)
    outcome << QStringLiteral("cancelled");
  EXPECT_EQ(std::string(c.questions), answers.questions.join(", ").toStdString());
  EXPECT_EQ(std::string(c.outcome), outcome.join(", ").toStdString());
  EXPECT_LE(record.saves + record.copies + record.discards + cancelling.count(), 1);
  if (!window.isNull())
    window->record = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Cases, EditWindowClose, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<CloseCase> &info)
                         {
                           std::string name;
                           for (const char *p = info.param.name; *p != '\0'; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });
} // namespace

#include "test_edit_window_close.moc"
