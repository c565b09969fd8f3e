#ifndef KXQMAPVIEW_H
#define KXQMAPVIEW_H

#include "KxQCore/KxQDoubleRect.h"
#include "KxQCore/KxQHasModifiableRobotId.h"
#include "KxQCore/KxQWMatrix.h"
#include "KxQMap/KxQHasMapLayerInfo.h"
#include "base/KxMovingAverage.h"

#include <QColor>
#include <QMap>
#include <QPalette>
#include <QPixmap>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTransform>

class KxQMap;
class KxQMapCoordItem;
class KxQMapData;
class KxQMapItem;
class KxQMapLineBlocks;
struct KxQMapLayerPicture;
class KxQMapTileCache;
class KxQMapViewUserPrefs;
class QObject;
class QPainter;
class QWidget;

/// The map view as the scene, the items and the input handlers see it: zoom
/// (pixels per mm), centre and rotation, map <-> pixel conversion, which
/// layers, item types and reference lines are drawn, the followed robot,
/// the item under the mouse and the reuse of the previous picture when the
/// view only scrolls. Not a QObject; the widget supplies the widget
/// operations and signals.
class KxQMapView : public KxQHasMapLayerInfo, public KxQHasModifiableRobotId
{
public:
  /// Reference line kinds: origin axes, origin half-axes, centre cross,
  /// grid, origin axes.
  enum LineType
  {
    LINE_TYPE_COUNT = 5
  };

  KxQMapView(KxQMap *map, bool isDoubleBuffered, int viewType);
  KxQMapView(KxQMap *map, KxQMapViewUserPrefs *prefs, bool isDoubleBuffered, int viewType);
  ~KxQMapView() override;

  int robotId() const override { return myRobotId; }
  void setRobotId(int robotId) override;

  bool isLayerVisible(int layerId) override;
  void setLayerVisible(int layerId, bool isVisible) override;
  virtual QWidget *toQWidget() = 0;
  virtual QObject *toQObject() = 0;
  virtual bool isLayerPickable(int layerId);
  /// Records the previous state for the next paint and recomputes the
  /// matrices and the visible area.
  virtual void updateView(double previousZoom);
  virtual void setMap(KxQMap *map) = 0;
  virtual KxQMap *map();
  virtual KxQMapData *mapData();
  /// Created on first request (default group, the widget as parent).
  virtual KxQMapViewUserPrefs *userPrefs(bool isReadSettings = true);
  int viewType() const { return myViewType; }
  /// The followed item (a robot's), null when none or gone.
  virtual KxQMapCoordItem *trackingRobot();
  virtual bool isDirectional();
  virtual void setDirectional(bool isDirectional);
  virtual double directionalRotation();
  virtual double rotation();
  virtual double userRotation();
  virtual void setLayerPickable(int layerId, bool isPickable);
  virtual void setTrackingRobot(KxQMapCoordItem *item, double minPixelSize);
  virtual void centerOnItem(KxQMapCoordItem *item, double minPixelSize);
  virtual QPointF center();
  virtual double zoom();
  virtual KxQDoubleRect visibleMapRect();
  virtual const KxQDoubleRect &screenRect();
  virtual const KxQWMatrix &screenToMapMatrix();
  virtual double minZoom();
  virtual double maxZoom();
  /// Accepted from 1e-7 to 0.1.
  virtual bool setMinZoom(double zoom);
  /// Accepted from 0.1 to 1000.
  virtual bool setMaxZoom(double zoom);
  virtual double scaleByInverseZoom(double pixels);
  virtual KxQDoubleRect screenRectToMap(const KxQDoubleRect &rect);
  virtual QPointF screenPointToMap(const QPointF &point);
  virtual double scaleByZoom(double mm);
  virtual KxQDoubleRect mapRectToScreen(const KxQDoubleRect &rect);
  virtual QPointF mapPointToScreen(const QPointF &point);
  virtual void update(const QRect &rect) = 0;
  virtual void update() = 0;
  virtual void repaint(const QRect &rect) = 0;
  virtual void repaint() = 0;
  /// Zooms by factor keeping the map point p under the same pixel.
  virtual void zoomAtPoint(const QPointF &p, double factor);
  /// Direction 0 screen right, 1 up, 2 left, 3 down; fraction of the
  /// visible extent.
  virtual void pan(int direction, double fraction);
  virtual void setCenter(const QPointF &point);
  /// Zooms to fit rect times ratio.
  virtual void moveAround(const KxQDoubleRect &rect, double ratio);
  virtual void setLineTypeShown(int type, bool isShown);
  virtual void setLineTypeColor(int type, const QColor &color);
  virtual bool setGridSize(int mm);
  /// The topmost item around the pixel; remembers the coordinate item found.
  virtual KxQMapItem *findItemAt(const QPoint &pixel, int tolerancePixels, bool requireEditable,
                                 KxQMapItem *after);
  /// findItemAt(pixel, 2, true, nullptr), taken from the look-up of the
  /// mouse move under way when it asked the same.
  KxQMapItem *hoverItemAt(const QPoint &pixel);
  virtual KxQMapItem *focusItem();
  virtual void setFocusItem(KxQMapItem *item);
  virtual void setShowItemType(const QString &type, bool isShown);
  virtual void setShowAllItemTypes(bool isShown);
  /// True for an empty type or when no flag is stored.
  virtual bool isShowItemType(const QString &type);
  /// The item's type shown; its type is asked only while a type is hidden.
  bool isShowItemTypeOf(KxQMapItem *item);
  virtual bool isShowAllItemTypes();
  virtual bool isLineTypeShown(int type);
  virtual QColor lineTypeColor(int type);
  virtual int gridSize();
  virtual bool isShowFocusFrame();
  virtual void setShowFocusFrame(bool isShown);
  virtual bool isShowBorder();
  virtual void setBorderColor(const QColor &color);
  virtual void setShowBorder(bool isShown);
  virtual QPalette palette() = 0;
  virtual void setPalette(const QPalette &) {}
  virtual QPalette::ColorRole backgroundRole() { return QPalette::Window; }
  virtual bool hasFocus() { return false; }
  virtual void setExtraTransform(const KxQWMatrix &matrix);
  virtual void clearExtraTransform();
  virtual const KxQWMatrix &extraTransform();
  virtual bool hasExtraTransform();
  virtual void setUpdatesEnabled(bool) {}
  virtual bool isVisible() = 0;
  virtual void applyUserPrefs();
  virtual void updateRotation();
  /// Refused for a non-positive zoom or one outside the limits.
  virtual bool setZoomAndCenter(const QPointF &center, double zoom);
  /// The widget's size in pixels; the back buffers follow it.
  virtual void updateScreenRect(const QSize &size);
  void updateScreenRect(int width, int height) { updateScreenRect(QSize(width, height)); }
  virtual void drawBackgroundLines(QPainter *painter);
  virtual void drawOriginAxes(QPainter *painter);
  virtual void setUserRotation(double degrees);
  virtual void setDirectionalRotation(double degrees);

  /// The pictures of the scene's tiles this view keeps; made on first use.
  KxQMapTileCache *tileCache();
  /// The cache while the view paints through it, else null.
  KxQMapTileCache *activeTileCache() const;
  /// The blocks of the line tiles too large for pictures; made on first use.
  KxQMapLineBlocks *lineBlocks();
  /// The picture of a layer of many items this view keeps (see
  /// KxQMapLayerPicture) for one pass of it (KxQMap::PicturePass); made on
  /// first use.
  KxQMapLayerPicture *layerPicture(int layerId, int pass = 0);
  /// The pictures of the layers are stale: what the view shows of the
  /// items changed (the item types shown, the prefs).
  void dropLayerPictures() { ++myPictureGeneration; }
  quint64 pictureGeneration() const { return myPictureGeneration; }
  bool hasLayerPictures() const { return !myLayerPictures.isEmpty(); }
  /// The layers' pictures go (another scene).
  void clearLayerPictures();
  /// The items announced a change within rect (map): the pictures are
  /// drawn again there before they are shown.
  void noteLayerPicturesArea(const KxQDoubleRect &rect);
  /// Grows with every change of the map to pixel transform; unique among
  /// the views of the process.
  quint64 transformSerial() const { return myTransformSerial; }

  /// The map to pixel transform that items draw through.
  QTransform mapToPixel() const { return myMapToPixel; }
  /// Drawing-mode bits read by the items: the prefs' when there are prefs,
  /// unless a hint was set for this view alone.
  virtual int renderHint();
  void setRenderHint(int hint)
  {
    myRenderHint = hint;
    myHasRenderHint = true;
  }
  bool isDirty() const { return myIsDirty; }
  void setDirty(bool isDirty) { myIsDirty = isDirty; }
  bool isViewChanged() const { return myIsViewChanged; }
  QPoint lastHoverPoint() const { return myLastHoverPoint; }
  KxQMapCoordItem *hoverItem() const;
  bool isScrollPending() const;
  /// The map areas the next scroll paint draws anew.
  KxQDoubleRect scrollStrip(int index) const;
  /// The sub-pixel scroll carried to the next scroll, in mm.
  QPointF scrollRemainder() const;

protected:
  /// The state of the previous paint that the next paint may reuse.
  struct ScrollRecord
  {
    bool isScrollPending = false;
    int scrollCount = 0;
    KxQDoubleRect previousVisible;
    /// The exposed map areas the next paint draws anew.
    KxQDoubleRect strips[2];
    KxQDoubleRect reusedArea;
    KxQDoubleRect reusedPixels;
    KxQWMatrix previousMapToPixel;
    KxQWMatrix previousExtra;
    KxQWMatrix previousExtraInverse;
    KxQWMatrix previousPixelToMap;
    /// Sub-pixel part of the scroll carried to the next one, in mm.
    double remainderX = 0;
    double remainderY = 0;
  };

  /// Map offsets of the reused area in the new picture, then the whole
  /// pixels to shift by; the remainder is kept.
  QPoint takeScrollShift();
  /// Drops the item on which the hover state rested.
  void clearHover();
  void resetLineTypes();
  /// Remembers a setting the view is told while it has no prefs yet.
  void noteTold(int setting);
  /// The widget's resolution level for the zoom.
  static KxQDoubleRect mapRectThrough(const QTransform &matrix, const KxQDoubleRect &rect);

  KxQMap *myMap;
  int myRobotId;
  double myMinZoom;
  double myMaxZoom;
  KxQWMatrix myScreenMatrix;
  KxQWMatrix myZoomMatrix;
  KxQWMatrix myRotationMatrix;
  KxQWMatrix myPixelToMap;
  KxQWMatrix myMapToPixel;
  bool myHasExtraTransform;
  KxQWMatrix myExtraTransform;
  KxQWMatrix myExtraInverse;
  KxQDoubleRect myScreenRect;
  bool myIsDoubleBuffered;
  QPixmap myBuffers[2];
  int myCurrentBuffer;
  bool myIsBufferValid;
  bool myIsViewChanged;
  QPoint myLastHoverPoint;
  bool myIsDirectional;
  KxQMapViewUserPrefs *myUserPrefs;
  bool myIsPrefsOwned;
  bool myLineTypeShown[LINE_TYPE_COUNT];
  QColor myLineTypeColor[LINE_TYPE_COUNT];
  QMap<int, bool> myLayerVisible;
  QMap<QString, bool> myItemTypeShown;
  /// Some entry of myItemTypeShown is false.
  bool myIsAnyItemTypeHidden = false;
  bool myIsShowAllItemTypes;
  KxQDoubleRect myVisibleMapRect;
  int myGridSize;
  bool myIsDirty;
  bool myIsShowFocusFrame;
  bool myIsShowBorder;
  QColor myBorderColor;
  QMap<int, bool> myLayerPickable;
  QPointer<KxQMapItem> myFocusItemPtr;
  QPointer<KxQMapCoordItem> myTrackingRobotPtr;
  double myUserRotation;
  double myDirectionalRotation;
  double myRotation;
  QPointer<KxQMapCoordItem> myHoverItemPtr;
  /// The look-up of the mouse move being handled (none when false).
  bool myIsMoveLookupCurrent = false;
  QPoint myMoveLookupPoint;
  QPointer<KxQMapItem> myMoveLookupItem;
  KxMovingAverage myRepaintTimes;
  bool myIsFullRepaintOnly;
  bool myIsTimingRepaints;
  int myViewType;
  int myRenderHint;
  bool myHasRenderHint = false;
  ScrollRecord *myScroll;
  /// The settings the view was told before it had prefs (TOLD_ bits of
  /// the implementation): prefs made on demand take them over.
  int myToldBeforePrefs = 0;
  KxQMapTileCache *myTileCache = nullptr;
  KxQMapLineBlocks *myLineBlocks = nullptr;
  /// By layer and pass: four times the id and the pass.
  QMap<qint64, KxQMapLayerPicture *> myLayerPictures;
  quint64 myPictureGeneration = 0;
  quint64 myTransformSerial = 0;
};

#endif // KXQMAPVIEW_H
