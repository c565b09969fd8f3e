#include "KxQGui/KxQLocationPrefsBox.h"

#include "KxQCore/KxQCoordDataSubject.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQLocationUserPrefs.h"
#include "KxQGui/KxQComboBox.h"
#include "KxQGui/KxQLabel.h"
#include "KxQGui/KxQLineEdit.h"
#include "KxQMap/KxQMapData.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QList>

namespace
{
const char *UNIT = "KxQGui/KxQLocationPrefsBox";

QSpacerItem *locationSpacer(int width)
{
  return new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum);
}
} // namespace

KxQLocationPrefsBox::KxQLocationPrefsBox(KxQLocationUserPrefs *prefs, QWidget *parent,
                                         const char *name)
    : KxQUserPrefsBox(prefs, parent, name)
{
  setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
  if (prefs == nullptr)
  {
    prefs = new KxQLocationUserPrefs(false, this);
    if (KxQUserPrefs *target = targetPrefs())
      prefs->setPrefs(target);
    KxQUserPrefsBox::setUserPrefs(prefs);
  }
  QWidget *content = new QWidget(this);
  layout()->addWidget(content);
  QGridLayout *grid = new QGridLayout(content);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(6);
  grid->setColumnStretch(1, 3);
  grid->addItem(locationSpacer(6), 0, 0);
  myIntroduction = new KxQLabel(QStringLiteral("\n"), content);
  myIntroduction->setWordWrap(true);
  myIntroduction->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  grid->addWidget(myIntroduction, 1, 0, 1, 2);
  grid->addItem(locationSpacer(10), 2, 0);
  grid->addWidget(new KxQLabel(tr("Computer Name:"), content), 3, 0);
  myComputerNameField = new KxQLineEdit(content, "ComputerNameEdit");
  grid->addWidget(myComputerNameField, 3, 1);
  KxQLabel *note = new KxQLabel(
      tr("This does not need to match the operating system's computer name.  It is simply a "
         "description of this computer for the connection to the robots (e.g. \"John Doe's "
         "Laptop\")."),
      content);
  note->setWordWrap(true);
  note->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  grid->addWidget(note, 4, 1);
  grid->addItem(locationSpacer(7), 5, 0);
  grid->addWidget(new KxQLabel(tr("Nearest Goal:"), content), 6, 0);
  myNearestGoalBox = new KxQComboBox(true, content, "GoalNameComboBox");
  grid->addWidget(myNearestGoalBox, 6, 1);
  grid->setRowStretch(7, 3);
  adjustSize();
  setLocationPrefs(prefs);
}

KxQLocationPrefsBox::~KxQLocationPrefsBox() = default;

QString KxQLocationPrefsBox::title()
{
  return tr("Computer ID");
}

KxQUserPrefs *KxQLocationPrefsBox::targetPrefs()
{
  return KxQEnv::getIt()->locationUserPrefs();
}

KxQLocationUserPrefs *KxQLocationPrefsBox::locationPrefs()
{
  return qobject_cast<KxQLocationUserPrefs *>(userPrefs());
}

void KxQLocationPrefsBox::setUserPrefs(KxQUserPrefs *prefs)
{
  setLocationPrefs(qobject_cast<KxQLocationUserPrefs *>(prefs));
}

void KxQLocationPrefsBox::setLocationPrefs(KxQLocationUserPrefs *prefs)
{
  KxQUserPrefsBox::setUserPrefs(prefs);
  KxQEnv *env = KxQEnv::getIt();
  bool isThroughFleetServer = false;
  for (int id : env->robotIds(false))
  {
    KxQRobotToolkit *toolkit = env->getRobotToolkit(id);
    if (toolkit != nullptr && toolkit->isConnected() &&
        (toolkit->isCentralServer() || toolkit->parentRobotId() != 0))
      isThroughFleetServer = true;
  }
  if (isThroughFleetServer)
    myIntroduction->setText(
        tr("The %1 uses the following information to identify this installation of %2.")
            .arg(env->centralServerName(), env->appName()));
  else
    myIntroduction->setText(tr("The robot server uses the following information to identify "
                               "this installation of %1.")
                                .arg(env->appName()));
  if (prefs != nullptr)
  {
    myComputerNameField->setText(prefs->getComputerName());
    fillGoalNames();
  }
  setEnabled(prefs != nullptr);
}

void KxQLocationPrefsBox::fillGoalNames()
{
  QStringList names;
  {
    KxQEnv *env = KxQEnv::getIt();
    env->lock();
    QList<KxQMapData *> maps;
    for (int id : env->robotIds(false))
    {
      KxQRobotToolkit *toolkit = env->getRobotToolkit(id);
      if (toolkit == nullptr || !toolkit->isConnected())
        continue;
      KxQMapData *mapData = env->mapDataOfRobot(id);
      if (!KXQ_ASSERT(mapData != NULL, UNIT))
        continue;
      if (!maps.contains(mapData))
        maps.append(mapData);
    }
    for (KxQMapData *mapData : maps)
    {
      for (KxQCoordDataSubject *goalData : mapData->goals())
      {
        if (!KXQ_ASSERT(goalData != NULL, UNIT))
          continue;
        const QString name = goalData->name();
        if (!names.contains(name))
          names.append(name);
      }
    }
    env->unlock();
  }
  KxQ::sortLocaleAware(&names);
  names.prepend(QString(""));
  myNearestGoalBox->clear();
  myNearestGoalBox->addItems(names);
  KxQLocationUserPrefs *prefs = locationPrefs();
  if (prefs == nullptr)
    return;
  const QString goal = prefs->getNearestGoalName();
  int index = myNearestGoalBox->findText(goal, Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (index < 0)
  {
    if (goal.isEmpty())
      return;
    myNearestGoalBox->addItem(goal);
    index = myNearestGoalBox->count() - 1;
  }
  myNearestGoalBox->setCurrentIndex(index);
}

void KxQLocationPrefsBox::showEvent(QShowEvent *event)
{
  fillGoalNames();
  QWidget::showEvent(event);
}

void KxQLocationPrefsBox::savePrefs()
{
  KxQLocationUserPrefs *prefs = locationPrefs();
  if (prefs == nullptr)
    return;
  prefs->setComputerName(myComputerNameField->text());
  prefs->setNearestGoalName(myNearestGoalBox->currentText());
  prefs->setUserPrompted(true);
  KxQUserPrefsBox::savePrefs();
}
