#include "KxQMap/KxQMapPose.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPoseData.h"
#include "KxQCore/KxQWorkerRelease.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapItemUserPrefs.h"
#include "KxQMap/KxQMapView.h"
#include "platform/KxHeapTrim.h"

#include <QDebug>
#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <QTextLayout>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

namespace
{
const char *const UNIT = "KxQMap/KxQMapPose";
std::atomic<int> ourPoseCount(0);
/// Degrees to radians as the heading mark has always been drawn.
const double DEGREES_TO_RADIANS = 0.017453292519444445;
const QTransform POSE_Y_FLIP(1, 0, 0, -1, 0, 0);

int brightness(const QColor &c)
{
  return (11 * c.red() + 16 * c.green() + 5 * c.blue()) & ~0x1f;
}

/// A font's measures of the printable ASCII characters, each glyph's own:
/// the ink's top and bottom and the bearings, in the metrics' units.
struct AsciiMeasures
{
  enum
  {
    FIRST = 0x20,
    COUNT = 0x7f - FIRST
  };
  double ascent = 0;
  double descent = 0;
  double top[COUNT];
  double bottom[COUNT];
  double leftBearing[COUNT];
  double rightBearing[COUNT];

  explicit AsciiMeasures(const QFont &font)
  {
    const QFontMetricsF metrics(font);
    ascent = metrics.ascent();
    descent = metrics.descent();
    for (int i = 0; i < COUNT; ++i)
    {
      const QChar c(FIRST + i);
      const QRectF ink = metrics.boundingRect(c);
      top[i] = ink.top();
      bottom[i] = ink.bottom();
      leftBearing[i] = metrics.leftBearing(c);
      rightBearing[i] = metrics.rightBearing(c);
    }
  }

  static bool isAscii(const QString &text)
  {
    for (const QChar c : text)
      if (c.unicode() < FIRST || c.unicode() >= FIRST + COUNT)
        return false;
    return true;
  }
};

/// The labels measured so far, by font: an item and its copies in the
/// views' proxies share their label, and shaping the text is the dearest
/// part of making an item.
struct LabelMeasures
{
  QFont font;
  int leading = 0;
  /// The font's ascent, whole units up: where a laid-out line's baseline
  /// lies below its top.
  int ascent = 0;
  std::shared_ptr<const AsciiMeasures> ascii;
  QHash<QString, QRect> bounds;
};
/// Texts kept at most per font; the cache starts again beyond.
const int LABEL_MEASURES_MAX = 200000;

std::mutex ourLabelMutex;
/// Never freed: no font outlives the application's font database.
std::vector<LabelMeasures> *ourLabelCache = new std::vector<LabelMeasures>();
/// Raised to drop the labels being measured ahead.
std::atomic<quint64> ourAheadSerial{0};

/// The font's measures; call under ourLabelMutex.
LabelMeasures &measuresOf(const QFont &font)
{
  auto found = std::find_if(ourLabelCache->begin(), ourLabelCache->end(),
                            [&font](const LabelMeasures &m) { return m.font == font; });
  if (found != ourLabelCache->end())
    return *found;
  ourLabelCache->emplace_back();
  LabelMeasures &made = ourLabelCache->back();
  made.font = font;
  made.leading = QFontMetrics(font).leading();
  made.ascent = int(std::ceil(QFontMetricsF(font).ascent()));
  made.ascii = std::make_shared<const AsciiMeasures>(font);
  return made;
}

/// The label's box as the painter lays the text out: from the first
/// glyph's ink to the last one's at the text's shaped advance, kerning and
/// fractional advances included, widened to whole pixels. The metrics' own
/// box advances every glyph by its rounded advance alone, so it misses a
/// kerned text's ink on either side. The height is the metrics' one.
QRect shapedLabelBounds(const QFont &font, const QString &text)
{
  QRect bounds = QFontMetrics(font).boundingRect(text);
  if (text.isEmpty())
    return bounds;
  const QFontMetricsF metrics(font);
  const double left = metrics.leftBearing(text.front());
  const double right = metrics.horizontalAdvance(text) - metrics.rightBearing(text.back());
  if (left < right)
  {
    bounds.moveLeft(int(std::floor(left)));
    bounds.setWidth(int(std::ceil(right)) - bounds.left());
  }
  return bounds;
}

/// The same box with the text shaped once, for its advance: an ASCII
/// text's height is that of the font's line joined with each glyph's ink,
/// as the metrics' box makes it, from the glyphs' own measures (rounded as
/// the metrics round their fixed-point sums). Other texts, and a text of
/// no ink, are measured as above.
QRect labelBounds(const QFont &font, const AsciiMeasures &ascii, const QString &text)
{
  if (text.isEmpty() || !AsciiMeasures::isAscii(text))
    return shapedLabelBounds(font, text);
  double top = -ascii.ascent;
  double bottom = ascii.descent;
  for (const QChar c : text)
  {
    const int i = c.unicode() - AsciiMeasures::FIRST;
    top = std::min(top, ascii.top[i]);
    bottom = std::max(bottom, ascii.bottom[i]);
  }
  const double left = ascii.leftBearing[text.front().unicode() - AsciiMeasures::FIRST];
  const double right = QFontMetricsF(font).horizontalAdvance(text) -
                       ascii.rightBearing[text.back().unicode() - AsciiMeasures::FIRST];
  if (!(left < right))
    return shapedLabelBounds(font, text);
  const int y = int(std::floor(top + 0.5));
  const int x = int(std::floor(left));
  return QRect(x, y, int(std::ceil(right)) - x, int(std::floor(bottom - top + 0.5)));
}

/// The text is shaped outside the lock: a worker measuring ahead and the
/// GUI thread making items do not wait for each other.
void measureLabel(const QFont &font, const QString &text, QRect *bounds, int *leading, int *ascent)
{
  std::shared_ptr<const AsciiMeasures> ascii;
  {
    const std::lock_guard<std::mutex> lock(ourLabelMutex);
    const LabelMeasures &m = measuresOf(font);
    *leading = m.leading;
    *ascent = m.ascent;
    auto known = m.bounds.constFind(text);
    if (known != m.bounds.constEnd())
    {
      *bounds = known.value();
      return;
    }
    ascii = m.ascii;
  }
  *bounds = labelBounds(font, *ascii, text);
  const std::lock_guard<std::mutex> lock(ourLabelMutex);
  LabelMeasures &m = measuresOf(font);
  if (m.bounds.size() >= LABEL_MEASURES_MAX)
    m.bounds.clear();
  m.bounds.insert(text, *bounds);
}
} // namespace

KxQMapPose::KxQMapPose(KxQCoordDataSubject *subject, KxQMapItemUserPrefs *prefs, KxQMap *map,
                       int layerId, bool isLazySubjectUpdate)
    : KxQMapCoordItem(subject, prefs, map, layerId, isLazySubjectUpdate), myX(0), myY(0),
      myHasHeading(false), myHeading(-1), myBrushStyle(Qt::SolidPattern), mySize(400),
      myMinGlyphPixels(10), myIsPrimaryBrighter(false), myIsNameShown(true),
      myIsLabelScreenRectUsed(false), myIsLabelDrawn(false), myMinLabelPixels(10),
      myLabelFont(prefs ? prefs->font() : KxQMapItemUserPrefs::defaultFont()),
      myIsScalable(prefs ? prefs->isScalable() : KxQMapItemUserPrefs::isScalableDefault()),
      myTextLayout(nullptr)
{
  ++ourPoseCount;
  connectSubject();
  KxQMapPose::handlePrefsChanged();
}

KxQMapPose::~KxQMapPose()
{
  delete myTextLayout;
  --ourPoseCount;
}

int KxQMapPose::poseCount()
{
  return ourPoseCount.load();
}

void KxQMapPose::measureLabelsAhead(const QFont &font, const QStringList &labels)
{
  const quint64 serial = ourAheadSerial.load();
  if (labels.isEmpty())
    return;
  // The job holds copies only; the pool is waited for at exit.
  QThreadPool::globalInstance()->start(
      [font, labels, serial]
      {
        QRect bounds;
        int leading = 0;
        int ascent = 0;
        for (int i = 0; i < labels.size() && i < LABEL_MEASURES_MAX; ++i)
        {
          if (ourAheadSerial.load() != serial)
            return;
          if (!labels.at(i).isEmpty())
            measureLabel(font, labels.at(i), &bounds, &leading, &ascent);
        }
      });
}

void KxQMapPose::stopMeasuringLabelsAhead()
{
  ++ourAheadSerial;
}

void KxQMapPose::dropLabelMeasures(const std::function<void()> &afterwards)
{
  // The texts are freed on a worker, the fonts here.
  auto texts = std::make_shared<std::vector<QHash<QString, QRect>>>();
  {
    const std::lock_guard<std::mutex> lock(ourLabelMutex);
    texts->reserve(ourLabelCache->size());
    for (LabelMeasures &measures : *ourLabelCache)
      texts->push_back(std::move(measures.bounds));
    std::vector<LabelMeasures>().swap(*ourLabelCache);
  }
  KxQWorkerRelease::run(
      [texts, afterwards]() mutable
      {
        {
          // Merged as freed: tens of thousands of small texts left for the
          // heap to merge later would stop the next thread that asks it
          // for a large block.
          KxHeapTrim::MergeScope merging;
          texts.reset();
        }
        if (afterwards)
          afterwards();
      });
}

int KxQMapPose::labelMeasureCount()
{
  const std::lock_guard<std::mutex> lock(ourLabelMutex);
  int count = 0;
  for (const LabelMeasures &m : *ourLabelCache)
    count += m.bounds.size();
  return count;
}

KxQPoseData *KxQMapPose::poseData()
{
  return qobject_cast<KxQPoseData *>(mySubject);
}

void KxQMapPose::updateFromSubject()
{
  KxQPoseData *pose = poseData();
  if (pose == nullptr)
    return;
  const QPoint p = pose->point(0);
  myX = p.x();
  myY = p.y();
  myHasHeading = pose->hasHeading();
  myHeading = pose->heading();
  updateLabel();
}

void KxQMapPose::updateLabel()
{
  const QString label = mySubject ? mySubject->tag() : QString();
  if (label != myLabel)
  {
    myLabel = label;
    dropTextLayout();
  }
}

void KxQMapPose::dropTextLayout()
{
  delete myTextLayout;
  myTextLayout = nullptr;
}

QTextLayout *KxQMapPose::textLayout()
{
  if (myTextLayout == nullptr)
  {
    myTextLayout = new QTextLayout(myLabel, myLabelFont);
    myTextLayout->setCacheEnabled(true);
    myTextLayout->beginLayout();
    QTextLine line = myTextLayout->createLine();
    if (line.isValid())
      line.setLeadingIncluded(false);
    myTextLayout->endLayout();
  }
  return myTextLayout;
}

void KxQMapPose::handlePrefsChanged()
{
  KxQMapCoordItem::handlePrefsChanged();
  KxQMapItemUserPrefs *up = myPrefs;
  if (!KXQ_ASSERT(up != NULL, UNIT))
    return;
  myIsPrimaryBrighter = brightness(myColor) >= brightness(mySecondaryColor);
  myBrushStyle = up->brushStyle();
  if (up->dimension() > 0)
    mySize = up->dimension();
  if (up->font() != myLabelFont || up->isScalable() != myIsScalable)
  {
    myLabelFont = up->font();
    myIsScalable = up->isScalable();
    dropTextLayout();
    calcBoundingRect();
  }
  if (up->isShowName() != myIsNameShown)
    setNameShown(up->isShowName());
}

double KxQMapPose::labelWidth() const
{
  return myLabelRect.maxX - myLabelRect.minX + 1;
}

double KxQMapPose::labelHeight() const
{
  return myLabelRect.maxY - myLabelRect.minY + 1;
}

double KxQMapPose::labelBearing() const
{
  if (myLabel.isEmpty() || myMeasuredLabel != myLabel)
    return 0;
  return myMeasuredLabelBounds.left();
}

void KxQMapPose::calcBoundingRect()
{
  const double half = mySize / 2;
  myGlyphRect = KxQDoubleRect(myX - half - 1 - 50, myY - half - 1 - 50, myX + half + 1 + 50,
                              myY + half + 1 + 50);
  myBoundingRect = myGlyphRect;
  computeBoundingRect();
  addLabelToBoundingRect();
}

void KxQMapPose::computeBoundingRect()
{
  if (myLabel.isEmpty())
  {
    myLabelRect = KxQDoubleRect();
    return;
  }
  // A moving item keeps its label: the text is measured once.
  if (myMeasuredLabel.isNull() || myMeasuredLabel != myLabel || myMeasuredLabelFont != myLabelFont)
  {
    measureLabel(myLabelFont, myLabel, &myMeasuredLabelBounds, &myMeasuredLabelLeading,
                 &myMeasuredLabelAscent);
    myMeasuredLabel = myLabel;
    myMeasuredLabelFont = myLabelFont;
  }
  const QRect bounds = myMeasuredLabelBounds;
  int w = bounds.width();
  const int h = bounds.height();
  const int lead = myMeasuredLabelLeading;
  if (w > 1000000)
    qDebug("KxQMapPose::computeBoundingRect() ridiculous width %i for %s", w, qPrintable(myLabel));
  double left = 0;
  double bottom = 0;
  if (myIsScalable)
  {
    left = myGlyphRect.maxX - w;
    bottom = myGlyphRect.maxY + mySize * 0.1;
  }
  else
  {
    w = int(w * 1.1);
    left = myGlyphRect.maxX + 3;
    bottom = myGlyphRect.minY - 3;
  }
  myLabelRect = KxQDoubleRect(left, bottom, left + w, bottom + 2 * lead + h);
}

void KxQMapPose::addLabelToBoundingRect()
{
  if (myLabel.isEmpty())
    return;
  const double glyphExtent =
      std::max(myGlyphRect.maxX - myGlyphRect.minX, myGlyphRect.maxY - myGlyphRect.minY);
  double m = 0;
  if (myIsScalable)
    m = mySize * 0.1 + std::max(labelHeight(), labelWidth() + 2 * labelMargin()) + glyphExtent;
  else if (myMinLabelPixels < 1)
    m = std::numeric_limits<double>::infinity();
  else
  {
    const int k = int(labelWidth() * (mySize / myMinLabelPixels));
    m = std::max(k, myMinLabelPixels) + int(mySize * 0.1) + glyphExtent;
  }
  myBoundingRect = KxQDoubleRect(myBoundingRect.minX - m, myBoundingRect.minY - m,
                                 myBoundingRect.maxX + m, myBoundingRect.maxY + m);
}

bool KxQMapPose::isViewDependent()
{
  return !myLabel.isEmpty();
}

void KxQMapPose::computeLabelScreenRect(KxQMapView *view)
{
  myLabelViewSerial = view != nullptr ? view->transformSerial() : 0;
  if (!myIsNameShown || myLabel.isEmpty() || view == nullptr)
  {
    myIsLabelDrawn = false;
    return;
  }
  const double p = view->scaleByZoom(myIsScalable ? labelHeight() : mySize * 1.25);
  myIsLabelDrawn = int(p) >= myMinLabelPixels;
  const QPointF s = view->mapPointToScreen(QPointF(myX, myY));
  const double z = view->zoom();
  const double g = mySize * z / 2;
  if (myIsScalable && (view->rotation() != 0 || view->hasExtraTransform()))
  {
    const double left = s.x() - labelWidth() * z + g;
    const double bottom = s.y() - g - 3;
    myLabelScreenRect =
        KxQDoubleRect(left, bottom - labelHeight() * z, left + labelWidth() * z, bottom);
    myIsLabelScreenRectUsed = view->rotation() != 0;
  }
  else if (myIsScalable)
  {
    // Drawn through the map's transform where drawLabel puts the text: what
    // a part of the view is drawn with must hold all of its ink, at any zoom.
    myLabelScreenRect = view->mapRectToScreen(labelInkRect((view->renderHint() & 0x01) != 0));
    const double margin = 2 + labelHeight() * z / 50;
    myLabelScreenRect.minX -= margin;
    myLabelScreenRect.minY -= margin;
    myLabelScreenRect.maxX += margin;
    myLabelScreenRect.maxY += margin;
    myIsLabelScreenRectUsed = false;
  }
  else
  {
    const double left = s.x() + g + 3;
    const double bottom = s.y() + g;
    myLabelScreenRect = KxQDoubleRect(left, bottom - labelHeight(), left + labelWidth(), bottom);
    myIsLabelScreenRectUsed = true;
  }
}

KxQDoubleRect KxQMapPose::labelInkRect(bool isLaidOut) const
{
  // The text's origin as drawLabel has it, upside down (y grows downward):
  // a laid-out line's top sits a point size above the label's bottom, the
  // plain text's baseline on it.
  const double baseline =
      isLaidOut ? -myLabelRect.minY - myLabelFont.pointSize() - 2 + myMeasuredLabelAscent
                : -myLabelRect.minY;
  const QRect &ink = myMeasuredLabelBounds;
  return KxQDoubleRect(myLabelRect.minX, -(baseline + ink.bottom() + 1),
                       myLabelRect.minX + ink.width(), -(baseline + ink.top()));
}

void KxQMapPose::draw(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter, int level)
{
  if (mySubject && !mySubject->isDataCurrent())
    return;
  drawGlyph(view, rect, painter, level);
  drawHeading(view, rect, painter, level);
  drawLabel(view, rect, painter, level);
}

void KxQMapPose::drawGlyph(KxQMapView *view, const KxQDoubleRect &, QPainter *painter, int level)
{
  const int hint = view ? view->renderHint() : 0;
  const int pixels = view ? int(view->scaleByZoom(mySize)) : mySize;
  if (view == nullptr || view->rotation() == 0)
  {
    drawShape(QPointF(myX, myY), mySize, pixels, painter, level, hint);
    return;
  }
  const QPointF s = view->mapPointToScreen(QPointF(myX, myY));
  painter->save();
  painter->setWorldTransform(POSE_Y_FLIP * QTransform::fromTranslate(s.x(), s.y()));
  drawShape(QPointF(0, 0), mySize * view->zoom(), pixels, painter, level, hint);
  painter->restore();
}

void KxQMapPose::drawShape(const QPointF &center, double width, int, QPainter *painter, int level,
                           int)
{
  painter->setBrush(createBrush(myColor, Qt::BrushStyle(myBrushStyle)));
  painter->setPen(createPen(level, myTertiaryColor, 1.0, Qt::SolidLine));
  painter->drawRect(
      QRect(int(center.x() - width / 2), int(center.y() - width / 2), int(width), int(width)));
}

void KxQMapPose::drawHeading(KxQMapView *view, const KxQDoubleRect &, QPainter *painter, int level)
{
  const double d = view ? view->scaleByZoom(mySize) : mySize;
  if (d < myMinGlyphPixels && level != 1)
    return;
  painter->setPen(
      createPen(level, mySecondaryColor, d >= 2 * myMinGlyphPixels ? 2 : 1, Qt::SolidLine));
  if (myHasHeading)
  {
    const int half = mySize / 2;
    const double radians = myHeading * DEGREES_TO_RADIANS;
    painter->drawLine(int(myX), int(myY), int(myX + std::cos(radians) * half),
                      int(myY + std::sin(radians) * half));
  }
  else
    painter->drawPoint(int(myX), int(myY));
}

void KxQMapPose::drawLabel(KxQMapView *view, const KxQDoubleRect &, QPainter *painter, int level)
{
  if (!myIsNameShown || myLabel.isEmpty() || view == nullptr)
    return;
  const bool antiAliased = (view->renderHint() & 0x01) != 0;
  const bool scaled = myIsScalable && level != 0;
  double size = 0;
  if (scaled)
    size = view->scaleByZoom(labelHeight());
  else
    size = myMinLabelPixels < 1 ? myLabelFont.pointSize() : view->scaleByZoom(mySize * 1.25);
  myIsLabelDrawn = !(size < myMinLabelPixels && level > 1);
  if (!myIsLabelDrawn)
    return;
  painter->setPen(createPen(level, myColor.darker(225), 1, Qt::SolidLine));
  const QPointF s = view->mapPointToScreen(QPointF(myX, myY));
  const double z = view->zoom();
  const double g = mySize * z / 2;
  if (!scaled)
  {
    drawFixedLabel(view, QPointF(s.x() + g + 3, s.y() + g), painter, level);
    return;
  }
  if (view->rotation() != 0 || view->hasExtraTransform())
  {
    drawScaledLabel(view, QPointF(s.x() - labelWidth() * z + g, s.y() - (g + 3) - size), painter,
                    level, true, false, Qt::white, 0);
    return;
  }
  if (antiAliased)
  {
    painter->save();
    painter->setWorldTransform(POSE_Y_FLIP, true);
    QPointF at(myLabelRect.minX - labelBearing(), -myLabelRect.minY - myLabelFont.pointSize() - 2);
    // The text starts on a whole pixel: drawn again at a transform moved by
    // whole pixels (a kept picture's) it lands on the same sub-pixel places,
    // which a font drawn at sub-pixel positions would round apart.
    const QTransform &t = painter->worldTransform();
    if (t.type() <= QTransform::TxScale && t.isInvertible())
    {
      const QPointF device = t.map(at);
      at = t.inverted().map(QPointF(std::floor(device.x() + 0.5), std::floor(device.y() + 0.5)));
    }
    textLayout()->draw(painter, at);
    painter->restore();
  }
  else
  {
    painter->setFont(myLabelFont);
    drawLabelText(painter, myLabelRect, myLabel, view->palette().color(QPalette::Window),
                  labelBearing());
  }
  myIsLabelScreenRectUsed = false;
}

void KxQMapPose::drawFixedLabel(KxQMapView *view, const QPointF &p, QPainter *painter, int level)
{
  painter->save();
  painter->setWorldTransform(QTransform());
  if (myIsHighlighted || myIsSelected)
    painter->fillRect(QRectF(p.x(), p.y() - labelHeight(), labelWidth(), labelHeight()),
                      view->palette().color(QPalette::Window));
  QFont font = myLabelFont;
  if (level == 0)
    font.setPointSize(12);
  else if (level == 1 && view->mapData())
  {
    const KxQDoubleRect b = view->mapData()->boundingRect(nullptr);
    font.setPointSize(std::max(1, int((b.maxY - b.minY + 1) / 50)));
  }
  painter->setFont(font);
  painter->drawText(p.toPoint(), myLabel);
  painter->restore();
}

void KxQMapPose::drawScaledLabel(KxQMapView *view, const QPointF &p, QPainter *painter, int,
                                 bool fillWhenSelected, bool fillOnly, const QColor &fillColor,
                                 int margin)
{
  if (fillOnly || (fillWhenSelected && (myIsHighlighted || myIsSelected || myIsMarked)))
  {
    const QRect box(int(p.x() - view->scaleByZoom(margin)), int(p.y()),
                    int(view->scaleByZoom(labelWidth() + 2 * margin)),
                    int(view->scaleByZoom(labelHeight())));
    if (box.isEmpty())
      return;
    painter->save();
    painter->setWorldTransform(QTransform());
    painter->fillRect(box, fillOnly ? fillColor : view->palette().color(QPalette::Window));
    painter->restore();
    if (fillOnly)
      return;
  }
  painter->save();
  const double z = view->zoom();
  painter->setWorldTransform(QTransform::fromScale(z, z));
  const QPointF at(view->scaleByInverseZoom(p.x()) - labelBearing(),
                   view->scaleByInverseZoom(p.y()));
  if ((view->renderHint() & 0x01) != 0)
    textLayout()->draw(painter, at);
  else
  {
    painter->setFont(myLabelFont);
    // The baseline sits one label height below the top of the fill box.
    painter->drawText(at + QPointF(0, labelHeight()), myLabel);
  }
  painter->restore();
}

void KxQMapPose::paintWithState(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter,
                                int level)
{
  const QColor kept = color();
  computeLabelScreenRect(view);
  if (myIsHighlighted)
    setColor(highlightColor(kept));
  else if (!myIsSelected && !myIsEnabled)
    setColor(disabledColor(kept));
  draw(view, rect, painter, level);
  if (myIsSelected || myIsMarked)
    drawSelectionBox(view, painter, selectionColor());
  else if (myIsHighlighted)
    drawSelectionBox(view, painter, highlightBoxColor());
  setColor(kept);
}

void KxQMapPose::drawSelectionBox(KxQMapView *view, QPainter *painter, const QColor &color)
{
  painter->setPen(createPen(2, color, 1, Qt::SolidLine));
  painter->setBrush(Qt::NoBrush);
  mySelectionRect = fullRect(view, myIsLabelDrawn);
  painter->drawRect(mySelectionRect.toRect());
}

KxQDoubleRect KxQMapPose::fullRect(KxQMapView *view, bool withLabel)
{
  const QRect glyph = myGlyphRect.toRect();
  KxQDoubleRect full = KxQ::boundsFromRect(glyph);
  if (!withLabel || !myIsNameShown || myLabel.isEmpty())
    return full;
  KxQDoubleRect label = myLabelRect;
  if (myIsLabelScreenRectUsed && view)
  {
    label = view->screenRectToMap(myLabelScreenRect);
    const double margin = labelMargin();
    label.minX -= margin;
    label.maxX += margin;
  }
  return full.united(label);
}

KxQDoubleRect KxQMapPose::boundingRect(KxQMapView *view)
{
  computeLabelScreenRect(view);
  return fullRect(view, true);
}

bool KxQMapPose::intersects(const KxQDoubleRect &rect, KxQMapView *view, bool isComputed)
{
  if (!myBoundingRect.intersects(rect))
    return false;
  if ((myIsSelected && mySelectionRect.intersects(rect)) || myGlyphRect.intersects(rect))
    return true;
  if (myLabel.isEmpty() || view == nullptr)
    return false;
  // What the last drawing computed, unless it drew at another transform
  // (or the view drew its picture of the items instead).
  if (!isComputed || myLabelViewSerial != view->transformSerial())
    computeLabelScreenRect(view);
  if (!myIsLabelDrawn)
    return false;
  return myLabelScreenRect.intersects(view->mapRectToScreen(rect));
}

bool KxQMapPose::isHitWithinBounds()
{
  return true;
}

bool KxQMapPose::isInside(const KxQDoubleRect &rect)
{
  if (!rect.contains(myGlyphRect.minX, myGlyphRect.minY) ||
      !rect.contains(myGlyphRect.maxX, myGlyphRect.maxY))
    return false;
  if (!myIsLabelDrawn || myLabel.isEmpty())
    return true;
  if (!myIsLabelScreenRectUsed)
    return rect.contains(myLabelRect.minX, myLabelRect.minY) &&
           rect.contains(myLabelRect.maxX, myLabelRect.maxY);
  const QList<KxQMapView *> views = myMap ? myMap->mapViews() : QList<KxQMapView *>();
  if (views.isEmpty())
    return true;
  const KxQDoubleRect screen = views.first()->mapRectToScreen(rect);
  return screen.contains(myLabelScreenRect.minX, myLabelScreenRect.minY) &&
         screen.contains(myLabelScreenRect.maxX, myLabelScreenRect.maxY);
}

bool KxQMapPose::isRaisedWhenActive()
{
  return true;
}

QString KxQMapPose::shapeId()
{
  return QStringLiteral("Plain");
}

bool KxQMapPose::isToolTipShown()
{
  if (!myIsLabelDrawn)
    return KxQMapCoordItem::isToolTipShown();
  return myIsToolTipEnabled && mySubject && !mySubject->description().isEmpty();
}

KxQMapCoordItem *KxQMapPose::clone(KxQCoordDataSubject *subject)
{
  KxQCoordDataSubject *bound = cloneSubjectOfKind<KxQPoseData>(subject);
  if (bound == nullptr)
  {
    if (subject != nullptr)
      qDebug("KxQMapPose::clone() given subject was not pose data");
    return nullptr;
  }
  return finishClone(new KxQMapPose(bound, myPrefs, nullptr, myLayerId, myIsLazySubjectUpdate),
                     bound, subject);
}

bool KxQMapPose::isNameShown()
{
  return myIsNameShown;
}

void KxQMapPose::setNameShown(bool isShown)
{
  myIsNameShown = isShown;
}

bool KxQMapPose::isLabelDrawn()
{
  return myIsLabelDrawn;
}

QFont KxQMapPose::labelFont()
{
  return myLabelFont;
}

int KxQMapPose::glyphDetailPixels()
{
  return 9;
}

QColor KxQMapPose::outlineColor()
{
  return myTertiaryColor;
}

int KxQMapPose::labelMargin()
{
  return 0;
}

void KxQMapPose::setLabelBold(bool isBold)
{
  myLabelFont.setWeight(isBold ? 75 : 50);
  dropTextLayout();
}
