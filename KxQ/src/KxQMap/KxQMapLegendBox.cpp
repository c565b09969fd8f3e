#include "KxQMap/KxQMapLegendBox.h"

#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapPrototypeMgr.h"
#include "KxQMap/KxQMapRobotPrototypeMgr.h"
#include "KxQMap/KxQMapView.h"
#include "KxQMap/KxQMapViewWidget.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace
{
const char *const UNIT = "src/KxQMap/KxQMapLegendBox";
} // namespace

KxQMapLegendBox::KxQMapLegendBox(KxQMapView *mapView, QWidget *parent, const char *name,
                                 Qt::WindowFlags flags, bool isFollowCurrentRobot)
    : QWidget(parent, flags), myRobotId(0), myMapView(nullptr), myTreeView(nullptr),
      myMapSection(nullptr), myRobotSection(nullptr), myServerSection(nullptr)
{
  if (name != nullptr)
    setObjectName(name);
  auto *layout = new QVBoxLayout(this);
  myTreeView = new QTreeWidget(this);
  myTreeView->setColumnCount(2);
  myTreeView->setHeaderLabels(QStringList() << tr("Type") << tr("Description"));
  myTreeView->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  myTreeView->setSortingEnabled(true);
  myTreeView->sortByColumn(0, Qt::AscendingOrder);
  layout->addWidget(myTreeView);
  if (mapView != nullptr)
    setMapView(mapView);
  if (isFollowCurrentRobot)
    KxQEnv::getIt()->addRobotIdListener(this);
  myRobotId = KxQEnv::getIt()->currentRobotId();
  rebuildRobotSection();
}

KxQMapLegendBox::~KxQMapLegendBox() {}

int KxQMapLegendBox::robotId() const
{
  return myRobotId;
}

void KxQMapLegendBox::setMapView(KxQMapView *mapView)
{
  if (mapView == myMapView && (mapView == nullptr || !myMapViewObject.isNull()))
    return;
  if (!myMapViewObject.isNull())
    disconnect(myMapViewObject.data(), nullptr, this, nullptr);
  myMapView = mapView;
  myMapViewObject = mapView != nullptr ? mapView->toQObject() : nullptr;
  // A view widget announces a new scene with mapSet().
  if (!myMapViewObject.isNull() && myMapViewObject->metaObject()->indexOfSignal("mapSet()") >= 0)
    connect(myMapViewObject.data(), SIGNAL(mapSet()), this, SLOT(handleMapSet()));
  handleMapSet();
}

void KxQMapLegendBox::handleWindowActivated(QWidget *widget)
{
  setMapView(qobject_cast<KxQMapViewWidget *>(widget));
}

void KxQMapLegendBox::handleMapSet()
{
  if (!myMapPtr.isNull())
  {
    disconnect(myMapPtr.data(), nullptr, this, nullptr);
    if (KxQMapData *data = myMapPtr->mapData())
    {
      disconnect(data, nullptr, this, nullptr);
      if (data->prototypeMgr() != nullptr)
        disconnect(data->prototypeMgr(), nullptr, this, nullptr);
    }
  }
  myMapPtr.clear();
  if (myMapView != nullptr && !myMapViewObject.isNull())
  {
    myMapPtr = myMapView->map();
    if (!myMapPtr.isNull())
      connect(myMapPtr.data(), SIGNAL(mapDataSet()), this, SLOT(handleMapDataSet()));
  }
  handleMapDataSet();
}

void KxQMapLegendBox::handleMapDataSet()
{
  KxQMapData *data = !myMapPtr.isNull() ? myMapPtr->mapData() : nullptr;
  if (data != nullptr && !data->connectInitialized(this, SLOT(handleMapDataInitialized()), nullptr))
    return;
  handleMapDataInitialized();
}

void KxQMapLegendBox::handleMapDataInitialized()
{
  KxQMapData *data = !myMapPtr.isNull() ? myMapPtr->mapData() : nullptr;
  if (data != nullptr && data->prototypeMgr() != nullptr)
    connect(data->prototypeMgr(), SIGNAL(registeredTypeChange(QString, bool)), this,
            SLOT(handleRegisteredTypeChange()), Qt::UniqueConnection);
  rebuildMapSection();
}

void KxQMapLegendBox::handleRegisteredTypeChange()
{
  myTreeView->clear();
  myMapSection = myRobotSection = myServerSection = nullptr;
  rebuildMapSection();
}

void KxQMapLegendBox::setRobotId(int robotId)
{
  myRobotId = robotId;
  rebuildRobotSection();
}

void KxQMapLegendBox::removeSection(QTreeWidgetItem **section)
{
  if (*section == nullptr)
    return;
  delete *section;
  *section = nullptr;
}

void KxQMapLegendBox::rebuildMapSection()
{
  if (!KXQ_ASSERT_TEXT(myTreeView != nullptr, "(myTreeView != NULL)", UNIT))
    return;
  removeSection(&myMapSection);
  KxQMapData *data = !myMapPtr.isNull() ? myMapPtr->mapData() : nullptr;
  if (!KXQ_ASSERT_TEXT(data != nullptr, "(myMapPtr) && (myMapPtr->mapData() != NULL)", UNIT))
    return;
  myMapSection = new QTreeWidgetItem(myTreeView);
  myMapSection->setText(0, tr("Map %1").arg(KxQ::pathFileName(data->mapId())));
  myMapSection->setExpanded(true);
  addTypeRows(data->prototypeMgr(), myMapSection);
}

void KxQMapLegendBox::rebuildRobotSection()
{
  if (!KXQ_ASSERT_TEXT(myTreeView != nullptr, "(myTreeView != NULL)", UNIT))
    return;
  removeSection(&myRobotSection);
  removeSection(&myServerSection);
  KxQRobotToolkit *toolkit = KxQEnv::getIt()->getRobotToolkit(myRobotId);
  if (!KXQ_ASSERT_TEXT(toolkit != nullptr, "toolkit != NULL", UNIT))
    return;
  if (toolkit->getRobotData() == nullptr)
    return;
  KxQMapPrototypeMgr *protoMgr = toolkit->getPrototypeMgr();
  if (!KXQ_ASSERT_TEXT(protoMgr != nullptr, "protoMgr != NULL", UNIT))
    return;
  myRobotSection = new QTreeWidgetItem(myTreeView);
  myRobotSection->setText(0, tr("Robot %1").arg(toolkit->robotName()));
  myRobotSection->setExpanded(true);
  addTypeRows(protoMgr, myRobotSection);
  const int parentId = toolkit->parentRobotId();
  if (parentId == 0)
    return;
  KxQRobotToolkit *parentToolkit = KxQEnv::getIt()->getRobotToolkit(parentId);
  if (!KXQ_ASSERT_TEXT(parentToolkit != nullptr, "parentToolkit != NULL", UNIT))
    return;
  KxQMapPrototypeMgr *parentProtoMgr = parentToolkit->getPrototypeMgr();
  if (!KXQ_ASSERT_TEXT(parentProtoMgr != nullptr, "parentProtoMgr != NULL", UNIT))
    return;
  myServerSection = new QTreeWidgetItem(myTreeView);
  myServerSection->setText(0, tr("Server %1").arg(parentToolkit->robotName()));
  myServerSection->setExpanded(true);
  addTypeRows(parentProtoMgr, myServerSection);
}

void KxQMapLegendBox::addTypeRows(KxQMapPrototypeMgr *protoMgr, QTreeWidgetItem *parentItem)
{
  if (!KXQ_ASSERT_TEXT((myTreeView != nullptr) && (protoMgr != nullptr) && (parentItem != nullptr),
                       "(myTreeView != NULL) && (protoMgr != NULL) && (parentItem != NULL)", UNIT))
    return;
  QStringList types = protoMgr->registeredTypes();
  const int widthBefore = myTreeView->columnWidth(0);
  QTreeWidgetItem *others = nullptr;
  for (const QString &type : types)
    if (!protoMgr->subTypes(type, false, true).isEmpty() || !protoMgr->parentType(type).isEmpty())
    {
      others = new QTreeWidgetItem(parentItem);
      others->setText(0, tr("Others"));
      break;
    }
  auto addRow = [&](QTreeWidgetItem *under, const QString &type, bool isGrouped)
  {
    auto *row = new QTreeWidgetItem(under);
    QString text = protoMgr->toDisplay(type);
    if (text.isEmpty() && !isGrouped)
      text = type;
    row->setText(0, text);
    const QPixmap pixmap = protoMgr->pixmap(type);
    if (!pixmap.isNull())
      row->setIcon(0, QIcon(pixmap));
    row->setText(1, protoMgr->description(type));
  };
  for (int i = 0; i < types.size(); ++i)
  {
    const QString type = types.at(i);
    if (protoMgr->visibility(type) == KxQMapPrototypeMgr::ALWAYS_OFF)
      continue;
    const QStringList subs = protoMgr->subTypes(type, false, true);
    const QString parent = protoMgr->parentType(type);
    if (subs.isEmpty() && parent.isEmpty())
      addRow(others != nullptr ? others : parentItem, type, false);
    else if (subs.isEmpty())
    {
      if (!types.contains(parent, Qt::CaseSensitive))
        types.append(parent);
    }
    else
    {
      auto *group = new QTreeWidgetItem(parentItem);
      const QString plural = protoMgr->parentPluralDisplay(type);
      group->setText(0, plural.isEmpty() ? type : plural);
      for (const QString &sub : subs)
        if (protoMgr->visibility(sub) != KxQMapPrototypeMgr::ALWAYS_OFF)
          addRow(group, sub, true);
      group->setExpanded(true);
    }
  }
  if (others != nullptr)
    others->setExpanded(true);
  if (myTreeView->columnWidth(0) > widthBefore)
    myTreeView->setColumnWidth(0, myTreeView->columnWidth(0) + 6);
  if (myTreeView->topLevelItemCount() > 0)
  {
    myTreeView->setCurrentItem(myTreeView->topLevelItem(0));
    myTreeView->scrollToItem(myTreeView->topLevelItem(0));
  }
}
