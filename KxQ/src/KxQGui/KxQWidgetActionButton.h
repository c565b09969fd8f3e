// The tool buttons that the widget-action buttons make, and how they follow
// their action.

#ifndef KXQWIDGETACTIONBUTTON_H
#define KXQWIDGETACTIONBUTTON_H

#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQToolButton.h"

#include <QWidgetAction>

namespace kxqwidgetaction
{
/// A button with the action's icon, text, tool tip, state and visibility,
/// its text under its icon.
inline KxQToolButton *makeButton(const QWidgetAction *action, const QString &iconFileName,
                                 const QString &iconFolder, const QString &text,
                                 const QString &toolTip, QWidget *parent)
{
  const QIcon icon = KxQEnv::getIt()->icon(iconFileName, iconFolder, true);
  KxQToolButton *button = new KxQToolButton(icon, text, QString(), nullptr, nullptr, parent);
  button->setEnabled(action->isEnabled());
  button->setVisible(action->isVisible());
  button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  if (!toolTip.isEmpty())
  {
    button->setToolTip(toolTip);
    button->setStatusTip(toolTip);
  }
  return button;
}

/// Gives the buttons the action made its state and visibility.
inline void followAction(const QWidgetAction *action, const QList<QWidget *> &widgets,
                         const char *unit)
{
  for (QWidget *widget : widgets)
  {
    KxQToolButton *button = qobject_cast<KxQToolButton *>(widget);
    if (!KXQ_ASSERT_TEXT(button != nullptr, "button != NULL", unit))
      continue;
    button->setEnabled(action->isEnabled());
    button->setVisible(action->isVisible());
  }
}
} // namespace kxqwidgetaction

#endif
