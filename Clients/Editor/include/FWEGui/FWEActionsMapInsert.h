#ifndef FWEACTIONSMAPINSERT_H
#define FWEACTIONSMAPINSERT_H

#include "KxQGui/KxQActionSet.h"

#include <QDialog>
#include <QPointer>

class FWEEditMapWindow;
class FWEMapInserter;
class KxQAction;
class QTextEdit;
class QWidget;

/// The main window's map insert actions (action set 3): commit, cancel,
/// region, reset, lock and the two quarter turns. They forward to the
/// inserter of the active map window and follow its state; the insert
/// palette shows them.
class FWEActionsMapInsert : public KxQActionSet
{
  Q_OBJECT

public:
  explicit FWEActionsMapInsert(QObject *parent);
  ~FWEActionsMapInsert() override;

  virtual KxQAction *insertMapAction();
  virtual KxQAction *helpAction();
  virtual KxQAction *commitAction();
  virtual KxQAction *cancelAction();
  virtual KxQAction *createRegionAction();
  virtual KxQAction *clearRegionAction();
  virtual KxQAction *lockAction();
  virtual KxQAction *rotateLeftAction();
  virtual KxQAction *rotateRightAction();

  /// The active map window's inserter while an insertion is in progress.
  virtual FWEMapInserter *mapInserter();
  virtual bool isInsertLocked();
  virtual QObject *insertItem();
  bool isInProgress() const { return myIsInProgress; }
  QDialog *helpDialog() const { return myHelpDialog.data(); }

signals:
  void inProgressChanged(bool isInProgress);
  void mapInsertRotationChanged(double rotation);
  void insertLockedChanged(bool isLocked);

public slots:
  virtual void handleInsertMap();
  virtual void handleCommit();
  virtual void handleCancel();
  virtual void handleLock(bool isOn);
  virtual void handleCreateRegion(bool isOn);
  virtual void handleClearRegion();
  virtual void handleRotateRight();
  virtual void handleRotateLeft();
  virtual void handleHelp();
  virtual void handleEditWindowActivated(QWidget *window);
  virtual void handleCanDrawChanged(bool isEnabled);
  virtual void updateActionsEnabled();
  virtual void rotateMapInsertTo(double rotation, bool isUserEdit);
  virtual void showInsertToolBar();
  virtual void hideInsertToolBar();
  virtual void handleInsertModeChanged(int mode);

public:
  virtual void setMapInserter(FWEMapInserter *inserter);
  virtual void rotateInsert(double degrees, bool isUserEdit);
  virtual void createHelpDialog();
  virtual void fillHelpText(QTextEdit *textEdit);

private:
  KxQAction *makeAction(QPointer<KxQAction> *slot, const char *icon, const QString &text,
                        const QString &toolTip, const char *member, const char *key,
                        const char *objectName, bool isToggle);

  QPointer<KxQAction> myInsertMapAction;
  QPointer<KxQAction> myHelpAction;
  QPointer<KxQAction> myCommitAction;
  QPointer<KxQAction> myCancelAction;
  QPointer<KxQAction> myCreateRegionAction;
  QPointer<KxQAction> myClearRegionAction;
  QPointer<KxQAction> myLockAction;
  QPointer<KxQAction> myRotateLeftAction;
  QPointer<KxQAction> myRotateRightAction;
  QPointer<FWEEditMapWindow> myEditWindowPtr;
  QPointer<FWEMapInserter> myMapInserterPtr;
  bool myIsInProgress;
  double myRotation;
  bool myIsRotationGuard;
  bool myIsUpdating;
  QPointer<QDialog> myHelpDialog;
};

#endif // FWEACTIONSMAPINSERT_H
