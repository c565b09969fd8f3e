#include "KxQGui/KxQWidgetActionAutoRepeatButton.h"

#include "KxQWidgetActionButton.h"

namespace
{
const char *const UNIT = "KxQGui/KxQWidgetActionAutoRepeatButton";
} // namespace

KxQWidgetActionAutoRepeatButton::KxQWidgetActionAutoRepeatButton(const QString &iconFileName,
                                                                 const QString &iconFolder,
                                                                 const QString &text,
                                                                 const QString &toolTip,
                                                                 QObject *parent)
    : QWidgetAction(parent), myIconFileName(iconFileName), myIconFolder(iconFolder), myText(text),
      myToolTip(toolTip)
{
  connect(this, SIGNAL(changed()), this, SLOT(handleChanged()));
}

KxQWidgetActionAutoRepeatButton::~KxQWidgetActionAutoRepeatButton() = default;

QWidget *KxQWidgetActionAutoRepeatButton::createWidget(QWidget *parent)
{
  KxQToolButton *button =
      kxqwidgetaction::makeButton(this, myIconFileName, myIconFolder, myText, myToolTip, parent);
  button->setAutoRepeat(true);
  connect(button, SIGNAL(clicked()), this, SIGNAL(triggered()));
  return button;
}

void KxQWidgetActionAutoRepeatButton::deleteWidget(QWidget *widget)
{
  QWidgetAction::deleteWidget(widget);
}

void KxQWidgetActionAutoRepeatButton::handleChanged()
{
  kxqwidgetaction::followAction(this, createdWidgets(), UNIT);
}
