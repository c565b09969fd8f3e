#include "FWEMap/FWEPopupSubRobots.h"

#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQAction.h"
#include "KxQRobot/KxQRobotServerInfo.h"
#include "KxQRobot/KxQRobotToolkit.h"
#include "KxQRobot/KxQSubRobotListData.h"

#include <QActionGroup>
#include <QMap>

namespace
{
const char *UNIT = "FWEGui/FWEPopupSubRobots";
const char *CENTRAL_TEXT = "(toolkit != NULL) && (toolkit->isCentralServer())";
const char *ROBOT_ID_PROPERTY = "robotIdProperty";
} // namespace

FWEPopupSubRobots::FWEPopupSubRobots(int centralServerId, int subRobotId, QWidget *parent,
                                     bool isExcludingOwnMapRobots)
    : QMenu(parent), myCentralServerId(centralServerId),
      myIsExcludingOwnMapRobots(isExcludingOwnMapRobots), mySubRobotId(subRobotId)
{
  if (subRobotId != 0)
  {
    KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(subRobotId);
    if (toolkit != nullptr)
      mySubRobotName = toolkit->robotName();
  }
  connect(this, &QMenu::aboutToShow, this, &FWEPopupSubRobots::handleAboutToShow);
  connect(KxQEnv::getIt(), &KxQEnv::robotConnectionChanged, this,
          &FWEPopupSubRobots::handleRobotConnectionChanged);
}

FWEPopupSubRobots::~FWEPopupSubRobots() = default;

int FWEPopupSubRobots::centralServerId()
{
  return myCentralServerId;
}

int FWEPopupSubRobots::subRobotId()
{
  return mySubRobotId;
}

void FWEPopupSubRobots::setCentralServerId(int centralServerId)
{
  myCentralServerId = centralServerId;
}

void FWEPopupSubRobots::setSubRobotId(int robotId)
{
  if (robotId == mySubRobotId)
    return;
  mySubRobotId = robotId;
  mySubRobotName = robotId != 0 ? KxQEnv::getIt()->robotDisplayName(robotId) : QString();
}

bool FWEPopupSubRobots::isSelectableSubRobot(int centralServerId, const KxQRobotServerInfo &info,
                                             QString *name, int *id)
{
  if (name != nullptr)
    *name = QString();
  if (id != nullptr)
    *id = 0;
  const int robotId = KxQEnv::getIt()->subRobotId(info.displayName(), centralServerId);
  if (robotId == 0)
    return false;
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
  if (toolkit == nullptr || !toolkit->isConnected() || !toolkit->isInit())
    return false;
  if (myIsExcludingOwnMapRobots && toolkit->isManagingOwnMapData())
    return false;
  if (name != nullptr)
    *name = toolkit->robotName();
  if (id != nullptr)
    *id = robotId;
  return true;
}

bool FWEPopupSubRobots::hasNoSelectableSubRobot()
{
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(myCentralServerId);
  if (!KXQ_ASSERT_TEXT(toolkit != nullptr && toolkit->isCentralServer(), CENTRAL_TEXT, UNIT))
    return true;
  if (!toolkit->isConnected() || !toolkit->isInit())
    return true;
  KxQSubRobotListData *subRobots = toolkit->getSubRobotListData();
  if (!KXQ_ASSERT_TEXT(subRobots != nullptr, "subRobots != NULL", UNIT))
    return true;
  const int count = subRobots->robotServerInfoCount();
  for (int i = 0; i < count; ++i)
  {
    if (isSelectableSubRobot(myCentralServerId, subRobots->robotServerInfo(i)))
      return false;
  }
  return true;
}

void FWEPopupSubRobots::handleAboutToShow()
{
  clear();
  if (myActionGroup)
  {
    disconnect(myActionGroup.data(), nullptr, this, nullptr);
    myActionGroup->deleteLater();
  }
  myActionGroup = new QActionGroup(this);
  myActionGroup->setExclusive(true);
  connect(myActionGroup.data(), &QActionGroup::triggered, this,
          &FWEPopupSubRobots::handleSubRobotActionTriggered);

  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(myCentralServerId);
  if (!KXQ_ASSERT_TEXT(toolkit != nullptr && toolkit->isCentralServer(), CENTRAL_TEXT, UNIT))
    return;
  if (!toolkit->isConnected() || !toolkit->isInit())
    return;
  KxQSubRobotListData *subRobots = toolkit->getSubRobotListData();
  if (!KXQ_ASSERT_TEXT(subRobots != nullptr, "subRobots != NULL", UNIT))
    return;
  QStringList names;
  QMap<QString, int> subRobotNameToIdMap;
  const int count = subRobots->robotServerInfoCount();
  for (int i = 0; i < count; ++i)
  {
    QString name;
    int id = 0;
    if (!isSelectableSubRobot(myCentralServerId, subRobots->robotServerInfo(i), &name, &id))
      continue;
    if (!subRobotNameToIdMap.contains(name))
      names.append(name);
    subRobotNameToIdMap[name] = id;
  }
  KxQ::sortLocaleAware(&names);
  for (const QString &subRobotName : names)
  {
    if (!KXQ_ASSERT_TEXT(!KxQ::isStringEmpty(subRobotName), "!KxQ::isStringEmpty(subRobotName)",
                         UNIT))
      continue;
    auto mapIter = subRobotNameToIdMap.constFind(subRobotName);
    if (!KXQ_ASSERT_TEXT(mapIter != subRobotNameToIdMap.constEnd(),
                         "mapIter != subRobotNameToIdMap.end()", UNIT))
      continue;
    KxQAction *action = new KxQAction(subRobotName, QKeySequence(), myActionGroup.data());
    action->setToggleAction(true);
    action->setCheckable(true);
    action->setChecked(subRobotName == mySubRobotName);
    action->setProperty(ROBOT_ID_PROPERTY, mapIter.value());
    addAction(action);
  }
}

void FWEPopupSubRobots::handleSubRobotActionTriggered(QAction *action)
{
  if (!KXQ_ASSERT_TEXT(action != nullptr, "action != NULL", UNIT))
    return;
  const QVariant subIdProp = action->property(ROBOT_ID_PROPERTY);
  if (!KXQ_ASSERT_TEXT(subIdProp.isValid(), "subIdProp.isValid()", UNIT))
    return;
  bool isInt = false;
  const int id = subIdProp.toInt(&isInt);
  if (!isInt)
    return;
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(id);
  if (!KXQ_ASSERT_TEXT(toolkit != nullptr, "toolkit != NULL", UNIT))
    return;
  const QString name = toolkit->robotName();
  int newId = id;
  if (name == mySubRobotName)
  {
    // Chosen again: no sub-robot any more. An exclusive group keeps its
    // checked entry, so it lets go first.
    myActionGroup->setExclusive(false);
    action->setChecked(false);
    myActionGroup->setExclusive(true);
    mySubRobotName = QString();
    newId = 0;
  }
  else
  {
    action->setChecked(true);
    mySubRobotName = name;
  }
  mySubRobotId = newId;
  emit subRobotIdChanged(mySubRobotId);
}

void FWEPopupSubRobots::handleRobotConnectionChanged(int robotId, bool isConnected)
{
  if (isConnected)
    return;
  if (robotId == myCentralServerId || (robotId != 0 && robotId == mySubRobotId))
  {
    mySubRobotName = QString();
    mySubRobotId = 0;
  }
}
