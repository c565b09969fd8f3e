#include "FWEMap/FWEMapInserter.h"

#include "FWECommand/FWECmdMapInsert.h"
#include "FWECommand/FWECmdMapItem.h"
#include "FWECommand/FWEMapInsertData.h"
#include "FWECommand/FWEUndoStack.h"
#include "FWECore/FWEMainWindowServices.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "FWEMap/FWELocalRobotToolkit.h"
#include "FWEMap/FWEMapInsertBackground.h"
#include "FWEMap/FWEMapInsertItem.h"
#include "FWEMap/FWEMapInsertRegion.h"
#include "FWEMap/FWEMapInsertViewPrefs.h"
#include "FWEMap/FWEMapView.h"
#include "FWEMap/FWEMapViewModeManager.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQHeldInput.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPlainText.h"
#include "KxQCore/KxQRectData.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapItemUserPrefs.h"
#include "KxQMap/KxQMapPrototypeMgr.h"
#include "KxQMap/KxQMapRect.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QUndoGroup>
#include <QUndoStack>

namespace
{
const char *INSERTER_UNIT = "..\\src\\FWEMap\\FWEMapInserter";

QByteArray inserterText(const QString &text)
{
  return text.toUtf8();
}
} // namespace

const char *const FWEMapInserter::REGION_TYPE = "MapInsertRegionRect";

FWEMapInserter::FWEMapInserter(FWEMapView *mapView, QObject *parent)
    : QObject(parent), myParentPtr(parent), myInsertState(STATE_IDLE), myIsWholeInsert(false),
      myIsLocked(false), myUndoStack(nullptr), myMapViewPtr(mapView),
      myMapPtr(mapView != nullptr ? mapView->map() : nullptr), myInsertRobotId(0),
      myIsOwnsLoadedMap(true), myInsertData(nullptr), myInsertItemPrefs(nullptr),
      myIsCreateRegion(false), myPreviewColor(200, 200, 250), myRegionColor(Qt::lightGray),
      myRotation(0), myInsertMode(0), myIsInsertCancelled(false), myCursorDepth(0)
{
  for (int i = 0; i < QUESTION_COUNT; ++i)
  {
    myIsAsked[i] = false;
    myAnswers[i] = false;
  }
  myInsertViewPrefs[0] = new FWEMapInsertViewPrefs(true, QString(), false, this);
  myInsertViewPrefs[1] =
      new FWEMapInsertViewPrefs(false, QStringLiteral("/advancedInsertMode"), true, this);
  myInsertData = new FWEMapInsertData(false, true);
  myInsertData->setTag(QStringLiteral("Inserted map"));
  connect(myInsertData, SIGNAL(rotationChanged(double)), this, SLOT(setMapInsertRotation(double)));
}

FWEMapInserter::~FWEMapInserter()
{
  restoreCursor();
  if (myInsertItemPtr)
  {
    if (myInsertItemPtr->map() != nullptr)
      myInsertItemPtr->map()->removeItem(myInsertItemPtr.data(), true);
  }
  if (myBackgroundItemPtr && myBackgroundItemPtr->map() != nullptr)
    myBackgroundItemPtr->map()->removeItem(myBackgroundItemPtr.data(), true);
  if (myRegionItemPtr && myRegionItemPtr->map() != nullptr)
    myRegionItemPtr->map()->removeItem(myRegionItemPtr.data(), true);
  myInsertData->deleteLater();
  if (myInsertItemPrefs != nullptr)
    myInsertItemPrefs->deleteLater();
  myInsertViewPrefs[1]->saveState();
  if (myUndoStack != nullptr)
    if (FWEMainWindowServices *main = FWEMainWindowServices::getIt())
      if (main->undoGroup() != nullptr)
        main->undoGroup()->removeStack(myUndoStack->qUndoStack());
}

void FWEMapInserter::setWaitCursor()
{
  if (myCursorDepth > 0)
    return;
  ++myCursorDepth;
  QApplication::setOverrideCursor(Qt::WaitCursor);
}

void FWEMapInserter::restoreCursor()
{
  if (myCursorDepth == 0)
    return;
  --myCursorDepth;
  QApplication::restoreOverrideCursor();
}

FWEUndoStack *FWEMapInserter::undoStack()
{
  if (myUndoStack == nullptr)
  {
    myUndoStack = new FWEUndoStack(this, this);
    if (FWEMainWindowServices *main = FWEMainWindowServices::getIt())
      if (main->undoGroup() != nullptr)
        main->undoGroup()->addStack(myUndoStack->qUndoStack());
  }
  return myUndoStack;
}

FWEMapInsertData *FWEMapInserter::insertData()
{
  return myInsertData;
}

int FWEMapInserter::insertState()
{
  return myInsertState;
}

bool FWEMapInserter::isInsertLocked()
{
  return myIsLocked;
}

bool FWEMapInserter::isCreateRegion()
{
  return myIsCreateRegion;
}

double FWEMapInserter::mapInsertRotation()
{
  return myRotation;
}

FWEMapInsertViewPrefs *FWEMapInserter::insertViewPrefs(int mode)
{
  return mode == 0 || mode == 1 ? myInsertViewPrefs[mode] : nullptr;
}

int FWEMapInserter::insertMode()
{
  return myInsertMode;
}

bool FWEMapInserter::isInsertCancelled()
{
  return myIsInsertCancelled;
}

FWEMapInsertItem *FWEMapInserter::insertItem() const
{
  return myInsertItemPtr.data();
}

FWEMapInsertBackground *FWEMapInserter::backgroundItem() const
{
  return myBackgroundItemPtr.data();
}

FWEMapInsertRegion *FWEMapInserter::regionItem() const
{
  return myRegionItemPtr.data();
}

QList<KxQRectData *> FWEMapInserter::regionRects() const
{
  QList<KxQRectData *> out;
  for (const QPointer<KxQRectData> &rect : myRegionRects)
    if (rect)
      out.append(rect.data());
  return out;
}

KxQMapData *FWEMapInserter::openMapData()
{
  return myMapPtr ? myMapPtr->mapData() : nullptr;
}

QObject *FWEMapInserter::modeManagerObject()
{
  auto *window = qobject_cast<FWEEditMapWindow *>(myParentPtr.data());
  return window != nullptr ? window->editableModeManager() : nullptr;
}

void FWEMapInserter::activateMode(int mode, const QString &type)
{
  if (auto *modes = qobject_cast<FWEMapViewModeManager *>(modeManagerObject()))
    modes->activate(FWEMapViewModeManager::ModeType(mode), type);
}

void FWEMapInserter::deactivateMode(int mode, const QString &type)
{
  if (auto *modes = qobject_cast<FWEMapViewModeManager *>(modeManagerObject()))
    modes->deactivate(FWEMapViewModeManager::ModeType(mode), type);
}

void FWEMapInserter::setInsertMode(int mode)
{
  if (mode == myInsertMode)
    return;
  myInsertMode = mode;
  if (!KXQ_ASSERT_TEXT(myInsertItemPtr, "myInsertItemPtr", INSERTER_UNIT))
    return;
  myInsertItemPtr->setInsertViewPrefs(myInsertViewPrefs[mode == 1 ? 1 : 0]);
  emit insertModeChanged(mode);
}

void FWEMapInserter::setInsertState(int state)
{
  if (state == myInsertState)
    return;
  myInsertState = state;
  emit interactionChanged();
}

void FWEMapInserter::setCreateRegionState(bool isOn)
{
  if (isOn == myIsCreateRegion)
    return;
  myIsCreateRegion = isOn;
  emit interactionChanged();
}

void FWEMapInserter::setMapInsertRotation(double degrees)
{
  while (degrees >= 360)
    degrees -= 360;
  if (degrees == myRotation)
    return;
  myRotation = degrees;
  emit interactionChanged();
}

// ---------------------------------------------------------------- starting

void FWEMapInserter::startInsert(const QString &mapName)
{
  qDebug("FWEMapInserter::startInsert(%s)", inserterText(mapName).constData());
  setWaitCursor();
  KxQ::processEventsWithoutInput();
  for (int i = 0; i < QUESTION_COUNT; ++i)
  {
    myIsAsked[i] = false;
    myAnswers[i] = false;
  }
  myIsInsertCancelled = false;
  resetInsert();
  setInsertMode(0);
  KxQEnv *env = KxQEnv::getIt();
  KxQMapData *mapData = env->findMapData(mapName);
  if (mapData == nullptr)
  {
    myInsertRobotId = env->nextRobotId();
    myIsOwnsLoadedMap = true;
    FWELocalRobotToolkit *toolkit =
        FWELocalRobotToolkit::getOrCreate(myInsertRobotId, mapName, QString(), QString(), false);
    if (toolkit == nullptr)
    {
      handleInsertDataReadComplete(false, tr("An unknown error occurred."));
      return;
    }
    KxQRobotToolkit::setIt(toolkit);
    mapData = toolkit->getMapData(this, SLOT(handleInsertDataLoaded()));
  }
  else if (!mapData->robotIds().isEmpty())
  {
    myInsertRobotId = mapData->robotIds().first();
    myIsOwnsLoadedMap = false;
  }
  if (mapData != nullptr)
    QCoreApplication::postEvent(this, new QEvent(QEvent::Type(INSERT_DATA_LOADED_EVENT)));
}

void FWEMapInserter::customEvent(QEvent *event)
{
  if (int(event->type()) == INSERT_DATA_LOADED_EVENT)
  {
    handleInsertDataLoaded();
    return;
  }
  QObject::customEvent(event);
}

void FWEMapInserter::handleInsertDataLoaded()
{
  qDebug("FWEMapInserter::handleInsertDataLoaded()");
  KxQRobotToolkit *toolkit =
      myInsertRobotId != 0 ? KxQRobotToolkit::getIt(myInsertRobotId) : nullptr;
  KxQMapData *mapData = toolkit != nullptr ? toolkit->getMapData() : nullptr;
  if (!KXQ_ASSERT_TEXT(mapData != nullptr, "mapData != NULL", INSERTER_UNIT))
  {
    handleInsertDataReadComplete(false, tr("An unknown error occurred."));
    return;
  }
  switch (mapData->readState())
  {
  case KxQMapData::READ_PENDING:
    disconnect(mapData, SIGNAL(readComplete(bool, QString)), this,
               SLOT(handleInsertDataReadComplete(bool, const QString &)));
    connect(mapData, SIGNAL(readComplete(bool, QString)), this,
            SLOT(handleInsertDataReadComplete(bool, const QString &)));
    break;
  case KxQMapData::READ_SUCCEEDED:
    handleInsertDataReadComplete(true, QString());
    break;
  default:
    handleInsertDataReadComplete(false, QLatin1String(""));
    break;
  }
}

void FWEMapInserter::handleInsertDataReadComplete(bool isSuccess, const QString &errorMsg)
{
  KxQRobotToolkit *toolkit =
      myInsertRobotId != 0 ? KxQRobotToolkit::getIt(myInsertRobotId) : nullptr;
  KxQMapData *mapData = toolkit != nullptr ? toolkit->getMapData() : nullptr;
  if (mapData != nullptr)
    disconnect(mapData, SIGNAL(readComplete(bool, QString)), this,
               SLOT(handleInsertDataReadComplete(bool, const QString &)));
  if (mapData != nullptr && isSuccess)
  {
    if (mapData->connectInitialized(this, SLOT(handleInsertDataInitialized()), nullptr))
      handleInsertDataInitialized();
    return;
  }
  restoreCursor();
  QMessageBox box(QMessageBox::Warning, KxQEnv::getIt()->appName(),
                  tr("An error occurred while loading the map.\n\n%1").arg(errorMsg),
                  QMessageBox::Ok, FWEMainWindowServices::builtWindow());
  box.setObjectName(QStringLiteral("FWEMapInserterLoadErrorBox"));
  // The reader's message may quote the file.
  KxQ::showAsPlainText(&box);
  box.exec();
  cancelInsert();
}

void FWEMapInserter::registerRegionType()
{
  KxQMapData *mapData = openMapData();
  KxQMapPrototypeMgr *mgr = mapData != nullptr ? mapData->prototypeMgr() : nullptr;
  if (mgr == nullptr || mgr->registeredTypes().contains(QLatin1String(REGION_TYPE)))
    return;
  myRegionTypePrefs =
      new KxQMapItemUserPrefs(QLatin1String(REGION_TYPE), myPreviewColor, 0, false, mgr);
  auto *subject = new KxQRectData(0, false);
  auto *item = new KxQMapRect(subject, myRegionTypePrefs.data(), nullptr, -78, false);
  mgr->registerType(QLatin1String(REGION_TYPE), item, subject, tr("Map Insert Region"));
}

void FWEMapInserter::handleInsertDataInitialized()
{
  qDebug("FWEMapInserter::handleInsertDataInitialized()");
  if (!KXQ_ASSERT_TEXT((myMapPtr) && (myMapPtr->mapData() != nullptr) && (myMapViewPtr),
                       "(myMapPtr) && (myMapPtr->mapData() != NULL) && (myMapViewPtr)",
                       INSERTER_UNIT))
    return;
  KxQRobotToolkit *toolkit =
      myInsertRobotId != 0 ? KxQRobotToolkit::getIt(myInsertRobotId) : nullptr;
  KxQMapData *mapData = toolkit != nullptr ? toolkit->getMapData() : nullptr;
  if (!KXQ_ASSERT_TEXT(mapData != nullptr, "mapData != NULL", INSERTER_UNIT))
    return;
  if (!KXQ_ASSERT_TEXT(myInsertData != nullptr, "myInsertData != NULL", INSERTER_UNIT))
    return;
  registerRegionType();
  myInsertViewPrefs[1]->setScanTypes(mapData->scanTypeList());
  myInsertData->setMapData(mapData, true);
  const QPointF viewCentre = FWEMapInsertData::centerOf(myMapViewPtr->visibleMapRect());
  const QPointF mapCentre = FWEMapInsertData::centerOf(mapData->boundingRect(nullptr));
  myInsertData->moveBy(viewCentre.x() - mapCentre.x(), viewCentre.y() - mapCentre.y());

  KxQMap *scene = myMapPtr.data();
  KxQMap *preview = myInsertData->insertMap();
  if (myBackgroundItemPtr.isNull())
  {
    auto *prefs =
        new KxQMapItemUserPrefs(QStringLiteral("insertBackground"), myPreviewColor, 0, false, this);
    myBackgroundItemPtr = new FWEMapInsertBackground(myInsertData, prefs, nullptr, -78);
    myBackgroundItemPtr->setEditable(false);
    scene->addItem(myBackgroundItemPtr.data(), -78);
  }
  myBackgroundItemPtr->setVisible(true);
  if (preview != nullptr)
    connect(preview, SIGNAL(mapItemsCreated()), myBackgroundItemPtr.data(),
            SLOT(handleMapItemsCreated()), Qt::UniqueConnection);
  if (myRegionItemPtr.isNull())
  {
    auto *prefs =
        new KxQMapItemUserPrefs(QStringLiteral("insertRegion"), myPreviewColor, 0, false, this);
    myRegionItemPtr = new FWEMapInsertRegion(myInsertData, prefs, nullptr, -77);
    myRegionItemPtr->setEditable(false);
    scene->addItem(myRegionItemPtr.data(), -77);
  }
  myRegionItemPtr->setVisible(true);
  if (myInsertItemPtr.isNull())
  {
    if (myInsertItemPrefs == nullptr)
      myInsertItemPrefs =
          new KxQMapItemUserPrefs(QStringLiteral("insertItem"), myPreviewColor, 0, false);
    myInsertItemPtr = new FWEMapInsertItem(myInsertData, myInsertItemPrefs, nullptr, 21,
                                           myInsertViewPrefs[myInsertMode == 1 ? 1 : 0]);
    scene->addItem(myInsertItemPtr.data(), 21);
  }
  if (preview != nullptr)
    connect(preview, SIGNAL(mapItemsCreated()), myInsertItemPtr.data(),
            SLOT(handleMapItemsCreated()), Qt::UniqueConnection);
  myInsertItemPtr->setVisible(true);
  myInsertItemPtr->handleMapItemsCreated();
  setInsertLocked(false);
  setWholeInsert(true);
  restoreCursor();
  if (myMapViewPtr->isLineTypeShown(0))
  {
    myMapViewPtr->setLineTypeShown(0, false);
    myMapViewPtr->setLineTypeShown(4, true);
  }
  scene->selectOnly(myInsertItemPtr.data(), true);
  activateMode(FWEMapViewModeManager::MAP_INSERT_MODE, QString());
  setInsertState(STATE_PREVIEW);
}

// ---------------------------------------------------------------- placing

void FWEMapInserter::rotateInsert(double degrees, bool isMacro)
{
  if (degrees == 0)
    return;
  if (!KXQ_ASSERT_TEXT(myInsertData != nullptr, "myInsertData != NULL", INSERTER_UNIT))
    return;
  auto *command = new FWECmdMapInsertRotate(myInsertData, degrees);
  if (isMacro)
  {
    undoStack()->beginMacro(command->text());
    undoStack()->push(command);
    undoStack()->endMacro();
  }
  else
    undoStack()->push(command);
  emit interactionChanged();
}

void FWEMapInserter::setInsertLocked(bool isLocked)
{
  if (isLocked == myIsLocked)
    return;
  myIsLocked = isLocked;
  if (myInsertItemPtr && myInsertItemPtr->map() != nullptr)
  {
    if (isLocked)
    {
      myInsertItemPtr->map()->deselectItem(myInsertItemPtr.data(), true);
      myInsertItemPtr->setEditable(false);
    }
    else
    {
      myInsertItemPtr->setEditable(true);
      myInsertItemPtr->map()->selectItem(myInsertItemPtr.data(), true);
    }
  }
  emit interactionChanged();
}

void FWEMapInserter::setWholeInsert(bool isWhole)
{
  if (isWhole == myIsWholeInsert)
    return;
  myIsWholeInsert = isWhole;
  if (myBackgroundItemPtr && myBackgroundItemPtr->prefs() != nullptr)
  {
    KxQMapItemUserPrefs *prefs = myBackgroundItemPtr->prefs();
    prefs->setColor(KxQMapItemUserPrefs::COLOR, isWhole ? myPreviewColor : myRegionColor);
    prefs->setBrushStyle(isWhole ? Qt::SolidPattern : Qt::Dense4Pattern);
    myBackgroundItemPtr->scheduleRedraw();
  }
}

void FWEMapInserter::setCreateRegion(bool isOn)
{
  if (!KXQ_ASSERT_TEXT((myMapPtr) && (myMapPtr->mapData()), "(myMapPtr) && (myMapPtr->mapData())",
                       INSERTER_UNIT))
    return;
  if (!KXQ_ASSERT_TEXT(modeManagerObject() != nullptr, "modeMgr != NULL", INSERTER_UNIT))
    return;
  setCreateRegionState(isOn);
  setInsertState(myRegionItemPtr && !myRegionItemPtr->isEmpty() ? STATE_REGION
                                                                : STATE_REGION_EMPTY);
  KxQMapData *mapData = myMapPtr->mapData();
  if (isOn)
  {
    setWholeInsert(false);
    setInsertLocked(true);
    activateMode(FWEMapViewModeManager::ADD_ITEM_MODE, QLatin1String(REGION_TYPE));
    connect(mapData, SIGNAL(objectAdded(QString, int)), this,
            SLOT(handleMapObjectAdded(const QString &, int)), Qt::UniqueConnection);
    connect(mapData, SIGNAL(objectRemoved(QString, int)), this,
            SLOT(handleMapObjectRemoved(const QString &, int)), Qt::UniqueConnection);
  }
  else
  {
    activateMode(FWEMapViewModeManager::MAP_INSERT_MODE, QString());
    disconnect(mapData, nullptr, this, nullptr);
    myMapPtr->clearSelection(true);
  }
}

void FWEMapInserter::handleMapObjectAdded(const QString &type, int id)
{
  if (type != QLatin1String(REGION_TYPE))
    return;
  qDebug("FWEMapInserter::handleMapObjectAdded()");
  if (!KXQ_ASSERT_TEXT((myMapPtr) && (myMapPtr->mapData() != nullptr) &&
                           (myInsertData != nullptr) && (myInsertData->mapData() != nullptr),
                       "(myMapPtr) && (myMapPtr->mapData() != NULL) && (myInsertData != NULL) && "
                       "(myInsertData->mapData() != NULL)",
                       INSERTER_UNIT))
    return;
  KxQMapCoordItem *item = myMapPtr->findItemById(id);
  if (!KXQ_ASSERT_TEXT(item != nullptr, "item != NULL", INSERTER_UNIT))
    return;
  KxQCoordDataSubject *subject = item->subject();
  if (subject == nullptr)
    return;
  if (auto *rect = qobject_cast<KxQRectData *>(subject))
  {
    if (myRegionItemPtr)
      myRegionItemPtr->addRect(rect);
    bool isKnown = false;
    for (const QPointer<KxQRectData> &known : myRegionRects)
      isKnown = isKnown || known.data() == rect;
    if (!isKnown)
      myRegionRects.append(rect);
    setInsertState(STATE_REGION);
  }
  myMapPtr->removeItem(item, true);
  myMapPtr->clearSelection(true);
}

void FWEMapInserter::handleMapObjectRemoved(const QString &type, int id)
{
  qDebug("FWEMapInserter::handleMapObjectRemoved()");
  if (type != QLatin1String(REGION_TYPE))
    return;
  KxQRectData *found = nullptr;
  for (const QPointer<KxQRectData> &rect : myRegionRects)
  {
    if (!KXQ_ASSERT_TEXT(rect, "subject != NULL", INSERTER_UNIT))
      continue;
    if (rect->objectId() == id)
    {
      found = rect.data();
      break;
    }
  }
  if (found == nullptr)
    return;
  if (myRegionItemPtr)
  {
    myRegionItemPtr->removeRect(found);
    if (myRegionItemPtr->isEmpty())
      setInsertState(STATE_REGION_EMPTY);
  }
}

void FWEMapInserter::clearRegion()
{
  if (!KXQ_ASSERT_TEXT((myMapPtr) && (myMapPtr->mapData()), "(myMapPtr) && (myMapPtr->mapData())",
                       INSERTER_UNIT))
    return;
  if (myRegionItemPtr.isNull() || myRegionItemPtr->isEmpty())
    return;
  QList<KxQCoordDataSubject *> subjects;
  for (KxQRectData *rect : myRegionItemPtr->rects())
    if (rect != nullptr)
      subjects.append(rect);
  undoStack()->push(new FWECmdMapItemDelete(myMapPtr.data(), subjects));
  myRegionItemPtr->clearRects();
  setInsertState(STATE_REGION_EMPTY);
}

// ---------------------------------------------------------------- ending

void FWEMapInserter::handleMapItemsCreated()
{
  qDebug("FWEMapInserter::handleMapItemsCreated()");
  resetInsert();
  restoreCursor();
  setInsertState(STATE_IDLE);
  if (myMapPtr)
    disconnect(myMapPtr.data(), nullptr, this, nullptr);
  emit insertComplete();
}

void FWEMapInserter::resetInsert()
{
  KxQMap *preview = myInsertData != nullptr ? myInsertData->insertMap() : nullptr;
  if (myInsertItemPtr)
  {
    myInsertItemPtr->setVisible(false);
    if (preview != nullptr)
      disconnect(preview, nullptr, myInsertItemPtr.data(), nullptr);
  }
  if (myBackgroundItemPtr)
  {
    myBackgroundItemPtr->setVisible(false);
    if (preview != nullptr)
      disconnect(preview, nullptr, myBackgroundItemPtr.data(), nullptr);
  }
  if (myRegionItemPtr)
    myRegionItemPtr->setVisible(false);
  QString loadedName;
  if (myIsOwnsLoadedMap)
  {
    myIsOwnsLoadedMap = false;
    if (myInsertData != nullptr && myInsertData->mapData() != nullptr)
      loadedName = myInsertData->mapData()->mapId();
  }
  if (myInsertData != nullptr)
    myInsertData->setMapData(nullptr, true);
  if (myMapPtr && myMapPtr->mapData() != nullptr)
    clearRegion();
  undoStack()->clear();
  for (const QPointer<KxQRectData> &rect : myRegionRects)
    if (rect)
      rect->deleteLater();
  myRegionRects.clear();
  myRotation = 0;
  const int loadedRobotId = myInsertRobotId;
  myInsertRobotId = 0;
  setCreateRegionState(false);
  setInsertLocked(false);
  if (myMapViewPtr && myMapViewPtr->isLineTypeShown(4))
  {
    myMapViewPtr->setLineTypeShown(4, false);
    myMapViewPtr->setLineTypeShown(0, true);
  }
  if (myInsertItemPtr && myInsertItemPtr->map() != nullptr)
    myInsertItemPtr->map()->clearSelection(true);
  setInsertState(STATE_IDLE);
  deactivateMode(FWEMapViewModeManager::MAP_INSERT_MODE, QString());
  activateMode(FWEMapViewModeManager::SELECT_MODE, QString());
  if (!loadedName.isEmpty())
  {
    KxQEnv *env = KxQEnv::getIt();
    env->clearRobotMap(loadedRobotId);
    env->deleteMapData(loadedName);
    if (KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(loadedRobotId))
      toolkit->shutdown();
  }
}

void FWEMapInserter::cancelInsert()
{
  resetInsert();
  restoreCursor();
  setInsertState(STATE_IDLE);
  emit insertCancelled();
}
