#include "KxQMap/KxQMapCoordItem.h"

#include "KxQCore/KxQCoordDataSubject.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapItemUserPrefs.h"
#include "KxQMap/KxQMapLine.h"
#include "KxQMap/KxQMapPrototypeMgr.h"
#include "KxQMap/KxQMapView.h"

#include <QDebug>
#include <QPainter>

#include <atomic>

namespace
{
const char *UNIT = "KxQMap/KxQMapCoordItem";
std::atomic<int> ourCoordItemCount(0);

/// Every item follows its prefs: connected by member, not by name, as
/// thousands of items are made at once.
QMetaObject::Connection connectPrefs(KxQMapItemUserPrefs *prefs, KxQMapCoordItem *item)
{
  return QObject::connect(prefs, &KxQUserPrefs::prefsChanged, item,
                          &KxQMapCoordItem::handlePrefsChanged);
}
} // namespace

KxQMapCoordItem::KxQMapCoordItem(KxQCoordDataSubject *subject, KxQMapItemUserPrefs *prefs,
                                 KxQMap *map, int layerId, bool isLazySubjectUpdate)
    : KxQMapItem(map, layerId), mySubject(subject), myPrefs(prefs),
      myIsLazySubjectUpdate(isLazySubjectUpdate), myIsToolTipEnabled(true), myColor(Qt::black),
      mySecondaryColor(Qt::black), myTertiaryColor(Qt::black)
{
  ++ourCoordItemCount;
  if (myPrefs != nullptr)
  {
    myPrefsConnection = connectPrefs(myPrefs, this);
    handlePrefsChanged();
  }
}

KxQMapCoordItem::~KxQMapCoordItem()
{
  if (auto *group = qobject_cast<KxQMapItem *>(myGroupItemPtr.data()))
    group->removeMember(this);
  myGroupItemPtr.clear();
  delete myViewObjectPtrList;
  --ourCoordItemCount;
}

int KxQMapCoordItem::coordItemCount()
{
  return ourCoordItemCount.load();
}

QString KxQMapCoordItem::type()
{
  return mySubject != nullptr ? mySubject->type() : QString();
}

QString KxQMapCoordItem::tag()
{
  return mySubject != nullptr ? mySubject->tag() : QString();
}

QColor KxQMapCoordItem::color()
{
  return myColor;
}

void KxQMapCoordItem::setColor(QColor color)
{
  myColor = color;
}

void KxQMapCoordItem::setGroupItem(QObject *item)
{
  myGroupItemPtr = item;
}

void KxQMapCoordItem::calcBoundingRect()
{
  if (mySubject != nullptr)
    myBoundingRect = mySubject->boundingRect();
}

QString KxQMapCoordItem::shapeId()
{
  return QString();
}

KxQCoordDataSubject *KxQMapCoordItem::subject()
{
  return mySubject;
}

KxQMapCoordItem *KxQMapCoordItem::realMapItem()
{
  return this;
}

QObject *KxQMapCoordItem::groupItem()
{
  return myGroupItemPtr.data();
}

void KxQMapCoordItem::setSecondaryColor(QColor color)
{
  mySecondaryColor = color;
}

void KxQMapCoordItem::setTertiaryColor(QColor color)
{
  myTertiaryColor = color;
}

void KxQMapCoordItem::setColors(QColor color, QColor secondaryColor, QColor tertiaryColor)
{
  setColor(color);
  setSecondaryColor(secondaryColor);
  setTertiaryColor(tertiaryColor);
}

bool KxQMapCoordItem::hasToolTipText()
{
  if (mySubject == nullptr)
    return false;
  return !mySubject->tag().isEmpty() || !mySubject->description().isEmpty();
}

bool KxQMapCoordItem::isToolTipShown()
{
  return myIsToolTipEnabled && hasToolTipText();
}

QString KxQMapCoordItem::toolTipText()
{
  return mySubject != nullptr ? mySubject->toolTipText() : QString();
}

void KxQMapCoordItem::setToolTipEnabled(bool isEnabled)
{
  myIsToolTipEnabled = isEnabled;
}

KxQMapItemUserPrefs *KxQMapCoordItem::prefs()
{
  return myPrefs;
}

void KxQMapCoordItem::setPrefs(KxQMapItemUserPrefs *prefs)
{
  if (prefs == myPrefs)
    return;
  disconnect(myPrefsConnection);
  myPrefs = prefs;
  if (myPrefs != nullptr)
    myPrefsConnection = connectPrefs(myPrefs, this);
  handlePrefsChanged();
}

bool KxQMapCoordItem::isLazySubjectUpdate()
{
  return myIsLazySubjectUpdate;
}

void KxQMapCoordItem::connectSubject()
{
  if (mySubject == nullptr)
    return;
  if (myIsSubjectBound && mySubject->isInitialized())
  {
    handleDataInitialized();
    return;
  }
  const bool isInit = mySubject->connectInitialized(this, SLOT(handleDataInitialized()),
                                                    SLOT(handleDataDestroyed()));
  myIsSubjectBound = true;
  myIsInitializedWatched = myIsInitializedWatched || !isInit;
  if (isInit)
    handleDataInitialized();
}

void KxQMapCoordItem::updateFromSubject() {}

void KxQMapCoordItem::handleDataInitialized()
{
  if (mySubject == nullptr)
    return;
  if (myIsInitializedWatched)
    disconnect(mySubject, SIGNAL(initialized()), this, SLOT(handleDataInitialized()));
  myIsInitializedWatched = false;
  updateFromSubject();
  calcBoundingRect();
  if (!myIsLazySubjectUpdate && !myIsSubjectChangeConnected)
  {
    connect(mySubject, SIGNAL(subjectChanged()), this, SLOT(handleSubjectChanged()),
            Qt::UniqueConnection);
    myIsSubjectChangeConnected = true;
  }
}

void KxQMapCoordItem::handleSubjectChanged()
{
  // A data line draws nothing but its line: one that stays (as when a line
  // made for a hit test tells of its making) leaves the tiles, the bounds
  // and the background as they are.
  auto *dataLine =
      KxQMap::isDataLineItemLayer(myLayerId) ? qobject_cast<KxQMapLine *>(this) : nullptr;
  const QLine before = dataLine != nullptr ? dataLine->line() : QLine();
  addDirtyRect(myBoundingRect);
  updateFromSubject();
  calcBoundingRect();
  if (dataLine != nullptr && dataLine->line() == before)
    return;
  if (myLayerId > 20 && myLayerId != KxQ::UI_LAYER)
  {
    scheduleRedraw();
    return;
  }
  if (myMap)
  {
    if (KxQMap::isDataLineItemLayer(myLayerId))
      myMap->setDataLineTilesDirty();
    myMap->setBoundsDirty(true);
    // The update below tells the area.
    if (mySubject && mySubject->robotId() == 0)
      myMap->setBackgroundDirtyAt();
  }
  update();
}

void KxQMapCoordItem::handleDataDestroyed()
{
  mySubject = nullptr;
  myIsSubjectBound = false;
  myIsInitializedWatched = false;
  myIsSubjectChangeConnected = false;
}

void KxQMapCoordItem::handlePrefsChanged()
{
  if (myPrefs == nullptr)
    return;
  setColor(myPrefs->color(KxQMapItemUserPrefs::COLOR));
  setSecondaryColor(myPrefs->color(KxQMapItemUserPrefs::SECONDARY_COLOR));
  setTertiaryColor(myPrefs->color(KxQMapItemUserPrefs::TERTIARY_COLOR));
}

void KxQMapCoordItem::copyStateTo(KxQMapCoordItem *target)
{
  if (!KXQ_ASSERT(target != NULL, UNIT))
    return;
  target->myLayerId = myLayerId;
  target->myIsEditable = myIsEditable;
  target->myIsMarked = false;
  target->myIsVisible = false;
  target->myIsLazySubjectUpdate = myIsLazySubjectUpdate;
  target->myIsToolTipEnabled = myIsToolTipEnabled;
  target->myIsPerViewVisible = myIsPerViewVisible;
}

void KxQMapCoordItem::paintWithState(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter,
                                     int level)
{
  const QColor kept = color();
  if (myIsSelected)
  {
    drawBox(painter, selectionColor());
    KxQMapData *data = mySubject ? mySubject->mapData() : nullptr;
    if (data && data->prototypeMgr() && data->prototypeMgr()->isMapDataItem(mySubject->type()))
      setColor(highlightColor(kept));
  }
  else if (myIsHighlighted)
  {
    setColor(highlightColor(kept));
    drawBox(painter, highlightBoxColor());
  }
  else if (!myIsEnabled)
    setColor(disabledColor(kept));
  draw(view, rect, painter, level);
  setColor(kept);
}

bool KxQMapCoordItem::isVisible(KxQMapView *view)
{
  if (!myIsPerViewVisible)
    return KxQMapItem::isVisible();
  if (!myViewObjectPtrList || !view)
    return false;
  for (const QPointer<QObject> &entry : *myViewObjectPtrList)
    if (entry && entry.data() == view->toQObject())
      return true;
  return false;
}

void KxQMapCoordItem::setVisible(bool isVisible)
{
  if (isVisible && myMap && myMap->mapData() && mySubject)
  {
    KxQMapPrototypeMgr *mgr = myMap->mapData()->prototypeMgr();
    if (mgr && mgr->visibility(mySubject->type()) == KxQMapPrototypeMgr::ALWAYS_OFF)
    {
      qDebug() << "KxQMapCoordItem::setVisible() error, not permitted to show" << mySubject->type();
      return;
    }
  }
  KxQMapItem::setVisible(isVisible);
  if (!myIsLazySubjectUpdate || !mySubject || !myMap)
    return;
  if (isVisible && myMap->isShownInAnyView())
  {
    connect(mySubject, SIGNAL(subjectChanged()), this, SLOT(handleSubjectChanged()),
            Qt::UniqueConnection);
    myIsSubjectChangeConnected = true;
    handleSubjectChanged();
  }
  else
  {
    disconnect(mySubject, SIGNAL(subjectChanged()), this, SLOT(handleSubjectChanged()));
    myIsSubjectChangeConnected = false;
  }
}

void KxQMapCoordItem::drawShape(const QPointF &, double, int, QPainter *, int, int) {}

bool KxQMapCoordItem::isPerViewVisible()
{
  return myIsPerViewVisible;
}

void KxQMapCoordItem::setPerViewVisible(bool isPerViewVisible)
{
  myIsPerViewVisible = isPerViewVisible;
}

bool KxQMapCoordItem::setVisibleInView(KxQMapView *view, bool isVisible)
{
  if (!myIsPerViewVisible)
  {
    qDebug() << "KxQMapCoordItem::setVisibleInView"
             << "n/a for non-robot items";
    return false;
  }
  const bool present = this->isVisible(view);
  if (isVisible && !present)
  {
    if (!myViewObjectPtrList)
    {
      myViewObjectPtrList = new QList<QPointer<QObject>>();
      setVisible(true);
    }
    myViewObjectPtrList->append(QPointer<QObject>(view->toQObject()));
  }
  else if (!isVisible && present)
  {
    if (!KXQ_ASSERT(myViewObjectPtrList != NULL, UNIT))
      return false;
    for (int i = myViewObjectPtrList->size() - 1; i >= 0; --i)
      if (myViewObjectPtrList->at(i).data() == view->toQObject())
        myViewObjectPtrList->removeAt(i);
    if (myViewObjectPtrList->isEmpty())
    {
      delete myViewObjectPtrList;
      myViewObjectPtrList = nullptr;
      setVisible(false);
    }
  }
  return true;
}

namespace
{
/// The last pens and brushes made on this thread. Items draw with few of
/// them, thousands of times a frame: a painter given the pen or brush it
/// already holds (the same shared data) sets nothing, and nothing is made.
struct KeptInk
{
  static const int SIZE = 4;
  struct Pen
  {
    int level = 0;
    QColor color;
    double width = -1;
    Qt::PenStyle style = Qt::NoPen;
    QPen pen;
  };
  struct Brush
  {
    QColor color;
    Qt::BrushStyle style = Qt::NoBrush;
    QBrush brush;
    bool isMade = false;
  };
  Pen pens[SIZE];
  int nextPen = 0;
  Brush brushes[SIZE];
  int nextBrush = 0;
};

KeptInk &keptInk()
{
  thread_local KeptInk ink;
  return ink;
}

QPen makePen(int level, const QColor &color, double width, Qt::PenStyle style)
{
  QPen pen(QBrush(color, Qt::SolidPattern), level == 1 ? width * 80 : width, style, Qt::SquareCap,
           Qt::BevelJoin);
  if (level != 1)
    pen.setCosmetic(true);
  return pen;
}

QPen keptPen(int level, const QColor &color, double width, Qt::PenStyle style)
{
  KeptInk &ink = keptInk();
  // Level 1 is the only one that scales the width.
  const int kind = level == 1 ? 1 : 0;
  for (const KeptInk::Pen &p : ink.pens)
    if (p.width == width && p.level == kind && p.style == style && p.color == color)
      return p.pen;
  KeptInk::Pen &made = ink.pens[ink.nextPen];
  ink.nextPen = (ink.nextPen + 1) % KeptInk::SIZE;
  made = KeptInk::Pen{kind, color, width, style, makePen(level, color, width, style)};
  return made.pen;
}
} // namespace

QPen KxQMapCoordItem::createPen(int level, const QColor &color, int width, Qt::PenStyle style)
{
  return keptPen(level, color, width, style);
}

QPen KxQMapCoordItem::createPen(int level, const QColor &color, double width, Qt::PenStyle style)
{
  return keptPen(level, color, width, style);
}

QBrush KxQMapCoordItem::createBrush(const QColor &color, Qt::BrushStyle style)
{
  KeptInk &ink = keptInk();
  for (const KeptInk::Brush &b : ink.brushes)
    if (b.isMade && b.style == style && b.color == color)
      return b.brush;
  KeptInk::Brush &made = ink.brushes[ink.nextBrush];
  ink.nextBrush = (ink.nextBrush + 1) % KeptInk::SIZE;
  made = KeptInk::Brush{color, style, QBrush(color, style), true};
  return made.brush;
}

KxQCoordDataSubject *KxQMapCoordItem::cloneSubject(KxQCoordDataSubject *subject)
{
  if (subject != nullptr || mySubject == nullptr)
    return subject;
  return mySubject->clone(mySubject->tag().toUtf8().constData());
}

void KxQMapCoordItem::dropClonedSubject(KxQCoordDataSubject *bound, KxQCoordDataSubject *given)
{
  if (bound != given)
    delete bound;
}

KxQMapCoordItem *KxQMapCoordItem::finishClone(KxQMapCoordItem *copy, KxQCoordDataSubject *bound,
                                              KxQCoordDataSubject *given)
{
  if (bound != nullptr && bound != given)
    bound->setParent(copy);
  copyStateTo(copy);
  copy->connectSubject();
  return copy;
}
