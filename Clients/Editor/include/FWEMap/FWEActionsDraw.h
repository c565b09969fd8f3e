#ifndef FWEACTIONSDRAW_H
#define FWEACTIONSDRAW_H

#include "KxQGui/KxQActionSet.h"

#include <QMap>
#include <QPointer>

class FWEEditMapWindow;
class FWEMapViewEditableModeManager;
class KxQAction;
class KxQActionPlusInt;
class KxQActionPlusString;
class KxQMapPrototypeMgr;
class KxQMapViewWidget;
class QActionGroup;
class QWidget;

/// The drawing actions of one map window: select, cut, eraser with its
/// sizes, one draw action per item type and snap. It turns clicks into mode
/// requests to the window's mode manager and mirrors the modes back into
/// its actions, so buttons and modes never disagree.
class FWEActionsDraw : public KxQActionSet
{
  Q_OBJECT

public:
  FWEActionsDraw(QWidget *window, QObject *parent);
  ~FWEActionsDraw() override;

  virtual KxQAction *selectAction();
  virtual KxQAction *drawAction(const QString &type);
  virtual KxQAction *eraserAction();
  virtual KxQAction *snapAction();
  virtual KxQAction *eraserSizeAction(int globalDimension);
  KxQAction *cutAction();
  /// The draw action of a type when it has been made, else null.
  KxQAction *existingDrawAction(const QString &type) const;

public slots:
  virtual void handleSelectItem(bool isOn);
  virtual void handleDrawSubtype(bool isOn, const QString &type);
  virtual void handleDrawItem(bool isOn, const QString &type);
  virtual void handleCut();
  virtual void handleErasePoints(bool isOn);
  virtual void handleEraserSize(bool isOn, int size);
  virtual void handleSnap(bool isOn);
  virtual void handleSelectModeChanged(bool isActive);
  virtual void handleAddItemModeChanged(const QString &type, bool isActive);
  virtual void handleErasePointsModeChanged(bool isActive);
  virtual void handleEditWindowActivated(QWidget *w);
  virtual void handleCanDrawChanged(bool isEnabled);
  virtual void handleCanSelectChanged(bool isEnabled);
  virtual void handleMapViewModeChanged(int mode, bool isActive);
  virtual void handleMapViewPrefsChanged();
  virtual void handleSnapChanged(bool isSnap);

private:
  QString displayName(const QString &type);
  /// Turns every draw action off but the one of keepType.
  void uncheckDrawActions(const QString &keepType);

  QPointer<KxQMapViewWidget> myMapViewPtr;
  QPointer<FWEEditMapWindow> myEditWindowPtr;
  QPointer<FWEMapViewEditableModeManager> myModeManagerPtr;
  KxQMapPrototypeMgr *myPrototypeMgr = nullptr;
  QActionGroup *myDrawGroup = nullptr;
  QActionGroup *myEraserSizeGroup = nullptr;
  KxQAction *mySelectAction = nullptr;
  KxQAction *myCutAction = nullptr;
  KxQAction *myEraserAction = nullptr;
  KxQAction *mySnapAction = nullptr;
  QMap<QString, KxQActionPlusString *> myDrawActions;
  QMap<int, KxQActionPlusInt *> myEraserSizeActions;
};

#endif // FWEACTIONSDRAW_H
