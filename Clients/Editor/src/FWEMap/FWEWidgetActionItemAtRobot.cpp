#include "FWEMap/FWEWidgetActionItemAtRobot.h"

#include "FWECommand/FWECmdMapItem.h"
#include "FWECommand/FWEUndoStack.h"
#include "FWEMap/FWEEditDialogMapItem.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "KxQCore/KxQCoordDataSubject.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPoseData.h"
#include "KxQCore/KxQPlainText.h"
#include "KxQGui/KxQButtonWithPopup.h"
#include "KxQGui/KxQModalGuard.h"
#include "KxQMap/KxQGroupData.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapPrototypeMgr.h"
#include "KxQMap/KxQMapView.h"
#include "KxQRobot/KxQRobotData.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include <QActionGroup>
#include <QApplication>
#include <QMap>
#include <QMenu>
#include <QStyle>

namespace
{
const char *UNIT = "src/FWEGui/FWEWidgetActionItemAtRobot";
const char *ICON_PROPERTY = "DataSubjectIconProperty";
const char *TYPE_PROPERTY = "DataSubjectTypeProperty";
const QString NULL_CATEGORY = QStringLiteral("___NULL___");
} // namespace

FWEWidgetActionItemAtRobot::FWEWidgetActionItemAtRobot(FWEEditMapWindow *mapWindow, QObject *parent)
    : QWidgetAction(parent), myMapWindowPtr(mapWindow)
{
  setObjectName(QStringLiteral("ItemAtRobotAction"));
  connect(this, &QAction::changed, this, &FWEWidgetActionItemAtRobot::handleChanged);
}

FWEWidgetActionItemAtRobot::~FWEWidgetActionItemAtRobot()
{
  delete myItemAtRobotPopup.data();
}

QString FWEWidgetActionItemAtRobot::dataSubjectType()
{
  return myDataSubjectType;
}

void FWEWidgetActionItemAtRobot::moveToFront(const QString &text, QStringList &list)
{
  if (!list.contains(text))
    return;
  list.removeAll(text);
  list.prepend(text);
}

QWidget *FWEWidgetActionItemAtRobot::createWidget(QWidget *parent)
{
  auto *button = new KxQButtonWithPopup(parent, "ItemAtRobotButton");
  myItemAtRobotButton = button;
  const QIcon icon =
      KxQEnv::getIt()->icon(QStringLiteral("make_goal.png"), QStringLiteral("tasks/"), false);
  button->setIcon(icon);
  const int extent = button->style()->pixelMetric(QStyle::PM_SmallIconSize);
  button->setIconSize(icon.actualSize(QSize(extent, extent)));
  button->setText(tr("Item at\nRobot"));
  button->setPushButtonLook(false);
  button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  button->setEnabled(isEnabled());
  button->setVisible(isVisible());
  button->setToolTip(tr("Create a new item at the robot's current position"));
  if (myItemAtRobotPopup.isNull())
  {
    myItemAtRobotPopup = new QMenu(parent);
    myItemAtRobotPopup->setObjectName(QStringLiteral("ItemAtRobotMenu"));
    connect(myItemAtRobotPopup.data(), &QMenu::aboutToShow, this,
            &FWEWidgetActionItemAtRobot::handlePopupAboutToShow);
    connect(myItemAtRobotPopup.data(), &QMenu::triggered, this,
            &FWEWidgetActionItemAtRobot::handleItemAtRobotPopupTriggered);
  }
  button->setMenu(myItemAtRobotPopup.data());
  connect(button, &QAbstractButton::clicked, this,
          &FWEWidgetActionItemAtRobot::handleItemAtRobotButtonClicked);
  return button;
}

void FWEWidgetActionItemAtRobot::handleChanged()
{
  for (QWidget *widget : createdWidgets())
  {
    auto *button = qobject_cast<KxQToolButton *>(widget);
    if (!KXQ_ASSERT_TEXT(button != nullptr, "button != NULL", UNIT))
      continue;
    button->setEnabled(isEnabled());
    if (button->isVisibleTo(button->parentWidget()) != isVisible())
      button->setVisible(isVisible());
  }
}

void FWEWidgetActionItemAtRobot::handleItemAtRobotButtonClicked()
{
  // The button clicked opens its menu: the last one made may be another
  // tool bar's, or gone.
  auto *button = qobject_cast<QToolButton *>(sender());
  if (button == nullptr)
    button = myItemAtRobotButton.data();
  if (button != nullptr)
    button->showMenu();
}

void FWEWidgetActionItemAtRobot::handlePopupAboutToShow()
{
  if (!KXQ_ASSERT_TEXT(!myItemAtRobotPopup.isNull(), "myItemAtRobotPopup != NULL", UNIT))
    return;
  myItemAtRobotPopup->clear();
  if (!myActionGroup.isNull())
    myActionGroup->deleteLater();
  myActionGroup = new QActionGroup(parent());
  KxQMapData *data = !myMapWindowPtr.isNull() ? myMapWindowPtr->mapData() : nullptr;
  if (!KXQ_ASSERT_TEXT(data != nullptr, "(myMapWindowPtr) && (myMapWindowPtr->mapData() != NULL)",
                       UNIT))
    return;

  QAction *remembered = nullptr;
  auto addEntry =
      [&](const QString &text, const QString &tip, const QString &icon, const QString &type)
  {
    QAction *entry = new QAction(text, myActionGroup.data());
    // Type names come from the map file.
    entry->setToolTip(KxQ::plainToolTip(tip));
    entry->setProperty(ICON_PROPERTY, icon);
    entry->setProperty(TYPE_PROPERTY, type);
    if (type == myDataSubjectType)
      remembered = entry;
    return entry;
  };
  QList<QAction *> entries;
  entries << addEntry(tr("Create Goal"), tr("Create a new Goal at the robot's current location."),
                      QStringLiteral("make_goal.png"), QStringLiteral("Goal"));
  QAction *firstSeparator = new QAction(myActionGroup.data());
  firstSeparator->setSeparator(true);
  entries << firstSeparator;

  if (KxQMapPrototypeMgr *prototypes = data->prototypeMgr())
  {
    QMap<QString, QStringList> byParent;
    for (const QString &type : prototypes->groupTypes())
      byParent[prototypes->parentType(type)].append(type);
    QStringList parents = byParent.keys();
    moveToFront(QStringLiteral("Dock"), parents);
    moveToFront(QStringLiteral("Goal"), parents);
    for (const QString &parentType : parents)
    {
      QMap<QString, QStringList> byCategory;
      for (const QString &type : byParent.value(parentType))
      {
        const QString category = prototypes->menuCategory(type);
        byCategory[category.isEmpty() ? NULL_CATEGORY : category].append(type);
      }
      QStringList categories = byCategory.keys();
      moveToFront(NULL_CATEGORY, categories);
      bool isFirstCategory = true;
      for (const QString &category : categories)
      {
        if (!isFirstCategory)
        {
          QAction *separator = new QAction(myActionGroup.data());
          separator->setSeparator(true);
          entries << separator;
        }
        isFirstCategory = false;
        QStringList names;
        for (const QString &type : byCategory.value(category))
          names.append(prototypes->toDisplay(type));
        KxQ::sortLocaleAware(&names);
        for (const QString &name : names)
          entries << addEntry(tr("Create %1").arg(name),
                              tr("Create a new %1 at the robot's current location.").arg(name),
                              QStringLiteral("make_item.png"), prototypes->toType(name));
      }
    }
  }
  for (QAction *entry : entries)
    myItemAtRobotPopup->addAction(entry);
  if (remembered == nullptr)
    myDataSubjectType = QStringLiteral("Goal");
}

void FWEWidgetActionItemAtRobot::handleItemAtRobotPopupTriggered(QAction *action)
{
  if (!KXQ_ASSERT_TEXT(!myItemAtRobotPopup.isNull(), "myItemAtRobotPopup != NULL", UNIT) ||
      !KXQ_ASSERT_TEXT(action != nullptr, "action != NULL", UNIT) ||
      !KXQ_ASSERT_TEXT(!myItemAtRobotButton.isNull(), "myItemAtRobotButton != NULL", UNIT))
    return;
  myItemAtRobotButton->setToolTip(action->toolTip());
  myDataSubjectType = action->property(TYPE_PROPERTY).toString();
  createItem();
}

void FWEWidgetActionItemAtRobot::createItem()
{
  FWEEditMapWindow *window = myMapWindowPtr.data();
  if (!KXQ_ASSERT_TEXT(window != nullptr && window->robotIdOfMiniVigilux() != KxQ::NULL_ROBOT_ID &&
                           window->mapView() != nullptr && window->mapView()->map() != nullptr &&
                           window->undoStack() != nullptr,
                       "(myMapWindowPtr) && (myMapWindowPtr->robotIdOfMiniVigilux() != "
                       "KxQ::NULL_ROBOT_ID) && (myMapWindowPtr->mapView() != NULL) && "
                       "(myMapWindowPtr->mapView()->map() != NULL) && "
                       "(myMapWindowPtr->undoStack() != NULL)",
                       UNIT))
    return;
  const int robotId = window->robotIdOfMiniVigilux();
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
  if (!KXQ_ASSERT_TEXT(toolkit != nullptr, "toolkit != NULL", UNIT))
    return;
  KxQRobotData *robotData = toolkit->getRobotData();
  if (!KXQ_ASSERT_TEXT(robotData != nullptr, "robotData != NULL", UNIT))
    return;
  KxQMap *map = window->mapView()->map();
  KxQMapData *data = window->mapData();
  KxQMapPrototypeMgr *prototypes = data != nullptr ? data->prototypeMgr() : nullptr;
  KxQCoordDataSubject *prototype =
      prototypes != nullptr ? prototypes->subjectPrototype(myDataSubjectType) : nullptr;
  if (!KXQ_ASSERT_TEXT(prototype != nullptr, "subjectPrototype != NULL", UNIT))
    return;
  const QString name = data->autoGenerateObjectName(prototype->type(), QString());
  KxQCoordDataSubject *subject = prototype->clone(name.toUtf8().constData());
  if (!KXQ_ASSERT_TEXT(subject != nullptr, "newSubject != NULL", UNIT))
    return;

  int x = 0;
  int y = 0;
  double heading = 0;
  robotData->getPosition(&x, &y, &heading);
  if (subject->isGroup())
  {
    if (auto *group = qobject_cast<KxQGroupData *>(subject))
    {
      group->setRotation(heading);
      group->moveBy(x, y);
    }
    else
      qDebug("FWEToolBarEditableMap::handleItemAtRobotButtonClicked() %s is not a group",
             qPrintable(myDataSubjectType));
  }
  else if (auto *pose = qobject_cast<KxQPoseData *>(subject))
  {
    pose->setPoint(x, y);
    pose->setHasHeading(true);
    pose->setHeading(heading);
  }
  else
    qDebug("FWEToolBarEditableMap::handleItemAtRobotButtonClicked() %s is not a pose",
           qPrintable(myDataSubjectType));

  auto *command = new FWECmdMapItemAdd(map, subject);
  command->setText(tr("Add %1 to map").arg(name));
  FWEUndoStack *stack = window->undoStack();
  // Objects with parameters to fill in go through the item dialog first.
  const bool isInfoDefined = subject->isGroup() || subject->hasParams();
  FWEEditDialogMapItem *dialog = isInfoDefined ? window->editItemDialog() : nullptr;
  if (dialog == nullptr)
  {
    stack->push(command);
    return;
  }
  stack->beginMacro(command->text());
  const KxQModalGuard guard({window, stack});
  const int answer = dialog->editItem(subject, window->mapView()->center(), true);
  // The map window, and its stack with it, may go while the dialog is up.
  if (!guard.isAlive())
  {
    delete command;
    return;
  }
  if (answer != 1)
  {
    stack->cancelMacro();
    delete command;
    return;
  }
  stack->push(command);
  stack->endMacro();
  window->addGoalAtRobotLocation(name);
}

QMenu *FWEWidgetActionItemAtRobot::itemAtRobotMenu() const
{
  return myItemAtRobotPopup.data();
}
