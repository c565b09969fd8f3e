#ifndef FWEMAPVIEWMOUSEITEMPICKHANDLER_H
#define FWEMAPVIEWMOUSEITEMPICKHANDLER_H

#include "KxQCore/KxQDoubleRect.h"
#include "KxQMap/KxQMapViewMouseHandler.h"

#include <QPointer>

class KxQMapCoordItem;
class KxQMapView;
class KxQMapViewWidget;

/// Base of the handlers that act on the map object under the pointer:
/// which object a press, move or double-click designates, selecting it on
/// the way when asked to.
class FWEMapViewMouseItemPickHandler : public KxQMapViewMouseHandler
{
  Q_OBJECT

public:
  FWEMapViewMouseItemPickHandler(QObject *view, int button, int state, QObject *parent = nullptr,
                                 const char *name = nullptr);
  ~FWEMapViewMouseItemPickHandler() override;

  /// The map view rectangle of the pixels within the distance of a point.
  static KxQDoubleRect hitSquare(KxQMapView *view, const QPoint &pt, double pixels);
  /// The main window's "/isEasyEditDataItems" (off without a main window).
  static bool isEasyEditDataItems();

  virtual KxQMapViewWidget *mapView();
  /// The picked coordinate item, or null; selects an unselected one when
  /// select-on-pick is on.
  virtual KxQMapCoordItem *findItemAt(const QPoint &pt, int state, int button,
                                      bool isHandleExcluded);
  /// Whether the object is protected as map data.
  virtual bool isDataItem(KxQMapCoordItem *item);

  bool isSelectOnPick() const { return myIsSelectOnPick; }
  void setSelectOnPick(bool isSelectOnPick) { myIsSelectOnPick = isSelectOnPick; }
  int button() const { return myButton; }
  int state() const { return myState; }

protected:
  /// The keyboard bits of a state: the handler's own, or Ctrl alone.
  bool isStateAccepted(int state) const;

  QPointer<QObject> myViewPtr;
  int myButton;
  int myState;
  bool myIsSelectOnPick;
};

#endif // FWEMAPVIEWMOUSEITEMPICKHANDLER_H
