#include "KxQGui/KxQRobotItemTypesDialog.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPlainText.h"
#include "KxQGui/KxQAction.h"
#include "KxQGui/KxQActionsMap.h"
#include "KxQMap/KxQMapRobotPrototypeMgr.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace
{
const char *const UNIT = "KxQGui/KxQRobotItemTypesDialog";
}

KxQRobotItemTypesDialog::KxQRobotItemTypesDialog(const QString &caption, int robotId,
                                                 KxQActionsMap *mapActions, QWidget *parent)
    : QDialog(parent), myRobotId(robotId), myTitleLabel(nullptr), myScrollArea(nullptr)
{
  if (!KXQ_ASSERT_TEXT(mapActions != nullptr, "mapActions != NULL", UNIT))
    return;
  setWindowTitle(caption);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(2);

  // Robot names are shown as they are.
  myTitleLabel = new QLabel(tr("Other Robot Items"), this);
  KxQ::showAsPlainText(myTitleLabel);
  myTitleLabel->setFixedHeight(myTitleLabel->sizeHint().height());
  layout->addWidget(myTitleLabel);

  myScrollArea = new QScrollArea(this);
  myScrollArea->setWidgetResizable(true);
  layout->addWidget(myScrollArea);

  layout->addSpacing(6);
  auto *row = new QWidget(this);
  auto *rowLayout = new QHBoxLayout(row);
  rowLayout->setContentsMargins(2, 2, 2, 2);
  rowLayout->setSpacing(0);
  auto *ok = new QPushButton(tr("OK"), row);
  ok->setFixedWidth(80);
  rowLayout->addWidget(ok);
  connect(ok, SIGNAL(clicked()), this, SLOT(accept()));
  layout->addWidget(row);

  resize(240, 320);
  setMapActions(mapActions);
}

KxQRobotItemTypesDialog::~KxQRobotItemTypesDialog() = default;

void KxQRobotItemTypesDialog::setMapActions(KxQActionsMap *mapActions)
{
  if (!myMapActions.isNull())
    disconnect(myMapActions.data(), SIGNAL(robotIdChanged(int)), this, SLOT(setRobotId(int)));
  myMapActions = mapActions;
  if (mapActions != nullptr)
    connect(mapActions, SIGNAL(robotIdChanged(int)), this, SLOT(setRobotId(int)));
  setRobotId(myRobotId);
}

void KxQRobotItemTypesDialog::removeStandardTypes(QStringList *typeList,
                                                  KxQMapRobotPrototypeMgr *protoMgr)
{
  if (!KXQ_ASSERT_TEXT(typeList != nullptr && protoMgr != nullptr,
                       "(typeList != NULL) && (protoMgr != NULL)", UNIT))
    return;
  QStringList partners;
  for (const QString &type : *typeList)
    if (protoMgr->isCurrentType(type))
      partners.append(protoMgr->cumulativeType(type));
  for (const QString &partner : partners)
    typeList->removeAll(partner);
  for (const char *fixed : {"sonarCurrent", "Laser_1Current", "camera", "path", "localization"})
    typeList->removeAll(QLatin1String(fixed));
}

void KxQRobotItemTypesDialog::setRobotId(int robotId)
{
  if (!KXQ_ASSERT_TEXT(myScrollArea != nullptr, "myScrollArea != NULL", UNIT))
    return;
  myRobotId = robotId;
  if (QWidget *old = myScrollArea->takeWidget())
    old->deleteLater();
  auto *content = new QWidget(this);
  auto *layout = new QVBoxLayout(content);
  layout->setSpacing(0);
  layout->setContentsMargins(0, 0, 0, 0);

  KxQRobotToolkit *toolkit =
      robotId != KxQ::NULL_ROBOT_ID ? KxQRobotToolkit::getIt(robotId) : nullptr;
  KxQMapRobotPrototypeMgr *mgr = toolkit != nullptr ? toolkit->getPrototypeMgr() : nullptr;
  QStringList types;
  if (mgr != nullptr)
  {
    myTitleLabel->setText(tr("Other %1 Items").arg(toolkit->robotDisplayName()));
    types = mgr->registeredTypes();
    removeStandardTypes(&types, mgr);
    KxQ::sortLocaleAware(&types);
  }
  else
    myTitleLabel->setText(tr("Other Robot Items"));

  for (const QString &type : types)
  {
    if (myMapActions.isNull() || !myMapActions->isDataAvailable(type))
      continue;
    KxQAction *action = myMapActions->showDataAction(type, false);
    if (action == nullptr)
      continue;
    auto *box = new QCheckBox(action->text(), content);
    box->setChecked(action->isChecked());
    layout->addWidget(box);
    connect(box, SIGNAL(toggled(bool)), action, SLOT(setChecked(bool)));
    connect(action, SIGNAL(toggled(bool)), box, SLOT(setChecked(bool)));
  }
  myScrollArea->setWidget(content);
}
