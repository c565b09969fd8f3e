#include "KxQGui/KxQAction.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPlainText.h"
#include "KxQGui/KxQToolButton.h"

#include <QWidget>

namespace
{
const char *UNIT = "KxQGui/KxQAction";

/// The text a tool button shows: the menu's mnemonic marks left out (a
/// literal "&&" stays), or every button of the action would take a
/// window-wide Alt key of its own.
QString buttonText(const QString &text)
{
  QString out;
  out.reserve(text.size());
  for (int i = 0; i < text.size(); ++i)
  {
    if (text.at(i) != QLatin1Char('&'))
      out += text.at(i);
    else if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('&'))
    {
      out += QStringLiteral("&&");
      ++i;
    }
  }
  return out;
}
} // namespace

KxQAction::KxQAction(const QIcon &icon, const QString &text, const QKeySequence &shortcut,
                     QObject *parent, const char *name)
    : QAction(icon, text, parent), myCurrentRecord(nullptr)
{
  if (name != nullptr)
    setObjectName(QString::fromLatin1(name));
  setIconText(buttonText(text));
  setShortcut(shortcut);
}

KxQAction::KxQAction(const QString &text, const QKeySequence &shortcut, QObject *parent,
                     const char *name)
    : QAction(text, parent), myCurrentRecord(nullptr)
{
  if (name != nullptr)
    setObjectName(QString::fromLatin1(name));
  setIconText(buttonText(text));
  setShortcut(shortcut);
}

KxQAction::KxQAction(QObject *parent, const char *name) : QAction(parent), myCurrentRecord(nullptr)
{
  if (name != nullptr)
    setObjectName(QString::fromLatin1(name));
}

KxQAction::~KxQAction()
{
  qDeleteAll(myButtonRecords);
}

void KxQAction::setToggleAction(bool isToggle)
{
  if (isCheckable() == isToggle)
    return;
  setCheckable(isToggle);
  if (isToggle)
    connect(this, SIGNAL(toggled(bool)), this, SLOT(handleToggleToolTips(bool)));
  else
    disconnect(this, SIGNAL(toggled(bool)), this, SLOT(handleToggleToolTips(bool)));
}

bool KxQAction::addTo(QWidget *w)
{
  if (!KXQ_ASSERT(w != NULL, UNIT))
    return false;
  QList<QWidget *> hidden;
  for (ButtonRecord *record : myButtonRecords)
    if (record->button != nullptr && record->button->isHidden())
      hidden.append(record->button);
  w->addAction(this);
  for (QWidget *button : hidden)
    button->hide();
  return true;
}

bool KxQAction::removeFrom(QWidget *w)
{
  if (!KXQ_ASSERT(w != NULL, UNIT))
    return false;
  for (int i = myButtonRecords.size() - 1; i >= 0; --i)
  {
    ButtonRecord *record = myButtonRecords.at(i);
    if (record->container != w)
      continue;
    if (record == myCurrentRecord)
      myCurrentRecord = nullptr;
    myButtonRecords.removeAt(i);
    delete record;
  }
  w->removeAction(this);
  return true;
}

QWidget *KxQAction::currentButton()
{
  return myCurrentRecord != nullptr ? myCurrentRecord->button.data() : nullptr;
}

bool KxQAction::isCommandEnabled()
{
  return myIsCommandEnabled;
}

void KxQAction::applyEnabled()
{
  const bool wasEnabled = isEnabled();
  QAction::setEnabled(isEffectivelyEnabled());
  updateButtons();
  if (isEnabled() != wasEnabled)
    emit enabledChanged(isEnabled());
}

void KxQAction::setEnabled(bool isEnabled)
{
  setUserEnabled(isEnabled);
}

void KxQAction::setOn(bool isOn)
{
  setChecked(isOn);
  updateButtons();
}

void KxQAction::setTextLabel(const QString &text)
{
  setText(text);
}

void KxQAction::setMenuTextLabel(const QString &text)
{
  setText(text);
}

void KxQAction::setToolTipLabel(const QString &text)
{
  setToolTip(text);
  setStatusTip(text);
}

void KxQAction::setKey(const QString &key)
{
  myKey = key;
}

void KxQAction::setToggleToolTips(const QString &onToolTip, const QString &offToolTip)
{
  myOnToolTip = onToolTip;
  myOffToolTip = offToolTip;
  handleToggleToolTips(isChecked());
}

QString KxQAction::onToggleToolTip()
{
  return myOnToolTip;
}

QString KxQAction::offToggleToolTip()
{
  return myOffToolTip;
}

void KxQAction::handleToggleToolTips(bool isOn)
{
  const QString &tip = isOn ? myOnToolTip : myOffToolTip;
  if (tip.isEmpty())
    return;
  // Tips name map types, cameras and robots: read as they are. The status
  // bar shows plain text anyway.
  setToolTip(KxQ::plainToolTip(tip));
  setStatusTip(tip);
}

void KxQAction::updateButtons()
{
  for (const QPointer<KxQToolButton> &button : myButtons)
  {
    if (button == nullptr)
      continue;
    button->setEnabled(isEnabled());
    button->setChecked(isChecked());
  }
}

void KxQAction::bindRobotCommand(int robotId, int commandId)
{
  bind(this, robotId, commandId, true, false);
}

void KxQAction::handleCommandEnabledChanged(int robotId, int commandId, bool isCommandEnabled)
{
  takeCommandEnabled(robotId, commandId, isCommandEnabled);
}
