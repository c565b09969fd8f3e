#ifndef KXQMAPVIEWMOUSESETITEMHANDLER_H
#define KXQMAPVIEWMOUSESETITEMHANDLER_H

#include "KxQMap/KxQMapViewMouseHandler.h"

#include <QPointF>
#include <QPointer>

class KxQMapCoordItemUpdater;
class KxQMapItem;

/// Base of the handlers that place a mark by press, drag and release. The
/// mark is the updater's item; its looks are the three states of the
/// updater's editor prefs (0 normal, 1 placing, 2 outside the view). A
/// release inside the view completes the mark, outside cancels it.
class KxQMapViewMouseSetItemHandler : public KxQMapViewMouseHandler
{
  Q_OBJECT

public:
  KxQMapViewMouseSetItemHandler(KxQMapView *view, int button, int modifiers,
                                QObject *parent = nullptr, const char *name = nullptr);
  ~KxQMapViewMouseSetItemHandler() override;

  /// The derived class's action on a release inside the view.
  virtual bool completeMark(KxQMapItem *item) = 0;
  /// Hides the mark.
  virtual bool cancelMark(KxQMapItem *item);
  virtual bool acceptsButton(int state, int button);
  /// Not owned.
  virtual void setUpdater(KxQMapCoordItemUpdater *updater);
  virtual void updateMark(const QPoint &pt, int state, int button, bool isRelease);
  virtual void clearMapSelection(int button, bool isClearFocus);
  virtual KxQMapView *mapView();
  virtual QPointF pressPointToMap(const QPoint &pt);
  virtual QPointF releasePointToMap(const QPoint &pt);

  bool isPlacing() const { return myIsPlacing; }
  bool hasLeft() const { return myHasLeft; }

signals:
  void markCompleted(bool isSuccess);

public slots:
  void handleMousePressed(const QPoint &pt, int state, int button) override;
  void handleMouseReleased(const QPoint &pt, int state, int button) override;
  void handleMouseMoved(const QPoint &pt, int state, int buttons) override;
  void handleMouseClicked(const QPoint &pt, int state, int button) override;
  void handleMouseDoubleClicked(const QPoint &pt, int state, int button) override;
  void handleMouseLeft() override;

protected:
  /// Gives the mark the look of an edit state.
  void setMarkState(KxQMapItem *item, int state);
  KxQMapItem *markItem();

  QPointer<QObject> myMapViewObjectPtr;
  int myButton;
  int myModifiers;
  bool myIsPlacing;
  bool myHasLeft;
  QPoint myPressPixel;
  QPointF myPressPoint;
  KxQMapCoordItemUpdater *myUpdater;
};

#endif // KXQMAPVIEWMOUSESETITEMHANDLER_H
