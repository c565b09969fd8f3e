#include "FWEGui/FWEActionsEdit.h"

#include "FWECore/FWEEditWindow.h"
#include "FWEGui/FWEEditSearchDialog.h"
#include "FWEGui/FWEMainWindow.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQAction.h"

#include <QApplication>
#include <QUndoGroup>

namespace
{
const char *UNIT = "src/FWEGui/FWEActionsEdit";

/// The label of an undo or redo description: "Undo Move items".
QString undoLabel(const QString &word, const QString &format, const QString &description)
{
  if (!description.isEmpty() && !description.startsWith(word, Qt::CaseSensitive))
    return format.arg(description);
  return description;
}
} // namespace

FWEActionsEdit::FWEActionsEdit(QObject *parent) : KxQActionSet(parent)
{
  FWEMainWindow *mainWindow = qobject_cast<FWEMainWindow *>(parent);
  if (mainWindow != nullptr)
  {
    connect(mainWindow, &FWEMainWindow::editWindowActivated, this,
            &FWEActionsEdit::handleEditWindowActivated);
    handleEditWindowActivated(mainWindow->activeEditWindow());
  }
}

FWEActionsEdit::~FWEActionsEdit() = default;

FWEEditSearchDialog *FWEActionsEdit::searchDialog() const
{
  return mySearchDialog.data();
}

KxQAction *FWEActionsEdit::makeUndoRedo(bool isUndo)
{
  const QString name = isUndo ? QStringLiteral("Undo") : QStringLiteral("Redo");
  const QString text = isUndo ? tr("Undo") : tr("Redo");
  const QKeySequence shortcut =
      isUndo ? QKeySequence(QStringLiteral("Ctrl+Z")) : QKeySequence(tr("Ctrl+Y"));
  KxQAction *action = new KxQAction(
      KxQEnv::getIt()->icon(isUndo ? QStringLiteral("undo.png") : QStringLiteral("redo.png"),
                            QStringLiteral("edit/")),
      text, shortcut, parent());
  action->setObjectName(name);
  action->setKey(name);
  FWEMainWindow *mainWindow = FWEMainWindow::existingIt();
  QUndoGroup *group = mainWindow != nullptr ? mainWindow->undoGroup() : nullptr;
  if (!KXQ_ASSERT_TEXT(group != NULL, "undoGroup != NULL", UNIT))
    return action;
  if (isUndo)
  {
    connect(action, &QAction::triggered, this, &FWEActionsEdit::handleUndo);
    connect(group, &QUndoGroup::undoTextChanged, this, &FWEActionsEdit::handleUndoTextChanged);
    connect(group, &QUndoGroup::canUndoChanged, action, &KxQAction::setEnabled);
    action->setEnabled(group->canUndo());
    action->setToolTipLabel(group->undoText());
  }
  else
  {
    connect(action, &QAction::triggered, this, &FWEActionsEdit::handleRedo);
    connect(group, &QUndoGroup::redoTextChanged, this, &FWEActionsEdit::handleRedoTextChanged);
    connect(group, &QUndoGroup::canRedoChanged, action, &KxQAction::setEnabled);
    action->setEnabled(group->canRedo());
    action->setToolTipLabel(group->redoText());
  }
  action->setText(text);
  return action;
}

KxQAction *FWEActionsEdit::undoAction()
{
  if (myUndoAction == nullptr)
    myUndoAction = makeUndoRedo(true);
  return myUndoAction;
}

KxQAction *FWEActionsEdit::redoAction()
{
  if (myRedoAction == nullptr)
    myRedoAction = makeUndoRedo(false);
  return myRedoAction;
}

KxQAction *FWEActionsEdit::searchAction()
{
  if (mySearchAction == nullptr)
  {
    mySearchAction =
        new KxQAction(KxQEnv::getIt()->icon(QStringLiteral("search.png"), QStringLiteral("edit/")),
                      tr("Search"), QKeySequence(tr("Ctrl+F")), parent());
    mySearchAction->setObjectName(QStringLiteral("Search"));
    mySearchAction->setKey(QStringLiteral("Search"));
    const QString tip = tr("Open a dialog to search for a given text.");
    mySearchAction->setToolTip(tip);
    mySearchAction->setToolTipLabel(tip);
    connect(mySearchAction, &QAction::triggered, this, &FWEActionsEdit::handleSearch);
  }
  return mySearchAction;
}

void FWEActionsEdit::undoOrRedo(bool isUndo)
{
  FWEMainWindow *mainWindow = FWEMainWindow::existingIt();
  if (!KXQ_ASSERT_TEXT((mainWindow != NULL) && (mainWindow->undoGroup() != NULL),
                       "(FWEMainWindow::getIt() != NULL) && (FWEMainWindow::getIt()->undoGroup() "
                       "!= NULL)",
                       UNIT))
    return;
  QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  if (isUndo)
    mainWindow->undoGroup()->undo();
  else
    mainWindow->undoGroup()->redo();
  QApplication::restoreOverrideCursor();
  if (mainWindow->activeEditWindow() != nullptr)
    mainWindow->activeEditWindow()->updateContents();
}

void FWEActionsEdit::handleUndo()
{
  undoOrRedo(true);
}

void FWEActionsEdit::handleRedo()
{
  undoOrRedo(false);
}

void FWEActionsEdit::handleUndoTextChanged(const QString &undoDescription)
{
  const QString label = undoLabel(tr("Undo"), tr("Undo %1"), undoDescription);
  if (myUndoAction == nullptr)
    return;
  myUndoAction->setToolTipLabel(label);
  myUndoAction->setStatusTip(label);
  myUndoAction->setText(tr("Undo"));
}

void FWEActionsEdit::handleRedoTextChanged(const QString &undoDescription)
{
  const QString label = undoLabel(tr("Redo"), tr("Redo %1"), undoDescription);
  if (myRedoAction == nullptr)
    return;
  myRedoAction->setToolTipLabel(label);
  myRedoAction->setStatusTip(label);
  myRedoAction->setText(tr("Redo"));
}

void FWEActionsEdit::handleEditWindowActivated(QWidget *)
{
  if (mySearchAction == nullptr)
    return;
  FWEMainWindow *mainWindow = FWEMainWindow::existingIt();
  FWEEditWindow *window = mainWindow != nullptr ? mainWindow->activeEditWindow() : nullptr;
  mySearchAction->setEnabled(window != nullptr && window->isSearchable());
}

void FWEActionsEdit::handleSearch()
{
  if (mySearchDialog.isNull())
    mySearchDialog = new FWEEditSearchDialog(FWEMainWindow::existingIt());
  if (mySearchDialog->isVisible())
    mySearchDialog->close();
  else
    mySearchDialog->show();
}

void FWEActionsEdit::handleSearchChanged() {}
