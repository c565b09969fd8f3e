#ifndef KXQMAPVIEW_H
#define KXQMAPVIEW_H

#include "KxQCore/KxQDoubleRect.h"
#include "KxQMap/KxQHasMapLayerInfo.h"

#include <QMap>
#include <QPalette>
#include <QPointF>
#include <QRect>
#include <QString>
#include <QTransform>

class KxQMap;
class KxQMapData;
class QObject;
class QWidget;

/// The map view as the scene and the items see it: zoom (pixels per mm),
/// centre and rotation, map <-> screen conversion, and which layers and
/// item types are shown. Not a QObject; the widget supplies the widget
/// operations.
class KxQMapView : public KxQHasMapLayerInfo
{
public:
  KxQMapView(KxQMap* map, bool isDoubleBuffered, int viewType);
  ~KxQMapView() override;

  bool isLayerVisible(int layerId) override;
  void setLayerVisible(int layerId, bool isVisible) override;

  virtual QWidget* toQWidget() = 0;
  virtual QObject* toQObject() = 0;
  virtual void setMap(KxQMap* map) = 0;
  virtual KxQMap* map();
  virtual KxQMapData* mapData();

  virtual double rotation();
  virtual QPointF center();
  virtual double zoom();
  virtual double scaleByInverseZoom(double pixels);
  virtual double scaleByZoom(double mm);
  virtual const KxQDoubleRect& screenRect();
  virtual KxQDoubleRect screenRectToMap(const KxQDoubleRect& rect);
  virtual KxQDoubleRect mapRectToScreen(const KxQDoubleRect& rect);
  virtual QPointF mapPointToScreen(const QPointF& point);
  virtual QPointF screenPointToMap(const QPointF& point);
  /// The map to pixel transform that items draw through.
  virtual QTransform mapToPixel();
  virtual bool hasExtraTransform();
  virtual KxQDoubleRect visibleMapRect();

  virtual void update(const QRect& rect) = 0;
  virtual void update() = 0;
  virtual void repaint(const QRect& rect) = 0;
  virtual void repaint() = 0;
  virtual QPalette palette() = 0;
  virtual bool isVisible() = 0;

  /// Refused for a non-positive zoom.
  virtual bool setZoomAndCenter(const QPointF& center, double zoom);
  virtual void setUserRotation(double degrees);
  /// The widget's size in pixels.
  virtual void updateScreenRect(int width, int height);

  /// True when the layer has no flag stored.
  virtual bool isLayerPickable(int layerId);
  virtual void setLayerPickable(int layerId, bool isPickable);
  /// Zooms by factor keeping the map point p under the same pixel.
  virtual void zoomAtPoint(const QPointF& p, double factor);

  virtual void setShowItemType(const QString& type, bool isShown);
  /// True for an empty type or when no flag is stored.
  virtual bool isShowItemType(const QString& type);
  virtual void setShowAllItemTypes(bool isShown);

  /// Drawing-mode bits read by the items.
  virtual int renderHint();
  void setRenderHint(int hint) { myRenderHint = hint; }
  int viewType() const { return myViewType; }
  bool isDirty() const { return myIsDirty; }
  void setDirty(bool isDirty) { myIsDirty = isDirty; }

protected:
  void updateMatrices();

  KxQMap* myMap;
  double myZoom;
  QPointF myCenter;
  double myUserRotation;
  KxQDoubleRect myScreenRect;
  QTransform myPixelToMap;
  QTransform myMapToPixel;
  QMap<int, bool> myLayerVisible;
  QMap<QString, bool> myItemTypeShown;
  QMap<int, bool> myLayerPickable;
  bool myIsShowAllItemTypes;
  bool myIsDoubleBuffered;
  int myViewType;
  int myRenderHint;
  bool myIsDirty;
};

#endif // KXQMAPVIEW_H
