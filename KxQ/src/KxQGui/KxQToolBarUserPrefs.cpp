#include "KxQGui/KxQToolBarUserPrefs.h"

#include "KxQCore/DerivedSettings.h"
#include "KxQCore/KxQGlobal.h"

#include <QWidget>

namespace
{
const char *UNIT = "KxQGui/KxQToolBarUserPrefs";
const QChar TOOL_BAR_SEPARATOR('|');
const QString VISIBLE_KEY = QStringLiteral("/isVisible");
const QString HIDDEN_KEY = QStringLiteral("/HiddenButtons");
} // namespace

KxQToolBarUserPrefs::KxQToolBarUserPrefs(const QString &settingsGroup, QWidget *parent,
                                         const char *name)
    : KxQUserPrefs(parent, name), mySettingsGroup(settingsGroup), myIsVisible(false)
{
}

KxQToolBarUserPrefs::~KxQToolBarUserPrefs() = default;

bool KxQToolBarUserPrefs::setPrefs(const KxQUserPrefs *other)
{
  const KxQToolBarUserPrefs *prefs = qobject_cast<const KxQToolBarUserPrefs *>(other);
  if (prefs == nullptr)
    return false;
  myIsVisible = prefs->myIsVisible;
  myHiddenButtons = prefs->myHiddenButtons;
  return true;
}

KxQUserPrefs *KxQToolBarUserPrefs::clone()
{
  KxQToolBarUserPrefs *copy = new KxQToolBarUserPrefs(mySettingsGroup);
  copy->setPrefs(this);
  return copy;
}

KxQUserPrefs *KxQToolBarUserPrefs::createDefault()
{
  return new KxQToolBarUserPrefs(mySettingsGroup);
}

QString KxQToolBarUserPrefs::settingsGroup()
{
  return mySettingsGroup;
}

bool KxQToolBarUserPrefs::isVisible() const
{
  return myIsVisible;
}

QStringList KxQToolBarUserPrefs::hiddenButtons() const
{
  return myHiddenButtons;
}

void KxQToolBarUserPrefs::setVisible(bool isVisible)
{
  myIsVisible = isVisible;
  emit prefsChanged();
}

void KxQToolBarUserPrefs::setHiddenButtons(const QStringList &names)
{
  myHiddenButtons = names;
  emit prefsChanged();
}

void KxQToolBarUserPrefs::doSaveState(QSettings *settings)
{
  settings->setValue(VISIBLE_KEY, myIsVisible);
  // The environment's settings objects are DerivedSettings.
  DerivedSettings *derived = qobject_cast<DerivedSettings *>(settings);
  if (KXQ_ASSERT(derived != NULL, UNIT))
    derived->writeStringList(HIDDEN_KEY, myHiddenButtons, TOOL_BAR_SEPARATOR);
}

void KxQToolBarUserPrefs::doReadState(QSettings *settings)
{
  myIsVisible = settings->value(VISIBLE_KEY, myIsVisible).toBool();
  DerivedSettings *derived = qobject_cast<DerivedSettings *>(settings);
  if (KXQ_ASSERT(derived != NULL, UNIT))
    myHiddenButtons = derived->readStringList(HIDDEN_KEY, TOOL_BAR_SEPARATOR, nullptr);
}
