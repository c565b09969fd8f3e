#ifndef FWEMENUMAP_H
#define FWEMENUMAP_H

#include "FWEGui/FWEMainPopupMenu.h"

#include "KxQGui/KxQRobotItemTypesDialog.h"

#include <QPointer>

class FWEEditWindow;
class FWEHasMapView;
class KxQAction;
class KxQActionsMap;
class KxQMapView;
class KxQPopupMenu;
class KxQRobotItemTypesDialog;
class QAction;

/// The Map menu: the view settings and data layers of the active window's
/// map view; rebuilt on every activation, its data submenus at every
/// opening.
class FWEMenuMap : public FWEMainPopupMenu
{
  Q_OBJECT

public:
  FWEMenuMap(QWidget *parent, const char *name);
  ~FWEMenuMap() override;

  QAction *robotDataAction() const { return myRobotDataAction; }
  KxQPopupMenu *robotDataPopupMenu() const { return myRobotDataPopupMenu; }
  QAction *centralDataAction() const { return myCentralDataAction; }
  KxQPopupMenu *centralDataPopupMenu() const { return myCentralDataPopupMenu; }
  KxQPopupMenu *mapDataPopupMenu() const { return myMapDataPopupMenu; }
  KxQPopupMenu *rotatePopupMenu() const { return myRotatePopupMenu; }
  KxQRobotItemTypesDialog *robotItemTypesDialog() const { return myTypesDialog.data(); }

public slots:
  virtual void handleEditWindowActivated(QWidget *window);
  virtual void onSelectedRobotChanged(const QString &robotName);
  virtual void handleMapDataPopupAboutToShow();
  virtual void handleRobotDataPopupAboutToShow();
  virtual void handleCentralDataPopupAboutToShow();
  virtual void handleShowTypesDialog();
  virtual void onMapViewPrefsChanged();

public:
  virtual void updateDataActionsEnabled();
  virtual FWEHasMapView *activeMapViewHolder();
  virtual KxQActionsMap *mapActions();
  virtual KxQMapView *mapView();
  virtual KxQAction *createShowRobotDataInFleetAction();
  virtual KxQAction *createShowRobotLabelsInFleetAction();

private:
  bool isTearOff();

  QPointer<FWEEditWindow> myEditWindowPtr;
  QAction *myRobotDataAction = nullptr;
  KxQPopupMenu *myRobotDataPopupMenu = nullptr;
  QAction *myCentralDataAction = nullptr;
  KxQPopupMenu *myCentralDataPopupMenu = nullptr;
  KxQPopupMenu *myMapDataPopupMenu = nullptr;
  KxQPopupMenu *myRotatePopupMenu = nullptr;
  QPointer<KxQRobotItemTypesDialog> myTypesDialog;
  KxQAction *myFleetDataAction = nullptr;
  KxQAction *myFleetLabelsAction = nullptr;
};

#endif // FWEMENUMAP_H
