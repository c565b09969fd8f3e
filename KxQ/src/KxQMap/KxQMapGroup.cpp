#include "KxQMap/KxQMapGroup.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQMap/KxQGroupData.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapItemUserPrefs.h"
#include "KxQMap/KxQMapPrototypeMgr.h"
#include "KxQMap/KxQMapView.h"

#include <QDebug>
#include <QPainter>

#include <mutex>

namespace
{
const char *const UNIT = "KxQMap/KxQMapGroup";
} // namespace

KxQMapGroup::KxQMapGroup(KxQCoordDataSubject *subject, KxQMapItemUserPrefs *prefs, KxQMap *map,
                         int layerId, bool isLazySubjectUpdate)
    : KxQMapCoordItem(subject, prefs, map, layerId, isLazySubjectUpdate), myIsMembersBuilt(false)
{
  connectSubject();
  handlePrefsChanged();
}

// Members hold the group through a guarded pointer.
KxQMapGroup::~KxQMapGroup() = default;

QString KxQMapGroup::shapeId()
{
  return QString();
}

void KxQMapGroup::updateFromSubject()
{
  if (auto *group = qobject_cast<KxQGroupData *>(mySubject))
    myGroupRect = group->boundingRect();
}

void KxQMapGroup::handleDataDestroyed()
{
  mySubject = nullptr;
}

int KxQMapGroup::removeMember(KxQMapItem *item)
{
  return myMembers.removeAll(item);
}

QList<KxQMapItem *> KxQMapGroup::members()
{
  return myMembers;
}

void KxQMapGroup::draw(KxQMapView *, const KxQDoubleRect &, QPainter *, int) {}

void KxQMapGroup::paintWithState(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter,
                                 int level)
{
  const QColor kept = color();
  if (myIsHighlighted)
    setColor(highlightColor(kept));
  else if (!myIsSelected && !myIsEnabled)
    setColor(disabledColor(kept));
  draw(view, rect, painter, level);
  if (myIsSelected)
    drawGroupBox(view, painter, selectionColor());
  else if (myIsHighlighted)
    drawGroupBox(view, painter, highlightBoxColor());
  setColor(kept);
}

void KxQMapGroup::drawGroupBox(KxQMapView *view, QPainter *painter, const QColor &color)
{
  const KxQDoubleRect box = boundingRect(view);
  if (!box.isFinite())
    return;
  QPen pen = createPen(2, color, 2, Qt::DotLine);
  pen.setStyle(Qt::DotLine);
  pen.setCosmetic(true);
  pen.setWidth(2);
  painter->setPen(pen);
  painter->setBrush(Qt::NoBrush);
  const double onePixel = view ? view->scaleByInverseZoom(1.0) : 1.0;
  const KxQDoubleRect shrunk(box.minX + onePixel, box.minY + onePixel, box.maxX - onePixel,
                             box.maxY - onePixel);
  painter->drawRect(shrunk.toRectShrunk());
}

void KxQMapGroup::calcBoundingRect()
{
  bool first = true;
  KxQDoubleRect bounds = myGroupRect;
  for (KxQMapItem *member : qAsConst(myMembers))
  {
    if (!KXQ_ASSERT_TEXT(member != nullptr, "childItem != NULL", UNIT))
      continue;
    bounds = first ? member->boundingRect() : bounds.united(member->boundingRect());
    first = false;
  }
  myBoundingRect = bounds;
}

KxQDoubleRect KxQMapGroup::boundingRect(KxQMapView *view)
{
  bool first = true;
  KxQDoubleRect bounds = myGroupRect;
  for (KxQMapItem *member : qAsConst(myMembers))
  {
    if (!KXQ_ASSERT_TEXT(member != nullptr, "childItem != NULL", UNIT))
      continue;
    const KxQDoubleRect b = member->boundingRect(view);
    bounds = first ? b : bounds.united(b);
    first = false;
  }
  return KxQDoubleRect(bounds.minX - 100, bounds.minY - 100, bounds.maxX + 100, bounds.maxY + 100);
}

bool KxQMapGroup::intersects(const KxQDoubleRect &rect, KxQMapView *view, bool)
{
  return intersects(rect) && boundingRect(view).intersects(rect);
}

void KxQMapGroup::setVisible(bool isVisible)
{
  KxQMapCoordItem::setVisible(isVisible);
  for (KxQMapItem *member : qAsConst(myMembers))
    if (KXQ_ASSERT_TEXT(member != nullptr, "childItem != NULL", UNIT))
      member->setVisible(isVisible);
}

void KxQMapGroup::setSelected(bool isSelected, bool redraw)
{
  KxQMapCoordItem::setSelected(isSelected, redraw);
  if (!isSelected)
    return;
  for (KxQMapItem *member : members())
  {
    if (!KXQ_ASSERT_TEXT(member != nullptr, "childItem != NULL", UNIT) || !member->isSelected())
      continue;
    if (myMap)
      myMap->deselectItem(member, true);
    else
      member->setSelected(false, redraw);
  }
}

void KxQMapGroup::setEditable(bool isEditable)
{
  KxQMapCoordItem::setEditable(isEditable);
  for (KxQMapItem *member : qAsConst(myMembers))
    if (KXQ_ASSERT_TEXT(member != nullptr, "childItem != NULL", UNIT))
      member->setEditable(isEditable);
}

void KxQMapGroup::setHighlighted(bool isHighlighted, bool redraw)
{
  KxQMapCoordItem::setHighlighted(isHighlighted, true);
  if (!isHighlighted)
    return;
  for (KxQMapItem *member : qAsConst(myMembers))
    if (KXQ_ASSERT_TEXT(member != nullptr, "childItem != NULL", UNIT))
      member->setHighlighted(false, redraw);
}

void KxQMapGroup::setEnabled(bool isEnabled, bool redraw)
{
  KxQMapCoordItem::setEnabled(isEnabled, redraw);
  for (KxQMapItem *member : qAsConst(myMembers))
    if (KXQ_ASSERT_TEXT(member != nullptr, "childItem != NULL", UNIT))
      member->setEnabled(isEnabled, redraw);
}

void KxQMapGroup::buildMembers()
{
  if (myIsMembersBuilt)
    return;
  auto *groupData = qobject_cast<KxQGroupData *>(mySubject);
  if (!KXQ_ASSERT(groupData != NULL, UNIT))
    return;
  {
    std::lock_guard<KxQGroupData> guard(*groupData);
    groupData->createFullParams(nullptr, false);
    if (myMap)
    {
      myIsMembersBuilt = true;
      KxQMapData *data = myMap->mapData();
      for (KxQCoordDataSubject *child : groupData->childObjects())
      {
        if (child == nullptr)
          continue;
        KxQMapItem *member =
            myMap->findItemByTag(child->tag(), child->type(), 0, KxQ::NULL_LAYER_ID);
        if (member == nullptr && data)
        {
          auto *prototype =
              qobject_cast<KxQMapCoordItem *>(data->prototypeMgr()->itemPrototype(child->type()));
          member = prototype ? prototype->clone(child) : nullptr;
        }
        if (member == nullptr)
          continue;
        member->setGroupItem(this);
        myMembers.append(member);
      }
    }
  }
  calcBoundingRect();
}

void KxQMapGroup::setMap(KxQMap *map)
{
  KxQMapCoordItem::setMap(map);
  buildMembers();
  for (KxQMapItem *member : qAsConst(myMembers))
  {
    if (!KXQ_ASSERT_TEXT(member != nullptr, "childItem != NULL", UNIT) || member->map() == map)
      continue;
    if (member->map())
      member->map()->takeItem(member);
    if (map)
      map->addItem(member, member->layerId());
  }
}

KxQMapCoordItem *KxQMapGroup::clone(KxQCoordDataSubject *subject)
{
  KxQCoordDataSubject *bound = qobject_cast<KxQGroupData *>(subject) ? subject : nullptr;
  if (bound == nullptr && qobject_cast<KxQGroupData *>(mySubject))
    bound = mySubject->clone(nullptr);
  if (bound == nullptr)
  {
    qDebug("KxQMapGroup::clone() given subject was not group data");
    return nullptr;
  }
  auto *copy = new KxQMapGroup(bound, myPrefs, nullptr, myLayerId, false);
  if (bound != subject)
    bound->setParent(copy);
  copyStateTo(copy);
  copy->connectSubject();
  return copy;
}
