#ifndef FWETOOLBARMAPINSERT_H
#define FWETOOLBARMAPINSERT_H

#include "KxQGui/KxQPaletteToolBar.h"

#include <QPointer>

class FWEActionsMapInsert;
class FWEEditMapWindow;
class FWEMapItemTypesDialog;
class KxQDegreesSpinBox;
class QAction;
class QHideEvent;
class QMenu;
class QShowEvent;
class QToolBar;

/// The floating "Insert Map Tools" palette of the main window: the map
/// insert actions with a Normal / Advanced choice on Insert, a degrees box
/// and four buttons that nudge the insert by one screen pixel. It follows
/// the active map window and its inserter.
class FWEToolBarMapInsert : public KxQPaletteToolBar
{
  Q_OBJECT

public:
  FWEToolBarMapInsert(FWEActionsMapInsert *actions, const QString &name, QMainWindow *mainWindow);
  ~FWEToolBarMapInsert() override;

  void addToolButton(QToolButton *button) override;

  QToolBar *innerToolBar() const { return myToolBar; }
  QToolButton *insertButton() const { return myInsertButton; }
  QMenu *insertMenu() const { return myInsertMenu; }
  KxQDegreesSpinBox *degreesBox() const { return myDegreesBox; }
  /// Up, Down, Left, Right.
  QList<QToolButton *> moveButtons() const;
  FWEMapItemTypesDialog *itemTypesDialog() const;

public slots:
  virtual void handleMoveUp();
  virtual void handleMoveDown();
  virtual void handleMoveLeft();
  virtual void handleMoveRight();
  virtual void handleMoveButtonPressed();
  virtual void handleMoveButtonReleased();
  virtual void handleEditWindowActivated(QWidget *w);
  virtual void updateButtonsEnabled();
  void updateTitle();

protected slots:
  virtual void handleInsertPopupTriggered(QAction *action);
  virtual void handleInsertContextMenuRequested(const QPoint &pt);
  virtual void handleInsertModeChanged(int mode);

protected:
  void showEvent(QShowEvent *event) override;
  void hideEvent(QHideEvent *event) override;
  virtual void createMoveButtons();
  virtual void moveInsert(int direction);
  virtual void createInsertMenu();
  virtual void nameButtonAfterAction(QAction *action);

private:
  void addAction(QAction *action);

  QPointer<FWEActionsMapInsert> myMapInsertActionsPtr;
  QPointer<FWEEditMapWindow> myMapWindowPtr;
  QPointer<QObject> myMapViewPtr;
  QToolButton *myInsertButton;
  QMenu *myInsertMenu;
  QPointer<FWEMapItemTypesDialog> myItemTypesDialog;
  QToolButton *myUpButton;
  QToolButton *myDownButton;
  QToolButton *myLeftButton;
  QToolButton *myRightButton;
  KxQDegreesSpinBox *myDegreesBox;
  bool myIsMovePressed;
  bool myIsMoveMacroOpen;
  bool myIsMoveReleased;
  QMainWindow *myMainWindow;
  QToolBar *myToolBar;
};

#endif // FWETOOLBARMAPINSERT_H
