#include "KxQMap/KxQMapInfoShaped.h"

#include "KxQCore/KxQCoordDataSubject.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQMap/KxQMapCoordItem.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapItemUserPrefs.h"
#include "KxQMap/KxQMapPrototypeMgr.h"

#include <QPointer>
#include <QThread>
#include <QtDebug>

#include <algorithm>

namespace
{
const char *UNIT = "KxQMap/KxQMapInfo";

/// Holds the shapes retired on one thread until its deferred deletion: one
/// posted event for all of them, not one per shape (a thousand robots' maps
/// going at once posted hundreds of thousands).
class RetiredShapes : public QObject
{
};

void retireShape(KxQMapCoordItem *item)
{
  if (item->thread() != QThread::currentThread() || item->parent() != nullptr)
  {
    item->deleteLater();
    return;
  }
  static thread_local QPointer<RetiredShapes> retired;
  if (retired.isNull())
  {
    retired = new RetiredShapes;
    retired->deleteLater();
  }
  item->setParent(retired.data());
}
} // namespace

KxQMapInfoShaped::KxQMapInfoShaped(const Family &family, const char *parentType,
                                   KxQMapData *mapData, const char *keyword, const char *infoType)
    : KxQMapInfo(parentType, mapData, keyword, infoType), myFamily(family)
{
}

KxQMapInfoShaped::~KxQMapInfoShaped()
{
  for (auto &entry : myShapes)
    if (entry.second != nullptr)
      retireShape(entry.second);
  myShapes.clear();
}

void KxQMapInfoShaped::addShape(KxQMapCoordItem *item, const char *nullText, const char *noIdText)
{
  if (!KXQ_ASSERT_TEXT(item != nullptr, nullText, UNIT))
    return;
  const QString shapeId = item->shapeId();
  if (!KXQ_ASSERT_TEXT(!shapeId.isNull(), noIdText, UNIT))
  {
    item->deleteLater();
    return;
  }
  replaceShape(shapeId.toUtf8().toStdString(), item);
}

void KxQMapInfoShaped::replaceShape(const std::string &shapeId, KxQMapCoordItem *item)
{
  KxQMapCoordItem *&slot = myShapes[shapeId];
  if (slot != nullptr && slot != item)
    retireShape(slot);
  slot = item;
}

KxQMapCoordItem *KxQMapInfoShaped::shapePrototype(const QString &shapeId)
{
  const auto it = myShapes.find(shapeId.toUtf8().toStdString());
  return it != myShapes.end() ? it->second : nullptr;
}

bool KxQMapInfoShaped::isProxied(const QString &, bool useProxy)
{
  return useProxy;
}

QStringList KxQMapInfoShaped::usedKeys()
{
  return KxQMapInfo::usedKeys() + familyKeys();
}

bool KxQMapInfoShaped::processParams()
{
  if (!KXQ_ASSERT_TEXT(myMapData != nullptr, "myMapData != NULL", UNIT))
    return false;
  QString name;
  QString label;
  QString description;
  if (!readTypeTexts(&name, &label, &description,
                     QByteArray(myFamily.myClass) + "::processParams() cannot create " +
                         myFamily.myNoun + " type with no name"))
    return false;
  const QString shape = getParam(QStringLiteral("Shape"));
  const int visibility = getParamVisibility(QStringLiteral("Vis"));
  const bool isData = getParamBool(QStringLiteral("IsData"));
  const bool isAutoNum = getParamBool(QStringLiteral("IsAutoNum"));
  const bool useProxy = getParamBool(QStringLiteral("IsUseProxy"));
  const int layer = getParamInt(QStringLiteral("Layer"));

  KxQMapItemUserPrefs *prefs = createTypePrefs(shape);
  KxQCoordDataSubject *subject = createSubjectPrototype();
  if (!KXQ_ASSERT_TEXT(subject != nullptr, myFamily.mySubjectCheck, UNIT))
  {
    delete prefs;
    return false;
  }

  KxQMapCoordItem *item = shapePrototype(shape);
  KxQMapCoordItem *defaultItem = nullptr;
  if (item != nullptr)
    setItemLayer(item, layer);
  else
  {
    qDebug("%s::processParams() unrecognized shape = %s, using default for %s", myFamily.myClass,
           qPrintable(shape), qPrintable(name));
    item = defaultItem = createDefaultItem(subject, prefs, layer);
  }
  item->setPrefs(prefs);

  // Type proxies come with the robot view: a proxied type gets a copy bound
  // to its prototype subject and is registered as proxied all the same.
  const bool proxied = isProxied(name, useProxy);
  KxQMapCoordItem *typeItem = nullptr;
  if (proxied)
    typeItem = item->clone(subject);
  else
  {
    KxQCoordDataSubject *copy = subject->clone(subject->tag().toUtf8().constData());
    typeItem = item->clone(copy);
    copy->setParent(typeItem);
  }
  delete defaultItem;

  myMapData->prototypeMgr()->registerType(name, typeItem, subject, label, getParentType(),
                                          description, visibility, isData, isActive(), isAutoNum,
                                          proxied, myOverrideParentType, myMenuCategory);
  keepUnusedKeys(name);
  // A shape that no item draws yet is kept as read (or as defaulted), so
  // the type keeps it when it is written back.
  if (defaultItem != nullptr)
  {
    KxQMapPrototypeMgr *mgr = myMapData->prototypeMgr();
    QList<QPair<QString, QString>> kept = mgr->keptTypeKeys(name);
    kept.append(qMakePair(QStringLiteral("Shape"), shape));
    // In name order, as the other kept keys.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const QPair<QString, QString> &a, const QPair<QString, QString> &b)
                     { return a.first.toUtf8() < b.first.toUtf8(); });
    mgr->setKeptTypeKeys(name, kept);
  }
  return true;
}

bool KxQMapInfoShaped::isShapeKept(KxQMapPrototypeMgr *prototypeMgr, const QString &type)
{
  for (const auto &kept : prototypeMgr->keptTypeKeys(type))
    if (kept.first == QLatin1String("Shape"))
      return true;
  return false;
}

void KxQMapInfoShaped::setLabelFont(KxQMapItemUserPrefs *prefs)
{
  QFont font = prefs->font();
  font.setPointSize(getParamInt(QStringLiteral("FtSize")));
  prefs->setFont(font, getParamInt(QStringLiteral("FtFix")) == 0, false);
}

void KxQMapInfoShaped::addFontParams(KxArgumentBuilder *builder, KxQMapItemUserPrefs *prefs)
{
  bool fixOk = false;
  bool sizeOk = false;
  const int defaultFix = getDefaultParam(QStringLiteral("FtFix")).toInt(&fixOk);
  const int defaultSize = getDefaultParam(QStringLiteral("FtSize")).toInt(&sizeOk);
  if (!fixOk || !sizeOk)
    return;
  // The font as read, not as it is drawn, so the line goes back unchanged.
  const bool isFixed = !prefs->isRequestedScalable();
  const int size = prefs->requestedFont().pointSize();
  if ((defaultFix != 0) == isFixed && defaultSize == size)
    return;
  addParam(builder, QStringLiteral("FtFix"), QLatin1String(isFixed ? "1" : "0"));
  addParamInt(builder, QStringLiteral("FtSize"), size);
}

void KxQMapInfoShaped::addSizeParam(KxArgumentBuilder *builder, KxQMapItemUserPrefs *prefs)
{
  bool ok = false;
  const int defaultSize = getDefaultParam(QStringLiteral("Size")).toInt(&ok);
  if (ok && defaultSize != prefs->dimension())
    addParamInt(builder, QStringLiteral("Size"), prefs->dimension());
}

KxQMapItemUserPrefs *KxQMapInfoShaped::typePrefs(KxArgumentBuilder *builder, KxQMapItem *item,
                                                 KxQCoordDataSubject *subject)
{
  if (!KXQ_ASSERT_TEXT((builder != nullptr) && (item != nullptr) && (subject != nullptr),
                       "(builder != NULL) && (item != NULL) && (subject != NULL)", UNIT))
    return nullptr;
  auto *coordItem = qobject_cast<KxQMapCoordItem *>(item);
  KxQMapItemUserPrefs *prefs = coordItem != nullptr ? coordItem->prefs() : nullptr;
  KXQ_ASSERT_TEXT(prefs != nullptr, "userPrefs != NULL", UNIT);
  return prefs;
}

KxQMapCoordItem *KxQMapInfoShaped::realItemOf(KxQMapItem *item)
{
  auto *coordItem = qobject_cast<KxQMapCoordItem *>(item);
  return coordItem != nullptr ? coordItem->realMapItem() : nullptr;
}

KxQMapItemUserPrefs *KxQMapInfoShaped::createAreaPrefs(int dimension, const QString &shape)
{
  const QColor color = getParamColor(QStringLiteral("Color0"));
  const QColor colors[3] = {color, getParamColor(QStringLiteral("Color1")), color};
  auto *prefs = new KxQMapItemUserPrefs(QString(), colors, dimension, false, myMapData);
  if (shape != QLatin1String("Arrow"))
    prefs->setBrushStyle(Qt::Dense4Pattern);
  if (shape == QLatin1String("Dash"))
    prefs->setPenStyle(Qt::DotLine);
  return prefs;
}
