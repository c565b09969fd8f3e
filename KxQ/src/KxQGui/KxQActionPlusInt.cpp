#include "KxQGui/KxQActionPlusInt.h"

KxQActionPlusInt::KxQActionPlusInt(int param, const QIcon &icon, const QString &text,
                                   const QKeySequence &shortcut, QObject *parent, const char *name)
    : KxQAction(icon, text, shortcut, parent, name), myParam(param)
{
  connect(this, SIGNAL(triggered()), this, SLOT(handleActivated()));
  connect(this, SIGNAL(toggled(bool)), this, SLOT(handleToggled(bool)));
}

KxQActionPlusInt::~KxQActionPlusInt() = default;

void KxQActionPlusInt::handleActivated()
{
  emit activated(myParam);
}

void KxQActionPlusInt::handleToggled(bool isOn)
{
  emit toggled(isOn, myParam);
}
