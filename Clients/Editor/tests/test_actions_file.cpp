// The File and Edit action sets on a window kind made for the tests: the
// order of a multi-file open, Save without a target, the questions and
// results of Save As, the import action, Undo texts, Search and the edit
// tool bar.
#include "FWECommand/FWECommand.h"
#include "FWECommand/FWEUndoStack.h"
#include "FWECore/FWEEditWindow.h"
#include "FWECore/FWEFileFormats.h"
#include "FWEGui/FWEActionsEdit.h"
#include "FWEGui/FWEActionsFile.h"
#include "FWEGui/FWEEditSearchDialog.h"
#include "FWEGui/FWEMainWindow.h"
#include "KxQGui/KxQAction.h"
#include "KxQGui/KxQToolBar.h"
#include "fwtesting/qt/KxQTestUtil.h"
#include "fwe_open_windows.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>

#include <deque>

using kxqtest::flushEvents;
using kxqtest::waitFor;

namespace
{
const QString ACT_FORMAT = QStringLiteral("ActDoc");
const QString ACT_EXTENSION = QStringLiteral(".fwact");

struct ActOpenRecord
{
  QString name;
  int addAction;
};

std::vector<ActOpenRecord> &actOpenRecords()
{
  static std::vector<ActOpenRecord> records;
  return records;
}

/// A document window whose save results the test chooses. '#' in a chosen
/// name counts as a character the format refuses.
class ActWindow : public FWEEditWindow
{
  Q_OBJECT

public:
  ActWindow(const QString &path, bool isNew) : FWEEditWindow(path, nullptr, "ActWindow", isNew) {}

  QString fileFormat() override { return ACT_FORMAT; }
  int remoteTargetType() override { return targetType; }
  bool isSearchable() override { return false; }
  QWidget *searchOptions() override { return nullptr; }
  QWidget *searchResults() override { return nullptr; }
  bool canSave() override { return true; }
  QString fileFilter() override { return QStringLiteral("Act files (*.fwact)"); }
  QString saveAsFilePathName(const QString &path, const QString &filter, bool clean,
                             bool *changed) override
  {
    QString name = path;
    if (clean)
      name.remove(QLatin1Char('#'));
    if (changed != nullptr)
      *changed = name != path;
    return FWEEditWindow::saveAsFilePathName(name, filter);
  }
  int saveAs(const QString &path, const QString &, const QString &, const QString &, bool) override
  {
    savedAs.append(path);
    return saveAsResult;
  }
  void save() override { ++saves; }

  void edit(const QString &text) { undoStack()->push(new FWECommand(text, FWECommand::MAP_DATA)); }

  int targetType = FWEFileFormats::MAP_TARGET;
  int saveAsResult = 0;
  int saves = 0;
  QStringList savedAs;
};

FWEEditWindow *actMakeWindow(const QString &path, bool isNew, const QString &,
                             FWEEditWindow::EditWindowAddAction addAction)
{
  actOpenRecords().push_back({QFileInfo(path).fileName(), int(addAction)});
  return new ActWindow(path, isNew);
}

FWEMainWindow *actMainWindow()
{
  return FWEMainWindow::getIt();
}

FWEActionsFile *actFileActions()
{
  return qobject_cast<FWEActionsFile *>(actMainWindow()->actionSet(0));
}

FWEActionsEdit *actEditActions()
{
  return qobject_cast<FWEActionsEdit *>(actMainWindow()->actionSet(2));
}

/// Answers what comes up, in order: message boxes by button text, file
/// dialogs (by object name) with a path; records the box texts.
class ActAnswers : public QObject
{
public:
  struct Answer
  {
    QString dialogName; ///< a file dialog's object name, or empty for a box
    QString value;      ///< the button text, or the path to choose (none: Cancel)
  };

  explicit ActAnswers(std::initializer_list<Answer> answers) : myAnswers(answers)
  {
    connect(&myTimer, &QTimer::timeout, this, &ActAnswers::poll);
    myTimer.start(5);
  }
  bool isDone() const { return myAnswers.empty(); }

  QStringList texts;

private:
  void poll()
  {
    QWidget *modal = QApplication::activeModalWidget();
    if (modal == nullptr || myAnswers.empty() || modal == myLast.data())
      return;
    const Answer answer = myAnswers.front();
    if (auto *dialog = qobject_cast<QFileDialog *>(modal))
    {
      if (dialog->objectName() != answer.dialogName)
        return;
      myAnswers.pop_front();
      myLast = dialog;
      if (answer.value.isEmpty())
      {
        QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
        return;
      }
      kxqtest::chooseInFileDialog(dialog, answer.value);
      QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
      return;
    }
    auto *box = qobject_cast<QMessageBox *>(modal);
    if (box == nullptr || !answer.dialogName.isEmpty())
      return;
    myAnswers.pop_front();
    myLast = box;
    texts.append(box->text());
    for (QAbstractButton *button : box->buttons())
    {
      if (button->text().remove(QLatin1Char('&')) == answer.value)
      {
        // Queued: a box or dialog the click brings up runs its own loop.
        QTimer::singleShot(0, button, &QAbstractButton::click);
        return;
      }
    }
    QMetaObject::invokeMethod(box, "reject", Qt::QueuedConnection);
  }

  QTimer myTimer;
  std::deque<Answer> myAnswers;
  QPointer<QWidget> myLast;
};
} // namespace

class FWEActionsFileTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    FWEMainWindow::registerEditWindowKind(ACT_FORMAT, ACT_EXTENSION, actMakeWindow);
    actMainWindow()->show();
    flushEvents();
  }
  static void TearDownTestSuite() { FWEMainWindow::unregisterEditWindowKind(ACT_FORMAT); }

  void SetUp() override
  {
    ASSERT_TRUE(dir.isValid());
    actOpenRecords().clear();
  }

  void TearDown() override
  {
    for (FWEEditWindow *window : fwetest::openEditWindows())
    {
      window->undoStack()->setClean();
      window->close();
    }
    ASSERT_TRUE(waitFor([] { return fwetest::openEditWindows().isEmpty(); }));
    for (QWidget *widget : QApplication::topLevelWidgets())
      if (qobject_cast<QMessageBox *>(widget) != nullptr)
        widget->deleteLater();
    flushEvents();
  }

  QString makeFile(const QString &name)
  {
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("act");
    return path;
  }

  ActWindow *open(const QString &name)
  {
    auto *window = qobject_cast<ActWindow *>(
        actMainWindow()->addEditWindow(makeFile(name), FWEEditWindow::ADD_ACTION_NONE));
    flushEvents();
    return window;
  }

  QTemporaryDir dir;
};

TEST_F(FWEActionsFileTest, SeveralFilesOpenLastFirstAndTheFirstOneLastAsBatchStart)
{
  const QStringList paths = {makeFile("C.fwact"), makeFile("A.fwact"), makeFile("B.fwact")};
  actFileActions()->openFiles(paths);
  ASSERT_EQ(3u, actOpenRecords().size());
  EXPECT_EQ(QStringLiteral("C.fwact"), actOpenRecords()[0].name);
  EXPECT_EQ(2, actOpenRecords()[0].addAction);
  EXPECT_EQ(QStringLiteral("B.fwact"), actOpenRecords()[1].name);
  EXPECT_EQ(2, actOpenRecords()[1].addAction);
  EXPECT_EQ(QStringLiteral("A.fwact"), actOpenRecords()[2].name);
  EXPECT_EQ(1, actOpenRecords()[2].addAction);
  EXPECT_EQ(QStringLiteral("A.fwact"), actMainWindow()->activeEditWindow()->fileName());
}

TEST_F(FWEActionsFileTest, OneFileChosenInTheOpenDialogOpensAlone)
{
  const QString path = makeFile("single.fwact");
  ActAnswers answers({{QStringLiteral("open_file_dialog"), path}});
  actFileActions()->openAction()->trigger();
  EXPECT_TRUE(answers.isDone());
  ASSERT_EQ(1u, actOpenRecords().size());
  EXPECT_EQ(QStringLiteral("single.fwact"), actOpenRecords()[0].name);
  EXPECT_EQ(0, actOpenRecords()[0].addAction);
}

TEST_F(FWEActionsFileTest, SaveWithoutATargetRunsSaveAs)
{
  // New documents are made only for maps: one of this kind is made by hand.
  auto *window = new ActWindow(dir.filePath(QStringLiteral("Untitled.fwact")), true);
  actMainWindow()->finishEditWindow(window, window->filePathName());
  flushEvents();
  ASSERT_FALSE(window->hasFile());
  const QString target = dir.filePath(QStringLiteral("named.fwact"));
  ActAnswers answers({{QStringLiteral("save_file_dialog"), target}});
  EXPECT_TRUE(actFileActions()->saveEditWindow(window));
  EXPECT_EQ(QStringList{target}, window->savedAs);
  EXPECT_EQ(0, window->saves);
}

TEST_F(FWEActionsFileTest, CleanedNameAsksBeforeReplacingAnExistingFile)
{
  ActWindow *window = open(QStringLiteral("first.fwact"));
  const QString existing = makeFile(QStringLiteral("other.fwact"));
  {
    // No brings the Save As back; its Cancel ends it.
    ActAnswers answers({{QStringLiteral("save_file_dialog"), dir.filePath("oth#er.fwact")},
                        {QString(), QStringLiteral("OK")},
                        {QString(), QStringLiteral("No")},
                        {QStringLiteral("save_file_dialog"), QString()}});
    EXPECT_FALSE(actFileActions()->handleSaveAs(window, nullptr, false, false));
    EXPECT_TRUE(answers.isDone());
    ASSERT_EQ(2, answers.texts.size());
    EXPECT_TRUE(answers.texts[0].startsWith(QStringLiteral("Disallowed characters")));
    EXPECT_TRUE(answers.texts[0].endsWith(existing));
    EXPECT_TRUE(answers.texts[1].contains(QStringLiteral("already exists")));
    EXPECT_TRUE(window->savedAs.isEmpty());
  }
  QString saved;
  ActAnswers answers({{QStringLiteral("save_file_dialog"), dir.filePath("oth#er.fwact")},
                      {QString(), QStringLiteral("OK")},
                      {QString(), QStringLiteral("Yes")}});
  EXPECT_TRUE(actFileActions()->handleSaveAs(window, &saved, false, false));
  EXPECT_EQ(QStringList{existing}, window->savedAs);
  EXPECT_EQ(existing, saved);
}

TEST_F(FWEActionsFileTest, FailedSaveAsShowsAModelessBoxAndGivesFalse)
{
  ActWindow *window = open(QStringLiteral("fails.fwact"));
  window->saveAsResult = 2;
  QString saved = QStringLiteral("unchanged");
  ActAnswers answers({{QStringLiteral("save_file_dialog"), dir.filePath("elsewhere.fwact")}});
  EXPECT_FALSE(actFileActions()->handleSaveAs(window, &saved, false, false));
  EXPECT_TRUE(saved.isNull());
  QMessageBox *box = nullptr;
  ASSERT_TRUE(waitFor(
      [&]
      {
        for (QWidget *widget : QApplication::topLevelWidgets())
          if (widget->objectName() == QLatin1String("FWEActionsFileSaveAsErrorMsgBox") &&
              widget->isVisible())
            box = qobject_cast<QMessageBox *>(widget);
        return box != nullptr;
      }));
  EXPECT_FALSE(box->isModal());
  EXPECT_TRUE(box->text().startsWith(QStringLiteral("An error occurred saving ")));
  box->close();
}

TEST_F(FWEActionsFileTest, NoToReplacingTheOwnFileSavesNothingAndGivesFalse)
{
  ActWindow *window = open(QStringLiteral("own.fwact"));
  ActAnswers answers({{QStringLiteral("save_file_dialog"), dir.filePath("o#wn.fwact")},
                      {QString(), QStringLiteral("OK")},
                      {QString(), QStringLiteral("No")},
                      {QStringLiteral("save_file_dialog"), QString()}});
  EXPECT_FALSE(actFileActions()->handleSaveAs(window, nullptr, false, false));
  EXPECT_TRUE(answers.isDone());
  ASSERT_EQ(2, answers.texts.size());
  EXPECT_TRUE(answers.texts[1].startsWith(QStringLiteral("File \"")));
  EXPECT_EQ(0, window->saves);
}

TEST_F(FWEActionsFileTest, SaveAsToTheOwnNameAsksThenSavesInPlace)
{
  ActWindow *window = open(QStringLiteral("inplace.fwact"));
  ActAnswers answers(
      {{QStringLiteral("save_file_dialog"), window->filePathName()}, {QString(), "Yes"}});
  EXPECT_TRUE(actFileActions()->handleSaveAs(window, nullptr, false, false));
  ASSERT_EQ(1, answers.texts.size());
  EXPECT_TRUE(answers.texts[0].startsWith(QStringLiteral("File \"")));
  EXPECT_EQ(1, window->saves);
  EXPECT_TRUE(window->savedAs.isEmpty());
}

TEST_F(FWEActionsFileTest, ImportIsOfferedOnlyForConfigurationTargets)
{
  KxQAction *import = actFileActions()->importConfigAction();
  ActWindow *map = open(QStringLiteral("map.fwact"));
  ActWindow *config = open(QStringLiteral("config.fwact"));
  config->targetType = FWEFileFormats::CONFIG_TARGET;
  const struct
  {
    ActWindow *window;
    bool isEnabled;
  } rows[] = {{map, false}, {config, true}, {map, false}};
  for (const auto &row : rows)
  {
    actMainWindow()->activateEditWindow(row.window);
    flushEvents();
    EXPECT_EQ(row.isEnabled, import->isEnabled()) << row.window->fileName().toStdString();
  }
}

TEST_F(FWEActionsFileTest, ActionsFollowTheActiveWindowAfterARobotConnectionChange)
{
  KxQAction *close = actFileActions()->closeAction();
  KxQAction *saveAs = actFileActions()->saveAsAction();
  KxQAction *import = actFileActions()->importConfigAction();
  ActWindow *window = open(QStringLiteral("follow.fwact"));
  EXPECT_TRUE(close->isEnabled());
  EXPECT_TRUE(saveAs->isEnabled());
  EXPECT_FALSE(import->isEnabled());
  window->targetType = FWEFileFormats::CONFIG_TARGET;
  actFileActions()->handleRobotConnectionChanged(3, true);
  EXPECT_FALSE(import->isEnabled()) << "recomputed one event-loop turn later";
  ASSERT_TRUE(waitFor([&] { return import->isEnabled(); }));
}

// ------------------------------------------------------------------ Edit

TEST_F(FWEActionsFileTest, UndoTipsNameTheCommand)
{
  ActWindow *window = open(QStringLiteral("undo.fwact"));
  KxQAction *undo = actEditActions()->undoAction();
  const struct
  {
    QString command;
    QString tip;
  } rows[] = {{QStringLiteral("Move items"), QStringLiteral("Undo Move items")},
              {QStringLiteral("Undo twice"), QStringLiteral("Undo twice")}};
  for (const auto &row : rows)
  {
    window->edit(row.command);
    EXPECT_EQ(row.tip, undo->toolTip());
    EXPECT_EQ(row.tip, undo->statusTip());
    EXPECT_EQ(QStringLiteral("Undo"), undo->text());
  }
  window->undoStack()->clear();
  EXPECT_TRUE(undo->statusTip().isEmpty());
  EXPECT_EQ(QStringLiteral("Undo"), undo->text());
  EXPECT_FALSE(undo->isEnabled());
}

TEST_F(FWEActionsFileTest, SearchOpensClosesAndReopensOneDialog)
{
  open(QStringLiteral("search.fwact"));
  KxQAction *search = actEditActions()->searchAction();
  actMainWindow()->notifyActiveWindowObservers();
  EXPECT_FALSE(search->isEnabled()) << "the window offers no search";
  actEditActions()->handleSearch();
  QPointer<FWEEditSearchDialog> dialog = actEditActions()->searchDialog();
  ASSERT_FALSE(dialog.isNull());
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(QStringLiteral("FWEEditSearchDialog"), dialog->objectName());
  actEditActions()->handleSearch();
  EXPECT_FALSE(dialog->isVisible());
  actEditActions()->handleSearch();
  EXPECT_EQ(dialog.data(), actEditActions()->searchDialog());
  EXPECT_TRUE(dialog->isVisible());
  dialog->close();
}

TEST_F(FWEActionsFileTest, EditToolBarHoldsUndoRedoAndSearch)
{
  auto *bar = qobject_cast<KxQToolBar *>(actMainWindow()->toolBar(1));
  ASSERT_NE(nullptr, bar);
  EXPECT_EQ(QStringLiteral("EditTools"), bar->objectName());
  EXPECT_EQ(QStringLiteral("/ToolBar/Edit/"), bar->settingsGroup());
  QStringList names;
  for (QAction *action : bar->actions())
    names << (action->isSeparator() ? QStringLiteral("-") : action->objectName());
  EXPECT_EQ((QStringList{"Undo", "Redo", "-", "Search"}), names);
  ActWindow *window = open(QStringLiteral("bar.fwact"));
  EXPECT_FALSE(actEditActions()->undoAction()->isEnabled());
  window->edit(QStringLiteral("Edit"));
  EXPECT_TRUE(actEditActions()->undoAction()->isEnabled());
  actEditActions()->undoAction()->trigger();
  EXPECT_FALSE(actEditActions()->undoAction()->isEnabled());
  EXPECT_TRUE(actEditActions()->redoAction()->isEnabled());
}

#include "test_actions_file.moc"
