#ifndef FWEMAPVIEWMOUSEMARQUISSELECTHANDLER_H
#define FWEMAPVIEWMOUSEMARQUISSELECTHANDLER_H

#include "KxQMap/KxQMapViewMouseSetItemHandler.h"

#include <QPointer>

class FWEMapMarquisRect;
class KxQMap;
class KxQMapItemEditorUserPrefs;
class KxQMapItemUserPrefs;
class KxQMapRectUpdater;
class KxQRectData;

/// The rubber band: a press on empty map draws a rectangle to the pointer
/// and the map's selection follows what lies inside it as it changes; a
/// press on an object selects that object instead (Ctrl adds it).
class FWEMapViewMouseMarquisSelectHandler : public KxQMapViewMouseSetItemHandler
{
  Q_OBJECT

public:
  FWEMapViewMouseMarquisSelectHandler(KxQMapView *view, int button, int state,
                                      QObject *parent = nullptr, const char *name = nullptr);
  ~FWEMapViewMouseMarquisSelectHandler() override;

  bool completeMark(KxQMapItem *item) override;
  void disconnectFromView(KxQMapView *view) override;
  /// Ends a rubber band whose release will not come, as a release outside
  /// the view would.
  virtual void endGesture();

  bool isCtrlPress() const { return myIsCtrlPress; }
  FWEMapMarquisRect *marquisRect() const;
  KxQRectData *rectData() const;

public slots:
  void handleMousePressed(const QPoint &pt, int state, int button) override;
  void handleMouseDoubleClicked(const QPoint &pt, int state, int button) override;
  void handleMouseMoved(const QPoint &pt, int state, int buttons) override;
  virtual void handleSubjectChanged();

private:
  /// Puts the rubber band into the view's scene when it is not there yet.
  bool ensureRubberBand();
  /// The objects inside the band become the selection.
  void applyBand();

  bool myIsCtrlPress;
  QPointer<KxQRectData> myRectDataPtr;
  QPointer<FWEMapMarquisRect> myMarquisRectPtr;
  KxQMapItemUserPrefs *myPrefs;
  KxQMapItemEditorUserPrefs *myEditorPrefs;
  KxQMapRectUpdater *myRectUpdater;
  QPointer<KxQMap> myUpdaterMapPtr;
};

#endif // FWEMAPVIEWMOUSEMARQUISSELECTHANDLER_H
