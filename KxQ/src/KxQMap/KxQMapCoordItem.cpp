#include "KxQMap/KxQMapCoordItem.h"

#include "KxQCore/KxQCoordDataSubject.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQMap/KxQMapItemUserPrefs.h"

#include <atomic>

namespace
{
const char* UNIT = "KxQMap/KxQMapCoordItem";
std::atomic<int> ourCoordItemCount(0);
} // namespace

KxQMapCoordItem::KxQMapCoordItem(KxQCoordDataSubject* subject, KxQMapItemUserPrefs* prefs,
                                 KxQMap* map, int layerId, bool isLazySubjectUpdate)
  : KxQMapItem(map, layerId), mySubject(subject), myPrefs(prefs), myIsPrefsConnected(false),
    myIsLazySubjectUpdate(isLazySubjectUpdate), myIsToolTipEnabled(true), myColor(Qt::black),
    mySecondaryColor(Qt::black), myTertiaryColor(Qt::black)
{
  ++ourCoordItemCount;
  if (myPrefs != nullptr)
  {
    connect(myPrefs, SIGNAL(prefsChanged()), this, SLOT(handlePrefsChanged()));
    myIsPrefsConnected = true;
    handlePrefsChanged();
  }
}

KxQMapCoordItem::~KxQMapCoordItem()
{
  if (auto* group = qobject_cast<KxQMapItem*>(myGroupItemPtr.data()))
    group->removeMember(this);
  myGroupItemPtr.clear();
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

void KxQMapCoordItem::setGroupItem(QObject* item)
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

KxQCoordDataSubject* KxQMapCoordItem::subject()
{
  return mySubject;
}

KxQMapCoordItem* KxQMapCoordItem::realMapItem()
{
  return this;
}

QObject* KxQMapCoordItem::groupItem()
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

KxQMapItemUserPrefs* KxQMapCoordItem::prefs()
{
  return myPrefs;
}

void KxQMapCoordItem::setPrefs(KxQMapItemUserPrefs* prefs)
{
  if (prefs == myPrefs)
    return;
  if (myPrefs != nullptr && myIsPrefsConnected)
    disconnect(myPrefs, nullptr, this, nullptr);
  myPrefs = prefs;
  myIsPrefsConnected = false;
  if (myPrefs != nullptr)
  {
    connect(myPrefs, SIGNAL(prefsChanged()), this, SLOT(handlePrefsChanged()));
    myIsPrefsConnected = true;
  }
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
  const bool isInit = mySubject->connectInitialized(this, SLOT(handleDataInitialized()),
                                                    SLOT(handleDataDestroyed()));
  if (isInit)
    handleDataInitialized();
}

void KxQMapCoordItem::updateFromSubject()
{
}

void KxQMapCoordItem::handleDataInitialized()
{
  if (mySubject == nullptr)
    return;
  disconnect(mySubject, SIGNAL(initialized()), this, SLOT(handleDataInitialized()));
  updateFromSubject();
  calcBoundingRect();
  if (!myIsLazySubjectUpdate)
    connect(mySubject, SIGNAL(subjectChanged()), this, SLOT(handleSubjectChanged()),
            Qt::UniqueConnection);
}

void KxQMapCoordItem::handleSubjectChanged()
{
  addDirtyRect(myBoundingRect);
  updateFromSubject();
  calcBoundingRect();
}

void KxQMapCoordItem::handleDataDestroyed()
{
  mySubject = nullptr;
}

void KxQMapCoordItem::handlePrefsChanged()
{
  if (myPrefs == nullptr)
    return;
  setColor(myPrefs->color(KxQMapItemUserPrefs::COLOR));
  setSecondaryColor(myPrefs->color(KxQMapItemUserPrefs::SECONDARY_COLOR));
  setTertiaryColor(myPrefs->color(KxQMapItemUserPrefs::TERTIARY_COLOR));
}

void KxQMapCoordItem::copyStateTo(KxQMapCoordItem* target)
{
  if (!KXQ_ASSERT(target != NULL, UNIT))
    return;
  target->myLayerId = myLayerId;
  target->myIsEditable = myIsEditable;
  target->myIsMarked = false;
  target->myIsVisible = false;
  target->myIsLazySubjectUpdate = myIsLazySubjectUpdate;
  target->myIsToolTipEnabled = myIsToolTipEnabled;
}

KxQCoordDataSubject* KxQMapCoordItem::cloneSubject(KxQCoordDataSubject* subject)
{
  if (subject != nullptr || mySubject == nullptr)
    return subject;
  return mySubject->clone(mySubject->tag().toUtf8().constData());
}

KxQMapCoordItem* KxQMapCoordItem::finishClone(KxQMapCoordItem* copy, KxQCoordDataSubject* bound,
                                              KxQCoordDataSubject* given)
{
  if (bound != nullptr && bound != given)
    bound->setParent(copy);
  copyStateTo(copy);
  copy->connectSubject();
  return copy;
}
