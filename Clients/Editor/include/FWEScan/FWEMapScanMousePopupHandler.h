#ifndef FWEMAPSCANMOUSEPOPUPHANDLER_H
#define FWEMAPSCANMOUSEPOPUPHANDLER_H

#include "KxQMap/KxQMapViewMouseHandler.h"

#include <QPoint>
#include <QPointF>
#include <QPointer>

class FWEEditScanWindow;
class FWEMapRobotWithTrail;
class FWESnapshotDialog;
class KxQMapItem;
class KxQMapView;
class KxQPopupMenu;
class KxQmPruvClusterData;
class KxQmPruvIntersectionSetData;
class KxQmPruvRobotReadingsData;

/// The right-button menu of a scan window's view: on the robot's trail it
/// rewinds or fast-forwards to the scan under the cursor; on a light
/// cluster it shows the readings it came from; on a robot reading it shows
/// the excluded readings and the camera snapshot. Nothing once promoted.
class FWEMapScanMousePopupHandler : public KxQMapViewMouseHandler
{
  Q_OBJECT

public:
  enum
  {
    /// Trail positions further than this (pixels) offer no scan.
    TRAIL_PICK_PIXELS = 12,
    /// A press that moves further (Manhattan, pixels) is a drag.
    DRAG_PIXELS = 2
  };

  FWEMapScanMousePopupHandler(FWEEditScanWindow *scanWindow, KxQMapView *mapView,
                              int mouseButton = 2, int modifiers = 0);
  ~FWEMapScanMousePopupHandler() override;

  KxQMapView *mapView() const { return myMapView; }
  KxQPopupMenu *popupMenu() const;
  int scanNumber() const { return myScanNumber; }
  KxQMapItem *pickedItem() const;
  FWESnapshotDialog *snapshotDialog() const;

  virtual KxQMapItem *findItemAt(const QPoint &point);
  virtual void setClusterSourceReadingsVisible(bool isShow);
  virtual void setExcludedForReadingVisible(bool isShow);
  virtual void hidePopup();
  virtual bool isPopupItem(KxQMapItem *item);
  virtual bool fillPopupMenu(const QPointF &mapPoint);
  virtual bool addRewindItems(FWEMapRobotWithTrail *trail, const QPointF &mapPoint);
  virtual bool addClusterItems(KxQmPruvClusterData *cluster);
  virtual bool addReadingsItems(KxQmPruvRobotReadingsData *readings);
  virtual bool addIntersectionSetItems(KxQmPruvIntersectionSetData *intersectionSet);

public slots:
  void handleMousePressed(const QPoint &pt, int state, int button) override;
  void handleMouseReleased(const QPoint &pt, int state, int button) override;
  void handleMouseMoved(const QPoint &pt, int state, int buttons) override;
  virtual void handleLogPopupItem();
  virtual void handleRewind();
  virtual void handleShowClusterSourceReadings();
  virtual void handleHideClusterSourceReadings();
  virtual void handleShowExcludedForReading();
  virtual void handleHideExcludedForReading();
  virtual void handleShowSnapshotForReading();

private:
  QPointer<FWEEditScanWindow> myScanWindow;
  KxQMapView *myMapView;
  int myMouseButton;
  int myModifiers;
  bool myIsPressed;
  QPoint myPressPoint;
  QPointer<KxQPopupMenu> myPopupMenuPtr;
  QPointer<KxQMapItem> myPickedItem;
  int myScanNumber;
  QPointer<FWESnapshotDialog> mySnapshotDialog;
};

#endif // FWEMAPSCANMOUSEPOPUPHANDLER_H
