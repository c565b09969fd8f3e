#include "KxQGui/KxQRobotCommandControls.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQComboBox.h"
#include "KxQRobot/KxQRobotCommander.h"

#include <QLineEdit>
#include <QPixmap>
#include <QWidget>

namespace
{
const char *const UNIT = "KxQGui/KxQRobotCommandControls";

KxQRobotCommander *commandsCommander(int robotId)
{
  return robotId == KxQ::NULL_ROBOT_ID ? nullptr : KxQRobotCommander::getIt(robotId);
}
} // namespace

KxQRobotCommandControls::KxQRobotCommandControls(QObject *parent, const QPixmap *pixmaps,
                                                 bool hasEmptyEntry, const char *name)
    : QObject(parent), myRobotId(KxQ::NULL_ROBOT_ID), myHasEmptyEntry(hasEmptyEntry),
      myCommandCombo(nullptr), myParamCombo(nullptr), myIsSendEnabled(false)
{
  if (name != nullptr)
    setObjectName(QString::fromLatin1(name));
  if (pixmaps != nullptr)
  {
    for (int i = 0; i < 2; ++i)
    {
      if (pixmaps[i].isNull())
        continue;
      myCommandIcons[i] = QIcon(pixmaps[i]);
      if (!myIconSize.isValid())
        myIconSize = pixmaps[i].size();
    }
  }
}

KxQRobotCommandControls::~KxQRobotCommandControls() = default;

int KxQRobotCommandControls::robotId() const
{
  return myRobotId;
}

QWidget *KxQRobotCommandControls::parentWidget()
{
  return qobject_cast<QWidget *>(parent());
}

bool KxQRobotCommandControls::isSendEnabled()
{
  return myIsSendEnabled;
}

void KxQRobotCommandControls::connectCombo(KxQComboBox *combo)
{
  connect(combo, SIGNAL(activated(QString)), this, SLOT(handleCombo()));
  connect(combo, SIGNAL(currentTextChanged(QString)), this, SLOT(handleCombo()));
  connect(combo, SIGNAL(returnPressed()), this, SLOT(handleReturnPressed()));
}

KxQComboBox *KxQRobotCommandControls::commandCombo()
{
  if (myCommandCombo == nullptr)
  {
    myCommandCombo = new KxQComboBox(false, parentWidget(), "commandCombo");
    myCommandCombo->setFocusPolicy(Qt::StrongFocus);
    myCommandCombo->setInsertPolicy(QComboBox::NoInsert);
    if (myIconSize.isValid())
      myCommandCombo->setIconSize(myIconSize);
    myCommandCombo->setMaxVisibleItems(10);
    myCommandCombo->setMinimumWidth(100);
    myCommandCombo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    myCommandCombo->setToolTip(tr("Command name"));
    connectCombo(myCommandCombo);
  }
  return myCommandCombo;
}

KxQComboBox *KxQRobotCommandControls::paramCombo()
{
  if (myParamCombo == nullptr)
  {
    myParamCombo = new KxQComboBox(true, parentWidget(), "paramCombo");
    myParamCombo->setMaxVisibleItems(10);
    myParamCombo->setFocusPolicy(Qt::StrongFocus);
    myParamCombo->setInsertPolicy(QComboBox::InsertAtTop);
    myParamCombo->setMinimumWidth(100);
    if (myParamCombo->lineEdit() != nullptr)
      myParamCombo->lineEdit()->setMaxLength(MAX_PARAM_LENGTH);
    myParamCombo->setToolTip(tr("Parameter"));
    connectCombo(myParamCombo);
  }
  return myParamCombo;
}

void KxQRobotCommandControls::setSendEnabled(bool isEnabled)
{
  if (myIsSendEnabled == isEnabled)
    return;
  myIsSendEnabled = isEnabled;
  emit isSendEnabledChanged(isEnabled);
}

void KxQRobotCommandControls::setRobotId(int robotId)
{
  myRobotId = robotId;
  if (!KXQ_ASSERT_TEXT(myCommandCombo != nullptr, "myCommandCombo != NULL", UNIT))
    return;
  // Filling the list must not re-evaluate entry by entry.
  const bool wasBlocked = myCommandCombo->blockSignals(true);
  myCommandCombo->clear();
  KxQRobotCommander *commander = commandsCommander(robotId);
  if (commander == nullptr)
  {
    myCommandCombo->blockSignals(wasBlocked);
    myCommandCombo->setEnabled(false);
    if (myParamCombo != nullptr)
      myParamCombo->setEnabled(false);
    setSendEnabled(false);
    return;
  }
  if (myHasEmptyEntry)
    myCommandCombo->addItem(QString());
  QStringList names = commander->customCommands();
  KxQ::sortLocaleAware(&names);
  int found = -1;
  for (const QString &name : names)
  {
    const QIcon &icon = myCommandIcons[commander->isParamRequired(name) ? 1 : 0];
    if (!myCommand.isEmpty() && name == myCommand)
      found = myCommandCombo->count();
    if (icon.isNull())
      myCommandCombo->addItem(name);
    else
      myCommandCombo->addItem(icon, name);
  }
  myCommandCombo->adjustSize();
  myCommandCombo->setMinimumWidth(myCommandCombo->width());
  myCommandCombo->setEnabled(!names.isEmpty());
  if (found >= 0)
    myCommandCombo->setCurrentIndex(found);
  else
    myCommand = QString(QChar(0xff));
  myCommandCombo->blockSignals(wasBlocked);
  handleCombo();
}

void KxQRobotCommandControls::handleCombo()
{
  KxQRobotCommander *commander = commandsCommander(myRobotId);
  if (!KXQ_ASSERT_TEXT(commander != nullptr, "commander != NULL", UNIT))
    return;
  QString command = myCommandCombo != nullptr ? myCommandCombo->currentText() : QString();
  QString param = myParamCombo != nullptr ? myParamCombo->currentText() : QString();
  if (!param.isEmpty())
    myLastParam = param;
  command = command.trimmed();
  param = param.trimmed();

  bool isParamEnabled = false;
  bool isSend = false;
  if (!command.isEmpty())
  {
    if (commander->isParamRequired(command))
    {
      isParamEnabled = true;
      isSend = !param.isEmpty();
    }
    else
    {
      isSend = true;
    }
  }
  if (myParamCombo != nullptr && myParamCombo->isEnabled() != isParamEnabled)
  {
    const bool wasBlocked = myParamCombo->blockSignals(true);
    myParamCombo->setEnabled(isParamEnabled);
    if (isParamEnabled)
    {
      myParamCombo->setEditText(myLastParam);
      isSend = !myLastParam.trimmed().isEmpty();
    }
    else
    {
      myParamCombo->setEditText(QString());
    }
    myParamCombo->blockSignals(wasBlocked);
  }
  if (command != myCommand)
  {
    myCommand = command;
    emit descriptionChanged(commander->commandDescription(command));
  }
  setSendEnabled(isSend);
}

void KxQRobotCommandControls::handleSend()
{
  KXQ_ASSERT_TEXT(myParamCombo != nullptr, "myParamCombo != NULL", UNIT);
  KxQRobotCommander *commander = commandsCommander(myRobotId);
  if (!KXQ_ASSERT_TEXT(commander != nullptr, "commander != NULL", UNIT))
    return;
  const QString command =
      myCommandCombo != nullptr ? myCommandCombo->currentText().trimmed() : QString();
  const QString param = myParamCombo != nullptr && myParamCombo->isEnabled()
                            ? myParamCombo->currentText().trimmed()
                            : QString();
  if (command.isEmpty())
    return;
  if (param.isEmpty())
  {
    commander->sendCommand(command);
    return;
  }
  commander->sendCommand(command, param);
  const bool wasBlocked = myParamCombo->blockSignals(true);
  if (myParamHistory.contains(param, Qt::CaseSensitive))
  {
    myParamCombo->setEditText(param);
  }
  else
  {
    myParamHistory.prepend(param);
    while (myParamHistory.size() > MAX_PARAM_HISTORY)
      myParamHistory.removeLast();
    myParamCombo->clear();
    myParamCombo->addItems(myParamHistory);
    myParamCombo->setCurrentIndex(0);
  }
  myParamCombo->blockSignals(wasBlocked);
  myLastParam = param;
}

void KxQRobotCommandControls::handleReturnPressed()
{
  emit returnPressed();
}
