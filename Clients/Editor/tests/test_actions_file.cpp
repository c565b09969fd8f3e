// The File and Edit action sets on a window kind made for the tests: the
// order of a multi-file open, Save without a target, the questions and
// results of Save As, the import action, Undo texts, Search and the edit
// tool bar.
#include "FWECommand/FWECommand.h"
#include "FWECommand/FWEUndoStack.h"
#include "FWECore/FWEFileFormats.h"
#include "FWEGui/FWEActionsEdit.h"
#include "FWEGui/FWEActionsFile.h"
#include "FWEGui/FWEEditSearchDialog.h"
#include "FWEGui/FWEEditWindow.h"
#include "FWEGui/FWEMainWindow.h"
#include "KxQGui/KxQAction.h"
#include "KxQGui/KxQToolBar.h"
#include "fwtesting/qt/KxQTestUtil.h"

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

struct OpenRecord
{
  QString name;
  int addAction;
};

std::vector<OpenRecord>& openRecords()
{
  static std::vector<OpenRecord> records;
  return records;
}

/// A document window whose save results the test chooses. '#' in a chosen
/// name counts as a character the format refuses.
class ActWindow : public FWEEditWindow
{
  Q_OBJECT

public:
  ActWindow(const QString& path, bool isNew) : FWEEditWindow(path, nullptr, "ActWindow", isNew) {}

  QString fileFormat() override { return ACT_FORMAT; }
  int remoteTargetType() override { return targetType; }
  bool isSearchable() override { return false; }
  QWidget* searchOptions() override { return nullptr; }
  QWidget* searchResults() override { return nullptr; }
  bool canSave() override { return true; }
  QString fileFilter() override { return QStringLiteral("Act files (*.fwact)"); }
  QString saveAsFilePathName(const QString& path, const QString& filter, bool clean,
                             bool* changed) override
  {
    QString name = path;
    if (clean)
      name.remove(QLatin1Char('#'));
    if (changed != nullptr)
      *changed = name != path;
    return FWEEditWindow::saveAsFilePathName(name, filter);
  }
  int saveAs(const QString& path, const QString&, const QString&, const QString&, bool) override
  {
    savedAs.append(path);
    return saveAsResult;
  }
  void save() override { ++saves; }

  void edit(const QString& text)
  {
    undoStack()->push(new FWECommand(text, FWECommand::MAP_DATA));
  }

  int targetType = FWEFileFormats::MAP_TARGET;
  int saveAsResult = 0;
  int saves = 0;
  QStringList savedAs;
};

FWEEditWindow* makeActWindow(const QString& path, bool isNew, const QString&,
                             FWEEditWindow::EditWindowAddAction addAction)
{
  openRecords().push_back({QFileInfo(path).fileName(), int(addAction)});
  return new ActWindow(path, isNew);
}

FWEMainWindow* mainWindow()
{
  return FWEMainWindow::getIt();
}

FWEActionsFile* fileActions()
{
  return qobject_cast<FWEActionsFile*>(mainWindow()->actionSet(0));
}

FWEActionsEdit* editActions()
{
  return qobject_cast<FWEActionsEdit*>(mainWindow()->actionSet(2));
}

QList<FWEEditWindow*> actWindows()
{
  QList<FWEEditWindow*> windows;
  for (QMdiSubWindow* sub : mainWindow()->mdiArea()->subWindowList(QMdiArea::CreationOrder))
  {
    auto* window = qobject_cast<FWEEditWindow*>(sub->widget());
    if (window != nullptr && !window->isClosing())
      windows.append(window);
  }
  return windows;
}

/// Answers what comes up, in order: message boxes by button text, file
/// dialogs (by object name) with a path; records the box texts.
class Answers : public QObject
{
public:
  struct Answer
  {
    QString dialogName; ///< a file dialog's object name, or empty for a box
    QString value;      ///< the button text, or the path to choose
  };

  explicit Answers(std::initializer_list<Answer> answers) : myAnswers(answers)
  {
    connect(&myTimer, &QTimer::timeout, this, &Answers::poll);
    myTimer.start(5);
  }
  bool isDone() const { return myAnswers.empty(); }

  QStringList texts;

private:
  void poll()
  {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || myAnswers.empty())
      return;
    const Answer answer = myAnswers.front();
    if (auto* dialog = qobject_cast<QFileDialog*>(modal))
    {
      if (dialog->objectName() != answer.dialogName)
        return;
      myAnswers.pop_front();
      const QFileInfo info(answer.value);
      dialog->setDirectory(info.absolutePath());
      dialog->selectFile(info.fileName());
      dialog->accept();
      return;
    }
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (box == nullptr || !answer.dialogName.isEmpty())
      return;
    myAnswers.pop_front();
    texts.append(box->text());
    for (QAbstractButton* button : box->buttons())
    {
      if (button->text().remove(QLatin1Char('&')) == answer.value)
      {
        button->click();
        return;
      }
    }
    box->reject();
  }

  QTimer myTimer;
  std::deque<Answer> myAnswers;
};
} // namespace

class FWEActionsFileTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    FWEMainWindow::registerEditWindowKind(ACT_FORMAT, ACT_EXTENSION, makeActWindow);
    mainWindow()->show();
    flushEvents();
  }
  static void TearDownTestSuite() { FWEMainWindow::unregisterEditWindowKind(ACT_FORMAT); }

  void SetUp() override
  {
    ASSERT_TRUE(dir.isValid());
    openRecords().clear();
  }

  void TearDown() override
  {
    for (FWEEditWindow* window : actWindows())
    {
      window->undoStack()->setClean();
      window->close();
    }
    ASSERT_TRUE(waitFor([] { return actWindows().isEmpty(); }));
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (qobject_cast<QMessageBox*>(widget) != nullptr)
        widget->deleteLater();
    flushEvents();
  }

  QString makeFile(const QString& name)
  {
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("act");
    return path;
  }

  ActWindow* open(const QString& name)
  {
    auto* window = qobject_cast<ActWindow*>(
      mainWindow()->addEditWindow(makeFile(name), FWEEditWindow::ADD_ACTION_NONE));
    flushEvents();
    return window;
  }

  QTemporaryDir dir;
};

TEST_F(FWEActionsFileTest, SeveralFilesOpenLastFirstAndTheFirstOneLastAsBatchStart)
{
  const QStringList paths = {makeFile("C.fwact"), makeFile("A.fwact"), makeFile("B.fwact")};
  fileActions()->openFiles(paths);
  ASSERT_EQ(3u, openRecords().size());
  EXPECT_EQ(QStringLiteral("C.fwact"), openRecords()[0].name);
  EXPECT_EQ(2, openRecords()[0].addAction);
  EXPECT_EQ(QStringLiteral("B.fwact"), openRecords()[1].name);
  EXPECT_EQ(2, openRecords()[1].addAction);
  EXPECT_EQ(QStringLiteral("A.fwact"), openRecords()[2].name);
  EXPECT_EQ(1, openRecords()[2].addAction);
  EXPECT_EQ(QStringLiteral("A.fwact"), mainWindow()->activeEditWindow()->fileName());
}

TEST_F(FWEActionsFileTest, OneFileChosenInTheOpenDialogOpensAlone)
{
  const QString path = makeFile("single.fwact");
  Answers answers({{QStringLiteral("open_file_dialog"), path}});
  fileActions()->openAction()->trigger();
  EXPECT_TRUE(answers.isDone());
  ASSERT_EQ(1u, openRecords().size());
  EXPECT_EQ(QStringLiteral("single.fwact"), openRecords()[0].name);
  EXPECT_EQ(0, openRecords()[0].addAction);
}

TEST_F(FWEActionsFileTest, SaveWithoutATargetRunsSaveAs)
{
  // New documents are made only for maps: one of this kind is made by hand.
  auto* window = new ActWindow(dir.filePath(QStringLiteral("Untitled.fwact")), true);
  mainWindow()->finishEditWindow(window, window->filePathName());
  flushEvents();
  ASSERT_FALSE(window->hasFile());
  const QString target = dir.filePath(QStringLiteral("named.fwact"));
  Answers answers({{QStringLiteral("save_file_dialog"), target}});
  EXPECT_TRUE(fileActions()->saveEditWindow(window));
  EXPECT_EQ(QStringList{target}, window->savedAs);
  EXPECT_EQ(0, window->saves);
}

TEST_F(FWEActionsFileTest, CleanedNameAsksBeforeReplacingAnExistingFile)
{
  ActWindow* window = open(QStringLiteral("first.fwact"));
  const QString existing = makeFile(QStringLiteral("other.fwact"));
  {
    Answers answers({{QStringLiteral("save_file_dialog"), dir.filePath("oth#er.fwact")},
                     {QString(), QStringLiteral("OK")},
                     {QString(), QStringLiteral("No")}});
    EXPECT_FALSE(fileActions()->handleSaveAs(window, nullptr, false, false));
    EXPECT_TRUE(answers.isDone());
    ASSERT_EQ(2, answers.texts.size());
    EXPECT_TRUE(answers.texts[0].startsWith(QStringLiteral("Disallowed characters")));
    EXPECT_TRUE(answers.texts[0].endsWith(existing));
    EXPECT_TRUE(answers.texts[1].contains(QStringLiteral("already exists")));
    EXPECT_TRUE(window->savedAs.isEmpty());
  }
  QString saved;
  Answers answers({{QStringLiteral("save_file_dialog"), dir.filePath("oth#er.fwact")},
                   {QString(), QStringLiteral("OK")},
                   {QString(), QStringLiteral("Yes")}});
  EXPECT_TRUE(fileActions()->handleSaveAs(window, &saved, false, false));
  EXPECT_EQ(QStringList{existing}, window->savedAs);
  EXPECT_EQ(existing, saved);
}

TEST_F(FWEActionsFileTest, FailedSaveAsShowsAModelessBoxAndGivesFalse)
{
  ActWindow* window = open(QStringLiteral("fails.fwact"));
  window->saveAsResult = 2;
  QString saved = QStringLiteral("unchanged");
  Answers answers({{QStringLiteral("save_file_dialog"), dir.filePath("elsewhere.fwact")}});
  EXPECT_FALSE(fileActions()->handleSaveAs(window, &saved, false, false));
  EXPECT_TRUE(saved.isNull());
  QMessageBox* box = nullptr;
  ASSERT_TRUE(waitFor([&] {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (widget->objectName() == QLatin1String("FWEActionsFileSaveAsErrorMsgBox") &&
          widget->isVisible())
        box = qobject_cast<QMessageBox*>(widget);
    return box != nullptr;
  }));
  EXPECT_FALSE(box->isModal());
  EXPECT_TRUE(box->text().startsWith(QStringLiteral("An error occurred saving ")));
  box->close();
}

TEST_F(FWEActionsFileTest, NoToReplacingTheOwnFileSavesNothingAndGivesFalse)
{
  ActWindow* window = open(QStringLiteral("own.fwact"));
  Answers answers({{QStringLiteral("save_file_dialog"), dir.filePath("o#wn.fwact")},
                   {QString(), QStringLiteral("OK")},
                   {QString(), QStringLiteral("No")}});
  EXPECT_FALSE(fileActions()->handleSaveAs(window, nullptr, false, false));
  ASSERT_EQ(2, answers.texts.size());
  EXPECT_TRUE(answers.texts[1].startsWith(QStringLiteral("File \"")));
  EXPECT_EQ(0, window->saves);
}

TEST_F(FWEActionsFileTest, SaveAsToTheOwnNameSavesInPlaceWithoutAQuestion)
{
  ActWindow* window = open(QStringLiteral("inplace.fwact"));
  Answers answers({{QStringLiteral("save_file_dialog"), window->filePathName()}, {QString(), "Yes"}});
  EXPECT_TRUE(fileActions()->handleSaveAs(window, nullptr, false, false));
  EXPECT_EQ(1, window->saves);
  EXPECT_TRUE(window->savedAs.isEmpty());
}

TEST_F(FWEActionsFileTest, ImportIsOfferedOnlyForConfigurationTargets)
{
  KxQAction* import = fileActions()->importConfigAction();
  ActWindow* map = open(QStringLiteral("map.fwact"));
  ActWindow* config = open(QStringLiteral("config.fwact"));
  config->targetType = FWEFileFormats::CONFIG_TARGET;
  const struct
  {
    ActWindow* window;
    bool isEnabled;
  } rows[] = {{map, false}, {config, true}, {map, false}};
  for (const auto& row : rows)
  {
    mainWindow()->activateEditWindow(row.window);
    flushEvents();
    EXPECT_EQ(row.isEnabled, import->isEnabled()) << row.window->fileName().toStdString();
  }
}

TEST_F(FWEActionsFileTest, ActionsFollowTheActiveWindowAfterARobotConnectionChange)
{
  KxQAction* close = fileActions()->closeAction();
  KxQAction* saveAs = fileActions()->saveAsAction();
  KxQAction* import = fileActions()->importConfigAction();
  ActWindow* window = open(QStringLiteral("follow.fwact"));
  EXPECT_TRUE(close->isEnabled());
  EXPECT_TRUE(saveAs->isEnabled());
  EXPECT_FALSE(import->isEnabled());
  window->targetType = FWEFileFormats::CONFIG_TARGET;
  fileActions()->handleRobotConnectionChanged(3, true);
  EXPECT_FALSE(import->isEnabled()) << "recomputed one event-loop turn later";
  ASSERT_TRUE(waitFor([&] { return import->isEnabled(); }));
}

// ------------------------------------------------------------------ Edit

TEST_F(FWEActionsFileTest, UndoTipsNameTheCommand)
{
  ActWindow* window = open(QStringLiteral("undo.fwact"));
  KxQAction* undo = editActions()->undoAction();
  const struct
  {
    QString command;
    QString tip;
  } rows[] = {{QStringLiteral("Move items"), QStringLiteral("Undo Move items")},
              {QStringLiteral("Undo twice"), QStringLiteral("Undo twice")}};
  for (const auto& row : rows)
  {
    window->edit(row.command);
    EXPECT_EQ(row.tip, undo->toolTip());
    EXPECT_EQ(row.tip, undo->statusTip());
    EXPECT_EQ(QStringLiteral("Undo"), undo->text());
  }
  window->undoStack()->clear();
  EXPECT_TRUE(undo->toolTip().isEmpty());
  EXPECT_FALSE(undo->isEnabled());
}

TEST_F(FWEActionsFileTest, SearchOpensClosesAndReopensOneDialog)
{
  open(QStringLiteral("search.fwact"));
  KxQAction* search = editActions()->searchAction();
  mainWindow()->notifyActiveWindowObservers();
  EXPECT_FALSE(search->isEnabled()) << "the window offers no search";
  editActions()->handleSearch();
  QPointer<FWEEditSearchDialog> dialog = editActions()->searchDialog();
  ASSERT_FALSE(dialog.isNull());
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(QStringLiteral("FWEEditSearchDialog"), dialog->objectName());
  editActions()->handleSearch();
  EXPECT_FALSE(dialog->isVisible());
  editActions()->handleSearch();
  EXPECT_EQ(dialog.data(), editActions()->searchDialog());
  EXPECT_TRUE(dialog->isVisible());
  dialog->close();
}

TEST_F(FWEActionsFileTest, EditToolBarHoldsUndoRedoAndSearch)
{
  auto* bar = qobject_cast<KxQToolBar*>(mainWindow()->toolBar(1));
  ASSERT_NE(nullptr, bar);
  EXPECT_EQ(QStringLiteral("EditTools"), bar->objectName());
  EXPECT_EQ(QStringLiteral("/ToolBar/Edit/"), bar->settingsGroup());
  QStringList names;
  for (QAction* action : bar->actions())
    names << (action->isSeparator() ? QStringLiteral("-") : action->objectName());
  EXPECT_EQ((QStringList{"Undo", "Redo", "-", "Search"}), names);
  ActWindow* window = open(QStringLiteral("bar.fwact"));
  EXPECT_FALSE(editActions()->undoAction()->isEnabled());
  window->edit(QStringLiteral("Edit"));
  EXPECT_TRUE(editActions()->undoAction()->isEnabled());
  editActions()->undoAction()->trigger();
  EXPECT_FALSE(editActions()->undoAction()->isEnabled());
  EXPECT_TRUE(editActions()->redoAction()->isEnabled());
}

#include "test_actions_file.moc"
