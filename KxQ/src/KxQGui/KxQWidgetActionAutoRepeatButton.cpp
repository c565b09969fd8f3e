#include "KxQGui/KxQWidgetActionAutoRepeatButton.h"

#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQToolButton.h"

namespace
{
const char* const UNIT = "KxQGui/KxQWidgetActionAutoRepeatButton";
} // namespace

KxQWidgetActionAutoRepeatButton::KxQWidgetActionAutoRepeatButton(const QString& iconFileName,
                                                                 const QString& iconFolder,
                                                                 const QString& text,
                                                                 const QString& toolTip,
                                                                 QObject* parent)
  : QWidgetAction(parent), myIconFileName(iconFileName), myIconFolder(iconFolder), myText(text),
    myToolTip(toolTip)
{
  connect(this, SIGNAL(changed()), this, SLOT(handleChanged()));
}

KxQWidgetActionAutoRepeatButton::~KxQWidgetActionAutoRepeatButton() = default;

QWidget* KxQWidgetActionAutoRepeatButton::createWidget(QWidget* parent)
{
  const QIcon icon = KxQEnv::getIt()->icon(myIconFileName, myIconFolder, true);
  KxQToolButton* button = new KxQToolButton(icon, myText, QString(), nullptr, nullptr, parent);
  button->setAutoRepeat(true);
  button->setEnabled(isEnabled());
  button->setVisible(isVisible());
  button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  if (!myToolTip.isEmpty())
  {
    button->setToolTip(myToolTip);
    button->setStatusTip(myToolTip);
  }
  connect(button, SIGNAL(clicked()), this, SIGNAL(triggered()));
  return button;
}

void KxQWidgetActionAutoRepeatButton::deleteWidget(QWidget* widget)
{
  QWidgetAction::deleteWidget(widget);
}

void KxQWidgetActionAutoRepeatButton::handleChanged()
{
  for (QWidget* widget : createdWidgets())
  {
    KxQToolButton* button = qobject_cast<KxQToolButton*>(widget);
    if (!KXQ_ASSERT_TEXT(button != nullptr, "button != NULL", UNIT))
      continue;
    button->setEnabled(isEnabled());
    button->setVisible(isVisible());
  }
}
