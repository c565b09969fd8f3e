#ifndef FWEMAPVIEWMOUSEITEMRESIZEHANDLER_H
#define FWEMAPVIEWMOUSEITEMRESIZEHANDLER_H

#include "KxQMap/KxQMapViewMouseSetItemHandler.h"

class KxQMapItem;

/// Drags a handle of a selection decorator: the decorator under the press
/// hands out the resizer or rotator of that handle, which follows the
/// pointer until the release.
class FWEMapViewMouseItemResizeHandler : public KxQMapViewMouseSetItemHandler
{
  Q_OBJECT

public:
  FWEMapViewMouseItemResizeHandler(KxQMapView *view, int button, int state, int altState,
                                   QObject *parent = nullptr, const char *name = nullptr);
  ~FWEMapViewMouseItemResizeHandler() override;

  bool completeMark(KxQMapItem *item) override;
  bool cancelMark(KxQMapItem *item) override;
  bool acceptsButton(int state, int button) override;
  void disconnectFromView(KxQMapView *view) override;
  /// Switches the snappable-in-progress state of the active mode manager
  /// for a line decorator's handle.
  virtual void setLineSnapInProgress(KxQMapItem *item, bool isOn);
  /// Ends a drag whose release will not come, as a release outside the
  /// view would.
  virtual void endGesture();

  bool isLineSnapInProgress() const { return myIsLineSnapInProgress; }
  int alternativeState() const { return myAltState; }

public slots:
  void handleMousePressed(const QPoint &pt, int state, int button) override;
  void handleMouseMoved(const QPoint &pt, int state, int buttons) override;

private:
  int myAltState;
  bool myIsLineSnapInProgress;
};

#endif // FWEMAPVIEWMOUSEITEMRESIZEHANDLER_H
