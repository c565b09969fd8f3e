#include "KxQGui/KxQActionSet.h"

#include "KxQCore/KxQEnv.h"
#include "KxQGui/KxQAction.h"
#include "KxQGui/KxQActionPlusInt.h"
#include "KxQGui/KxQActionPlusString.h"

namespace
{
QKeySequence shortcutOf(const QString &shortcut)
{
  return shortcut.isEmpty() ? QKeySequence()
                            : QKeySequence::fromString(shortcut, QKeySequence::NativeText);
}
} // namespace

KxQActionSet::KxQActionSet(QObject *parent) : QObject(parent) {}

KxQActionSet::~KxQActionSet() = default;

void KxQActionSet::finishAction(KxQAction *action, const QString &toolTip, const QString &key,
                                const char *signal, const char *slot)
{
  action->setObjectName(key);
  action->setToolTip(toolTip);
  action->setStatusTip(toolTip);
  action->setKey(key);
  if (slot != nullptr)
    connect(action, signal, this, slot);
}

KxQAction *KxQActionSet::createAction(const QString &iconFile, const QString &iconSubDir,
                                      const QString &text, const QString &toolTip, const char *slot,
                                      const QString &key, const QString &shortcut)
{
  const QIcon icon = KxQEnv::getIt()->icon(iconFile, iconSubDir, false);
  KxQAction *action = new KxQAction(icon, text, shortcutOf(shortcut), parent());
  action->setToggleAction(false);
  finishAction(action, toolTip, key, SIGNAL(triggered()), slot);
  return action;
}

KxQAction *KxQActionSet::createToggleAction(const QString &iconFile, const QString &iconSubDir,
                                            const QString &text, const QString &toolTip,
                                            const char *slot, const QString &key)
{
  const QIcon icon = KxQEnv::getIt()->icon(iconFile, iconSubDir, true);
  KxQAction *action = new KxQAction(icon, text, QKeySequence(), parent());
  action->setToggleAction(true);
  finishAction(action, toolTip, key, SIGNAL(toggled(bool)), slot);
  return action;
}

KxQAction *KxQActionSet::createStringAction(const QString &param, const QString &iconFile,
                                            const QString &iconSubDir, const QString &text,
                                            const QString &toolTip, const char *slot,
                                            const QString &key, const QString &shortcut)
{
  const QIcon icon = KxQEnv::getIt()->icon(iconFile, iconSubDir, true);
  KxQAction *action = new KxQActionPlusString(param, icon, text, shortcutOf(shortcut), parent());
  finishAction(action, toolTip, key, SIGNAL(activated(QString)), slot);
  return action;
}

KxQAction *KxQActionSet::createIntToggleAction(int param, const QString &iconFile,
                                               const QString &iconSubDir, const QString &text,
                                               const QString &toolTip, const char *slot,
                                               const QString &key)
{
  const QIcon icon = KxQEnv::getIt()->icon(iconFile, iconSubDir, true);
  KxQAction *action = new KxQActionPlusInt(param, icon, text, QKeySequence(), parent());
  action->setToggleAction(true);
  finishAction(action, toolTip, key, SIGNAL(toggled(bool, int)), slot);
  return action;
}

KxQAction *KxQActionSet::createStringToggleAction(const QString &param, const QString &iconFile,
                                                  const QString &iconSubDir, const QString &text,
                                                  const QString &toolTip, const char *slot,
                                                  const QString &key)
{
  const QIcon icon = KxQEnv::getIt()->icon(iconFile, iconSubDir, true);
  KxQAction *action = new KxQActionPlusString(param, icon, text, QKeySequence(), parent());
  action->setToggleAction(true);
  finishAction(action, toolTip, key, SIGNAL(toggled(bool, QString)), slot);
  return action;
}
