#ifndef FWEACTIONSEDIT_H
#define FWEACTIONSEDIT_H

#include "KxQGui/KxQActionSet.h"

#include <QPointer>

class FWEEditSearchDialog;
class KxQAction;
class QWidget;

/// The Edit actions: Undo and Redo on the main window's undo group, and
/// Search, which opens and closes the edit windows' search dialog.
class FWEActionsEdit : public KxQActionSet
{
  Q_OBJECT

public:
  explicit FWEActionsEdit(QObject *parent);
  ~FWEActionsEdit() override;

  KxQAction *undoAction();
  KxQAction *redoAction();
  KxQAction *searchAction();
  /// The search dialog, once made.
  FWEEditSearchDialog *searchDialog() const;

public slots:
  virtual void handleUndo();
  virtual void handleRedo();
  virtual void handleSearch();
  virtual void handleEditWindowActivated(QWidget *window);

protected slots:
  virtual void handleUndoTextChanged(const QString &undoDescription);
  virtual void handleRedoTextChanged(const QString &undoDescription);
  virtual void handleSearchChanged();

private:
  KxQAction *makeUndoRedo(bool isUndo);
  void undoOrRedo(bool isUndo);

  KxQAction *myUndoAction = nullptr;
  KxQAction *myRedoAction = nullptr;
  KxQAction *mySearchAction = nullptr;
  QPointer<FWEEditSearchDialog> mySearchDialog;
};

#endif // FWEACTIONSEDIT_H
