#include "KxQMap/KxQMapViewWidget.h"

#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQLaterTurn.h"
#include "KxQCore/KxQPoseData.h"
#include "KxQMap/DerivedToolTip.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapCoordItem.h"
#include "KxQMap/KxQMapLineBlocks.h"
#include "KxQMap/KxQMapTileCache.h"
#include "KxQMap/KxQMapViewUserPrefs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QTimer>
#include <QWheelEvent>
#include <QtDebug>

#include <cmath>
#include <cstring>

namespace
{
const char *const UNIT = "KxQMap/KxQMapViewWidget";
// The border and the focus frame lie within this many pixels of the edges.
const int FRAME_PIXELS = 6;

bool isShuttingDown()
{
  return KxQEnv::getIt()->isShuttingDown();
}
} // namespace

KxQMapViewWidget::KxQMapViewWidget(KxQMap *map, KxQMapViewUserPrefs *prefs, QWidget *parent,
                                   const char *name, bool isDoubleBuffered, int viewType)
    : QWidget(parent), KxQMapView(nullptr, prefs, isDoubleBuffered, viewType),
      KxQSystemEventFunctorImpl(this)
{
  if (name != nullptr)
    setObjectName(QString::fromUtf8(name));
  if (prefs != nullptr)
    connect(prefs, SIGNAL(prefsChanged()), this, SLOT(handlePrefsChanged()));
  init(map);
  if (prefs != nullptr)
    applyUserPrefs();
}

KxQMapViewWidget::KxQMapViewWidget(KxQMap *map, QWidget *parent, const char *name,
                                   bool isDoubleBuffered, int viewType)
    : QWidget(parent), KxQMapView(nullptr, nullptr, isDoubleBuffered, viewType),
      KxQSystemEventFunctorImpl(this)
{
  if (name != nullptr)
    setObjectName(QString::fromUtf8(name));
  init(map);
}

void KxQMapViewWidget::init(KxQMap *map)
{
  setAttribute(Qt::WA_OpaquePaintEvent);
  DerivedToolTip::setHideDelay(10);
  myHighResStartZoom = 0.06;
  myFixedLevel4Zoom = 0.06;
  myMediumResStartZoom = 0.008;
  myIsLastKeyAutoRepeat = false;
  myIsShownEmitted = false;
  myIsEmptyPaintHandled = false;
  myLastMoveButton = 0;
  myLastMoveButtons = 0;
  myLastMoveModifiers = 0;
  myTimedPaintCount = 0;
  myIsButtonPressed = false;
  myIsDoubleClicked = false;
  myPendingClickModifiers = 0;
  myPendingClickButton = 0;
  myIsViewChanged = true;
  myIsDirty = true;

  resetLineTypes();
  setFocusPolicy(Qt::WheelFocus);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  QPalette pal = QWidget::palette();
  for (int group = 0; group < QPalette::NColorGroups; ++group)
  {
    pal.setBrush(QPalette::ColorGroup(group), QWidget::backgroundRole(), Qt::white);
    pal.setBrush(QPalette::ColorGroup(group), QWidget::foregroundRole(), Qt::black);
  }
  QWidget::setPalette(pal);
  setMouseTracking(true);
  updateScreenRect(size());
  myZoomMatrix = KxQWMatrix();
  updateView(1);
  setMap(map);
}

KxQMapViewWidget::~KxQMapViewWidget()
{
  if (myMap != nullptr)
    myMap->removeMapView(this);
  myMap = nullptr;
}

// ---------------------------------------------------------------- widget ops

QWidget *KxQMapViewWidget::toQWidget()
{
  return this;
}

QObject *KxQMapViewWidget::toQObject()
{
  return this;
}

void KxQMapViewWidget::update(const QRect &rect)
{
  myShownStale += rect;
  QWidget::update(rect);
}

void KxQMapViewWidget::update()
{
  myShownStale = rect();
  QWidget::update();
}

void KxQMapViewWidget::repaint(const QRect &rect)
{
  myShownStale += rect;
  QWidget::repaint(rect);
}

void KxQMapViewWidget::repaint()
{
  myShownStale = rect();
  QWidget::repaint();
}

QPalette KxQMapViewWidget::palette()
{
  return QWidget::palette();
}

void KxQMapViewWidget::setPalette(const QPalette &palette)
{
  QWidget::setPalette(palette);
}

QPalette::ColorRole KxQMapViewWidget::backgroundRole()
{
  return QWidget::backgroundRole();
}

bool KxQMapViewWidget::hasFocus()
{
  return QWidget::hasFocus();
}

void KxQMapViewWidget::setUpdatesEnabled(bool isEnabled)
{
  QWidget::setUpdatesEnabled(isEnabled);
}

bool KxQMapViewWidget::isVisible()
{
  return QWidget::isVisible();
}

void KxQMapViewWidget::setRobotId(int robotId)
{
  if (robotId == myRobotId)
    return;
  KxQMapView::setRobotId(robotId);
  emit robotIdChanged();
}

bool KxQMapViewWidget::isAutoRepeat()
{
  return myIsLastKeyAutoRepeat;
}

// ---------------------------------------------------------------- view overrides

void KxQMapViewWidget::setLayerVisible(int layerId, bool isVisible)
{
  if (!KXQ_ASSERT_TEXT(layerId > KxQ::NULL_LAYER_ID, "layer > KxQ::NULL_LAYER_ID", UNIT))
    return;
  const bool old = isLayerVisible(layerId);
  KxQMapView::setLayerVisible(layerId, isVisible);
  if (old != isLayerVisible(layerId))
    emit layerVisibleChanged(layerId, isVisible);
}

void KxQMapViewWidget::updateView(double previousZoom)
{
  const double old = myRotation;
  KxQMapView::updateView(previousZoom);
  if (old != myRotation)
    emit rotationChanged(myRotation);
}

void KxQMapViewWidget::centerOnItem(KxQMapCoordItem *item, double minPixelSize)
{
  KxQMapView::centerOnItem(item, minPixelSize);
  update();
}

void KxQMapViewWidget::setTrackingRobot(KxQMapCoordItem *item, double minPixelSize)
{
  if (item == myTrackingRobotPtr.data())
    return;
  if (KxQMapCoordItem *old = myTrackingRobotPtr.data())
    disconnect(old, nullptr, this, nullptr);
  KxQMapView::setTrackingRobot(item, minPixelSize);
  if (KxQMapCoordItem *robot = myTrackingRobotPtr.data())
  {
    // Pose items announce moves through their subject; robot items also
    // have their own position signal.
    if (robot->metaObject()->indexOfSignal("positionChanged()") >= 0)
      connect(robot, SIGNAL(positionChanged()), this, SLOT(trackRobot()));
    else if (robot->subject() != nullptr)
      connect(robot->subject(), SIGNAL(subjectChanged()), this, SLOT(trackRobot()));
    connect(robot, SIGNAL(destroyed()), this, SLOT(trackRobotDestroyed()));
  }
  emit trackingRobotChanged();
}

bool KxQMapViewWidget::setZoomAndCenter(const QPointF &center, double zoom)
{
  const QTransform before = myMapToPixel;
  const QSize sizeBefore = myTransformSize;
  if (!KxQMapView::setZoomAndCenter(center, zoom))
    return false;
  myTransformSize = size();
  const QPointF c = this->center();
  emit viewChanged(c.x(), c.y(), this->zoom());
  if (!scrollShown(before, sizeBefore))
    update();
  return true;
}

bool KxQMapViewWidget::scrollShown(const QTransform &before, const QSize &sizeBefore)
{
  // A buffered view scrolls its own buffers.
  if (myIsDoubleBuffered || myIsFullRepaintOnly || myMap == nullptr || sizeBefore != size() ||
      !QWidget::isVisible() || !QWidget::updatesEnabled())
    return false;
  const QTransform &now = myMapToPixel;
  auto same = [](double a, double b)
  { return std::fabs(a - b) <= 1e-12 * std::max(std::fabs(a), std::fabs(b)); };
  if (!same(now.m11(), before.m11()) || !same(now.m12(), before.m12()) ||
      !same(now.m21(), before.m21()) || !same(now.m22(), before.m22()) ||
      now.type() > QTransform::TxRotate || before.type() > QTransform::TxRotate)
    return false;
  const double dx = now.dx() - before.dx();
  const double dy = now.dy() - before.dy();
  const int px = qRound(dx);
  const int py = qRound(dy);
  if ((px == 0 && py == 0) || std::fabs(dx - px) > 1e-6 || std::fabs(dy - py) > 1e-6 ||
      std::abs(px) >= width() / 2 - FRAME_PIXELS || std::abs(py) >= height() / 2 - FRAME_PIXELS)
    return false;
  const QRect r = rect();
  if (isPaintedThroughShown())
  {
    // Drawn from layer pictures, the strips the window system's scroll of
    // the window's pixels uncovered were unlike a fresh paint (under X): the
    // view moves its own picture of what it showed, paints only those
    // strips into it and shows it whole (the frame drawn over it).
    if (!moveShown(QPoint(px, py)))
      return false;
    QWidget::update();
  }
  else if (myIsShowBorder || myIsShowFocusFrame)
  {
    // The frame is the widget's, not the map's: it stays where it is, the
    // map inside it moves, and the map under it is painted again. Children
    // stay where they are; what the widget has still to paint moves with
    // its pixels.
    const QRect inside = r.adjusted(FRAME_PIXELS, FRAME_PIXELS, -FRAME_PIXELS, -FRAME_PIXELS);
    QWidget::scroll(px, py, inside);
    QWidget::update(QRegion(r) - inside);
  }
  else
    QWidget::scroll(px, py, r);
  // Whole-pixel moves keep the pixels a fresh paint gives; the settled view
  // is painted afresh all the same.
  if (mySettleTimer == nullptr)
  {
    mySettleTimer = new QTimer(this);
    mySettleTimer->setSingleShot(true);
    mySettleTimer->setInterval(250);
    connect(mySettleTimer, &QTimer::timeout, this, [this]() { update(); });
  }
  mySettleTimer->start();
  return true;
}

bool KxQMapViewWidget::isPaintedThroughShown()
{
  // The picture is moved by whole pixels of the device.
  const qreal ratio = devicePixelRatioF();
  return !myIsDoubleBuffered && !myIsFullRepaintOnly && hasLayerPictures() &&
         ratio == std::floor(ratio) && ratio >= 1;
}

bool KxQMapViewWidget::moveShown(const QPoint &shift)
{
  const int ratio = int(devicePixelRatioF());
  if (myShown.isNull() || myShown.size() != size() * ratio)
    return false;
  const int dx = shift.x() * ratio;
  const int dy = shift.y() * ratio;
  const int w = myShown.width();
  const int h = myShown.height();
  if (std::abs(dx) >= w || std::abs(dy) >= h)
    return false;
  uchar *bits = myShown.bits();
  const int line = myShown.bytesPerLine();
  const size_t rowBytes = size_t(w - std::abs(dx)) * 4;
  auto moveRow = [&](int from, int to)
  {
    std::memmove(bits + to * line + (dx > 0 ? dx * 4 : 0),
                 bits + from * line + (dx < 0 ? -dx * 4 : 0), rowBytes);
  };
  if (dy > 0)
    for (int y = h - 1; y >= dy; --y)
      moveRow(y - dy, y);
  else
    for (int y = 0; y < h + dy; ++y)
      moveRow(y - dy, y);
  // What was still to paint moves along; what came into sight is to paint.
  const QRect r = rect();
  myShownStale.translate(shift);
  myShownStale = (myShownStale & r) + (QRegion(r) - r.translated(shift));
  myIsShownPanned = true;
  return true;
}

void KxQMapViewWidget::updateScreenRect(const QSize &size)
{
  KxQMapView::updateScreenRect(size);
  if (myBuffers[myCurrentBuffer].isNull() && !size.isEmpty())
  {
    qWarning("KxQMapViewWidget::updateScreenRect() not enough memory to complete the operation.");
    emit insufficientResources();
  }
}

KxQMapViewUserPrefs *KxQMapViewWidget::userPrefs(bool isReadSettings)
{
  const bool isNew = myUserPrefs == nullptr;
  KxQMapViewUserPrefs *prefs = KxQMapView::userPrefs(isReadSettings);
  if (isNew && prefs != nullptr)
    connect(prefs, SIGNAL(prefsChanged()), this, SLOT(handlePrefsChanged()));
  return prefs;
}

// ---------------------------------------------------------------- own ops

int KxQMapViewWidget::viewWidth()
{
  return width();
}

int KxQMapViewWidget::viewHeight()
{
  return height();
}

QSize KxQMapViewWidget::defaultViewSize()
{
  return QSize(300, 300);
}

QSize KxQMapViewWidget::minimumViewSize()
{
  return QSize(100, 100);
}

bool KxQMapViewWidget::setResolutionStartZooms(double highResStartZoom, double mediumResStartZoom)
{
  if (!KXQ_ASSERT_TEXT(mediumResStartZoom > 0, "mediumResStartZoom > 0", UNIT))
    return false;
  if (!KXQ_ASSERT_TEXT(highResStartZoom > mediumResStartZoom,
                       "highResStartZoom > mediumResStartZoom", UNIT))
    return false;
  myHighResStartZoom = highResStartZoom;
  myMediumResStartZoom = mediumResStartZoom;
  return true;
}

double KxQMapViewWidget::highResStartZoom()
{
  return myHighResStartZoom;
}

double KxQMapViewWidget::mediumResStartZoom()
{
  return myMediumResStartZoom;
}

int KxQMapViewWidget::resolutionLevel()
{
  const double z = zoom();
  if (z < myMediumResStartZoom)
    return 5;
  if (z < myFixedLevel4Zoom)
    return 4;
  if (z < myHighResStartZoom)
    return 3;
  return 2;
}

// ---------------------------------------------------------------- scene

void KxQMapViewWidget::setMap(KxQMap *map)
{
  const double oldZoom = zoom();
  myLastHoverPoint = QPoint(-1, -1);
  clearHover();
  if (myMap != nullptr)
  {
    myMap->removeMapView(this);
    disconnect(myMap, nullptr, this, nullptr);
    myLayerVisible.clear();
    myItemTypeShown.clear();
    myIsAnyItemTypeHidden = false;
    myLayerPickable.clear();
  }
  myMap = map;
  clearLayerPictures();
  myIsBufferValid = false;
  myScroll->isScrollPending = false;
  myIsDirty = true;
  updateView(oldZoom);
  if (map != nullptr)
  {
    map->addMapView(this);
    connect(map, SIGNAL(mapDataSet()), this, SLOT(handleMapDataSet()));
    if (map->mapData() != nullptr)
      handleMapDataSet();
    connect(map, SIGNAL(mapItemsCreated()), this, SLOT(handleMapDataSet()));
    connect(map, SIGNAL(layerAdded(int)), this, SLOT(handleLayerAdded(int)));
    for (int layer : map->layerIds())
      handleLayerAdded(layer);
  }
  if (!isShuttingDown())
    emit mapSet();
}

void KxQMapViewWidget::handleMapDataSet()
{
  updateView(zoom());
}

void KxQMapViewWidget::handleLayerAdded(int layerId)
{
  if (!KXQ_ASSERT_TEXT(myMap != nullptr, "myMap != NULL", UNIT))
    return;
  if (!myLayerVisible.contains(layerId))
  {
    KxQMapViewUserPrefs *prefs = userPrefs(true);
    myLayerVisible[layerId] = prefs != nullptr ? prefs->isShowMapLayer(layerId) : true;
  }
  if (!myLayerPickable.contains(layerId))
    myLayerPickable[layerId] = true;
}

void KxQMapViewWidget::handlePrefsChanged()
{
  applyUserPrefs();
}

// ---------------------------------------------------------------- painting

void KxQMapViewWidget::paintEvent(QPaintEvent *event)
{
  // A slice due straight after a long paint lets the loop turn first.
  const KxQLaterTurn::TimedPiece piece;
  if (myMap == nullptr)
  {
    QPainter painter(this);
    painter.fillRect(event->rect(), QWidget::palette().color(QWidget::backgroundRole()));
    return;
  }
  ScrollRecord &s = *myScroll;
  bool direct = myBuffers[myCurrentBuffer].isNull();
  bool full = false;
  bool scroll = false;
  if (myIsFullRepaintOnly || !myIsDoubleBuffered)
    direct = true;
  else if (myIsDirty || myMap->isBackgroundDirty())
  {
    full = true;
    myIsDirty = false;
    s.scrollCount = 0;
    myMap->setBackgroundDirty(false);
  }
  else if (myIsViewChanged)
  {
    myIsViewChanged = false;
    if (s.isScrollPending)
    {
      s.isScrollPending = false;
      if (myIsBufferValid)
      {
        ++s.scrollCount;
        if (s.scrollCount < 4)
          scroll = true;
        else
        {
          s.scrollCount = 0;
          full = true;
        }
      }
      else
        full = true;
    }
    else
      direct = true;
  }
  QRect updateRect = event->rect();
  KxQDoubleRect updateMapRect;
  if (updateRect.isEmpty())
  {
    if (myIsEmptyPaintHandled)
      return;
    myIsEmptyPaintHandled = true;
    updateRect = myScreenRect.toRect();
    updateMapRect = myVisibleMapRect;
  }
  else
  {
    myIsEmptyPaintHandled = false;
    updateMapRect = mapRectThrough(
        myPixelToMap, KxQDoubleRect::fromCorners(updateRect.left(), updateRect.top(),
                                                 updateRect.right(), updateRect.bottom()));
  }

  if (full || (direct && !full && !scroll))
    s.remainderX = s.remainderY = 0;

  const int level = resolutionLevel();
  if (myIsTimingRepaints)
    myRepaintClock.start();
  const QColor background = QWidget::palette().color(QWidget::backgroundRole());

  QPainter painter;
  // A view with layer pictures paints into its picture of what it shows,
  // then shows that: after a pan only the strips that came into sight (and
  // what changed meanwhile) are painted; any other paint paints what it is
  // asked to afresh.
  const bool isThroughShown = direct && isPaintedThroughShown();
  if (!isThroughShown)
  {
    myShown = QImage();
    myShownStale = QRegion();
    myIsShownPanned = false;
  }
  if (direct)
  {
    QRegion region = event->region();
    if (isThroughShown)
    {
      const int ratio = int(devicePixelRatioF());
      if (myShown.size() != size() * ratio)
      {
        myShown = QImage(size() * ratio, QImage::Format_RGB32);
        myShown.setDevicePixelRatio(ratio);
        myShownStale = rect();
      }
      region = ((myIsShownPanned ? QRegion() : region) + myShownStale) & rect();
      myShownStale = QRegion();
      myIsShownPanned = false;
      updateRect = region.boundingRect();
      painter.begin(&myShown);
    }
    else
      painter.begin(this);
    // A region of a few rects (the strips a scroll uncovered) is painted
    // rect by rect, each with only what lies in it.
    QVector<QRect> parts;
    if (!updateRect.isEmpty() && region.rectCount() > 1 && region.rectCount() <= 8)
      for (const QRect &part : region)
        parts.append(part);
    else if (!updateRect.isEmpty() || !isThroughShown)
      parts.append(updateRect);
    // A view without buffers paints only directly: its tiles come from
    // their pictures where the cache has them. (A buffered view's pictures
    // are those of its buffer passes.)
    KxQMapTileCache *cache =
        !myIsDoubleBuffered && activeTileCache() == nullptr ? tileCache() : nullptr;
    if (cache != nullptr)
      cache->beginPass(false);
    for (const QRect &part : parts)
    {
      // What reaches into the part from beside it (a glyph's pen) is drawn
      // too, clipped to it, so that a part painted alone shows what the
      // whole view painted at once does.
      const int margin = 8;
      const KxQDoubleRect partMapRect = mapRectThrough(
          myPixelToMap, KxQDoubleRect::fromCorners(part.left() - margin, part.top() - margin,
                                                   part.right() + margin, part.bottom() + margin));
      painter.setWorldTransform(QTransform());
      painter.setClipRect(part);
      painter.fillRect(part, background);
      if (KxQMapTileCache *active = activeTileCache())
        active->beginPart();
      painter.setWorldTransform(myMapToPixel);
      drawBackgroundLines(&painter);
      myMap->draw(this, partMapRect, &painter, level, this, false);
    }
    if (cache != nullptr)
      cache->endPass();
    if (parts.size() > 1 || isThroughShown)
    {
      painter.setWorldTransform(QTransform());
      painter.setClipRegion(parts.size() > 1  ? region
                            : parts.isEmpty() ? QRegion()
                                              : QRegion(parts.first()));
    }
  }
  else
  {
    if (full || scroll)
    {
      const int previous = myCurrentBuffer;
      if (scroll)
        myCurrentBuffer = 1 - myCurrentBuffer;
      QPainter buffer(&myBuffers[myCurrentBuffer]);
      buffer.fillRect(myBuffers[myCurrentBuffer].rect(), background);
      buffer.setWorldTransform(myMapToPixel);
      drawBackgroundLines(&buffer);
      KxQMapTileCache *cache = tileCache();
      if (full)
      {
        cache->beginPass(true);
        myMap->drawBackground(this, myVisibleMapRect, KxQDoubleRect(), false, &buffer, level, this);
        cache->endPass();
      }
      else
      {
        const QPoint shift = takeScrollShift();
        cache->beginPass(false);
        myMap->drawBackground(this, s.strips[1], s.strips[0], true, &buffer, level, this);
        cache->endPass();
        buffer.setWorldTransform(QTransform());
        const KxQDoubleRect &b = s.reusedPixels;
        const QRect source(qRound(b.minX), qRound(b.minY), int(b.maxX - b.minX + 1),
                           int(b.maxY - b.minY + 1));
        buffer.drawPixmap(shift, myBuffers[previous], source);
      }
      buffer.end();
      myIsBufferValid = true;
    }
    painter.begin(this);
    painter.drawPixmap(0, 0, myBuffers[myCurrentBuffer]);
    painter.setClipRect(updateRect);
    painter.setWorldTransform(myMapToPixel);
    myMap->drawForeground(this, updateMapRect, &painter, level, this);
  }

  if (myLineBlocks != nullptr)
    myLineBlocks->endPass();
  if (myIsTimingRepaints)
  {
    myRepaintTimes.add(double(myRepaintClock.elapsed()));
    if (++myTimedPaintCount > 200)
    {
      qDebug("KxQMapView repaint time avg = %f msecs", myRepaintTimes.getAverage());
      myTimedPaintCount = 0;
    }
  }
  painter.setWorldTransform(myMapToPixel);
  drawOriginAxes(&painter);
  if (isThroughShown)
  {
    painter.end();
    painter.begin(this);
    painter.drawImage(0, 0, myShown);
  }
  painter.setWorldTransform(QTransform());
  painter.setClipping(false);

  const QRect r = rect();
  if (myIsShowBorder)
  {
    const int w = myIsShowFocusFrame && QWidget::hasFocus() ? 5 : 3;
    QPen pen(myBorderColor, w, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    pen.setCosmetic(true);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(r.left() + w / 2, r.top() + w / 2, r.width() + 1 - w, r.height() + 1 - w);
  }
  if (myIsShowFocusFrame && QWidget::hasFocus())
  {
    QPen pen(QApplication::palette().color(QPalette::Active, QPalette::Highlight), 3);
    pen.setCosmetic(true);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(r.left() + 1, r.top() + 1, r.width() - 2, r.height() - 2);
  }
}

// ---------------------------------------------------------------- input

void KxQMapViewWidget::mousePressEvent(QMouseEvent *event)
{
  QWidget::mousePressEvent(event);
  event->accept();
  myIsButtonPressed = true;
  emit mousePressed(event->pos(), int(event->modifiers()), int(event->button()));
}

void KxQMapViewWidget::mouseReleaseEvent(QMouseEvent *event)
{
  QWidget::mouseReleaseEvent(event);
  event->accept();
  if (myIsButtonPressed)
  {
    myIsButtonPressed = false;
    myIsDoubleClicked = false;
    myPendingClickPos = event->pos();
    myPendingClickModifiers = int(event->modifiers());
    myPendingClickButton = int(event->button());
    QTimer::singleShot(QApplication::doubleClickInterval(), this,
                       SLOT(handleDoubleClickTimerElapsed()));
  }
  emit mouseReleased(event->pos(), int(event->modifiers()), int(event->button()));
}

void KxQMapViewWidget::handleDoubleClickTimerElapsed()
{
  if (myIsButtonPressed || myIsDoubleClicked)
    return;
  emit mouseClicked(myPendingClickPos, myPendingClickModifiers, myPendingClickButton);
}

void KxQMapViewWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
  QWidget::mouseDoubleClickEvent(event);
  event->accept();
  myIsDoubleClicked = true;
  emit mouseDoubleClicked(event->pos(), int(event->modifiers()), int(event->button()));
}

void KxQMapViewWidget::mouseMoveEvent(QMouseEvent *event)
{
  QWidget::mouseMoveEvent(event);
  event->accept();
  myLastMovePos = event->pos();
  myLastMoveGlobalPos = event->globalPos();
  myLastMoveButton = int(event->button());
  myLastMoveButtons = int(event->buttons());
  myLastMoveModifiers = int(event->modifiers());
  if (event->buttons() != Qt::NoButton)
  {
    myLastHoverPoint = event->pos();
    emit mouseMoved(event->pos(), int(event->modifiers()), int(event->buttons()));
    return;
  }
  // The item under the pointer, asked once for this move (with its tip):
  // the handlers told of it take it from hoverItemAt.
  if (myIsMoveLookupCurrent && myMoveLookupPoint == event->pos())
  {
    myLastHoverPoint = event->pos();
    KxQMapItem *found = myMoveLookupItem.data();
    if (found != static_cast<KxQMapItem *>(myHoverItemPtr.data()))
      myHoverItemPtr = qobject_cast<KxQMapCoordItem *>(found);
  }
  else
  {
    myMoveLookupItem = findItemAt(event->pos(), 2, true, nullptr);
    myMoveLookupPoint = event->pos();
    myIsMoveLookupCurrent = true;
  }
  emit mouseMoved(event->pos(), int(event->modifiers()), int(event->buttons()));
  myIsMoveLookupCurrent = false;
}

void KxQMapViewWidget::wheelEvent(QWheelEvent *event)
{
  QWidget::wheelEvent(event);
  event->accept();
  const QPointF pos = event->position();
  emit wheeled(QPoint(int(pos.x()), int(pos.y())), int(event->modifiers()),
               event->angleDelta().y());
}

void KxQMapViewWidget::keyPressEvent(QKeyEvent *event)
{
  QWidget::keyPressEvent(event);
  event->accept();
  myIsLastKeyAutoRepeat = event->isAutoRepeat();
  emit keyPressed(event->text(), int(event->modifiers()), event->key());
}

void KxQMapViewWidget::keyReleaseEvent(QKeyEvent *event)
{
  QWidget::keyReleaseEvent(event);
  event->accept();
  myIsLastKeyAutoRepeat = event->isAutoRepeat();
  emit keyReleased(event->text(), int(event->modifiers()), event->key());
}

void KxQMapViewWidget::enterEvent(QEvent *event)
{
  QWidget::enterEvent(event);
  event->accept();
  emit mouseEntered();
}

void KxQMapViewWidget::leaveEvent(QEvent *event)
{
  QWidget::leaveEvent(event);
  event->accept();
  emit mouseLeft();
}

void KxQMapViewWidget::updateFrame()
{
  if (!myIsShowBorder && !myIsShowFocusFrame)
    return;
  const QRect r = rect();
  QWidget::update(QRegion(r) -
                  r.adjusted(FRAME_PIXELS, FRAME_PIXELS, -FRAME_PIXELS, -FRAME_PIXELS));
}

// The base's focus handlers repaint the whole view, and so draw the whole
// map again (a menu or a dialog that opens takes the focus): only the frame
// shows the focus, and the focus item repaints itself.
void KxQMapViewWidget::focusInEvent(QFocusEvent *event)
{
  event->accept();
  updateFrame();
  if (KxQMapItem *item = myFocusItemPtr.data())
  {
    item->setHighlighted(true, true);
    item->scheduleRedraw();
  }
  emit focusChanged(true);
}

void KxQMapViewWidget::focusOutEvent(QFocusEvent *event)
{
  event->accept();
  updateFrame();
  if (KxQMapItem *item = myFocusItemPtr.data())
  {
    item->setHighlighted(false, true);
    item->scheduleRedraw();
  }
  emit focusChanged(false);
}

bool KxQMapViewWidget::event(QEvent *event)
{
  // The base repaints the whole view when its window's activation changes
  // and the palette differs between active and inactive windows. The map is
  // drawn in the background role's colour and the window colour, the focus
  // frame in the active highlight: unless those differ, nothing drawn
  // changes, and the children are told as the base tells them.
  if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate)
  {
    const QPalette &colors = QWidget::palette();
    auto isSame = [&colors](QPalette::ColorRole role)
    { return colors.brush(QPalette::Active, role) == colors.brush(QPalette::Inactive, role); };
    if (isSame(QWidget::backgroundRole()) && isSame(QPalette::Window))
    {
      for (QObject *child : children())
      {
        auto *widget = qobject_cast<QWidget *>(child);
        if (widget != nullptr && widget->isVisible() && !widget->isWindow())
          QCoreApplication::sendEvent(widget, event);
      }
      return true;
    }
  }
  if (event->type() == QEvent::MouseMove)
  {
    auto *mouse = dynamic_cast<QMouseEvent *>(event);
    // A drag moves the map or an item: nothing under the pointer is asked,
    // and a tip shown before goes.
    if (KXQ_ASSERT_TEXT(mouse != nullptr, "mouseEvent != NULL", UNIT))
    {
      if (mouse->buttons() == Qt::NoButton)
        showItemToolTip(mouse->pos(), mouse->globalPos());
      else
        DerivedToolTip::showTip(mouse->globalPos(), QString(), this);
    }
    const bool isHandled = QWidget::event(event);
    myIsMoveLookupCurrent = false;
    return isHandled;
  }
  return QWidget::event(event);
}

void KxQMapViewWidget::showItemToolTip(const QPoint &pos, const QPoint &globalPos)
{
  // The first ten items under the pointer, top down, and the item the
  // move hovers (for mouseMoveEvent and the handlers), in one look-up.
  auto around = [&](int pixels)
  {
    return screenRectToMap(KxQDoubleRect::fromCorners(pos.x() - pixels, pos.y() - pixels,
                                                      pos.x() + pixels, pos.y() + pixels));
  };
  KxQMap::PointerItems items;
  if (myMap != nullptr)
  {
    items = myMap->findPointerItems(this, around(2), around(3), 10);
    myMoveLookupItem = items.hover;
    myMoveLookupPoint = pos;
    myIsMoveLookupCurrent = true;
  }
  for (KxQMapItem *hit : qAsConst(items.tips))
  {
    auto *item = qobject_cast<KxQMapCoordItem *>(hit);
    if (item == nullptr)
      break;
    if (item->subject() == nullptr || !item->isToolTipShown())
      continue;
    const QString text = item->toolTipText();
    if (text.isEmpty())
      continue;
    DerivedToolTip::showTip(globalPos, text, this);
    return;
  }
  DerivedToolTip::showTip(globalPos, QString(), this);
}

void KxQMapViewWidget::resendLastMouseMove()
{
  QMouseEvent move(QEvent::MouseMove, myLastMovePos, myLastMoveGlobalPos,
                   Qt::MouseButton(myLastMoveButton), Qt::MouseButtons(myLastMoveButtons),
                   Qt::KeyboardModifiers(myLastMoveModifiers));
  QCoreApplication::sendEvent(this, &move);
}

// ---------------------------------------------------------------- show, resize

bool KxQMapViewWidget::isScreenLargerThan(int pixels) const
{
  return myScreenRect.maxX - myScreenRect.minX + 1 > pixels &&
         myScreenRect.maxY - myScreenRect.minY + 1 > pixels;
}

void KxQMapViewWidget::showEvent(QShowEvent *event)
{
  QWidget::showEvent(event);
  if (!myIsShownEmitted && isScreenLargerThan(50))
  {
    myIsShownEmitted = true;
    emit shown();
  }
}

void KxQMapViewWidget::resizeEvent(QResizeEvent *event)
{
  const QPointF c = center();
  const double z = zoom();
  const bool wasSmall = !isScreenLargerThan(50);
  const QSize newSize = event->size();
  const bool isShownDue =
      !myIsShownEmitted && wasSmall && newSize.width() > 50 && newSize.height() > 50;
  updateScreenRect(newSize);
  setZoomAndCenter(c, z);
  QWidget::updateGeometry();
  QWidget::resizeEvent(event);
  if (isShownDue && QWidget::isVisible())
  {
    myIsShownEmitted = true;
    emit shown();
  }
  emit resized(newSize.width(), newSize.height());
}

// ---------------------------------------------------------------- robot

void KxQMapViewWidget::trackRobot()
{
  KxQMapCoordItem *item = myTrackingRobotPtr.data();
  if (item == nullptr)
    return;
  auto *pose = qobject_cast<KxQPoseData *>(item->subject());
  if (pose == nullptr || !pose->isInitialized())
    return;
  const QPointF p(pose->x(), pose->y());
  if (!myVisibleMapRect.contains(p))
  {
    setCenter(p);
    return;
  }
  const QPointF c = center();
  if (myIsDirectional || std::fabs(p.x() - c.x()) > 10 || std::fabs(p.y() - c.y()) > 10)
    setCenter(p);
}

void KxQMapViewWidget::trackRobotDestroyed()
{
  if (!isShuttingDown())
    emit trackingRobotChanged();
}
