#include "KxQGui/KxQActionPlusString.h"

KxQActionPlusString::KxQActionPlusString(const QString &param, const QString &text,
                                         const QKeySequence &shortcut, QObject *parent,
                                         const char *name)
    : KxQAction(text, shortcut, parent, name), myParam(param)
{
  connectOwnSignals();
}

KxQActionPlusString::KxQActionPlusString(const QString &param, const QIcon &icon,
                                         const QString &text, const QKeySequence &shortcut,
                                         QObject *parent, const char *name)
    : KxQAction(icon, text, shortcut, parent, name), myParam(param)
{
  connectOwnSignals();
}

KxQActionPlusString::~KxQActionPlusString() = default;

void KxQActionPlusString::connectOwnSignals()
{
  connect(this, SIGNAL(triggered()), this, SLOT(handleActivated()));
  connect(this, SIGNAL(toggled(bool)), this, SLOT(handleToggled(bool)));
}

void KxQActionPlusString::activate(QString param)
{
  myParam = param;
  trigger();
}

void KxQActionPlusString::handleActivated()
{
  emit activated(myParam);
}

void KxQActionPlusString::handleToggled(bool isOn)
{
  emit toggled(isOn, myParam);
}
