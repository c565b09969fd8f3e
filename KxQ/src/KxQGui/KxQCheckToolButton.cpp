#include "KxQGui/KxQCheckToolButton.h"

#include "KxQGui/KxQCheckColorBox.h"
#include "KxQGui/KxQToolButton.h"

#include <QResizeEvent>
#include <QStyle>

KxQCheckToolButton::KxQCheckToolButton(const QString &text, QWidget *parent)
    : QWidget(parent), myToolButton(nullptr), myCheckBox(nullptr), myIsExtra(false),
      myIsToolButtonEnabled(true), myIsCheckBoxEnabled(true), myIsAutoCheckOnClick(false)
{
  myToolButton = new KxQToolButton(this, "checkToolButton");
  myToolButton->setText(text);
  myToolButton->setAutoRaise(true);
  myToolButton->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
  myToolButton->setFocusPolicy(Qt::StrongFocus);
  myToolButton->setContextMenuPolicy(Qt::CustomContextMenu);
  myToolButton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  myToolButton->move(0, 2);
  connect(myToolButton, SIGNAL(clicked()), this, SIGNAL(clicked()));
  connect(myToolButton, SIGNAL(customContextMenuRequested(QPoint)), this,
          SIGNAL(customContextMenuRequested(QPoint)));

  myCheckBox = new KxQCheckColorBox(QColor(46, 193, 10), this, "checkColorBox");
  myCheckBox->setFocusPolicy(Qt::StrongFocus);
  myCheckBox->move(4, 6);
  connect(myCheckBox, SIGNAL(toggled(bool)), this, SLOT(updateIcon()));
  connect(myCheckBox, SIGNAL(toggled(bool)), this, SIGNAL(toggled(bool)));

  setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
  setContextMenuPolicy(Qt::CustomContextMenu);
}

KxQCheckToolButton::~KxQCheckToolButton() = default;

QSize KxQCheckToolButton::sizeHint() const
{
  return myToolButton != nullptr ? myToolButton->sizeHint() : QWidget::sizeHint();
}

QString KxQCheckToolButton::text()
{
  return myToolButton != nullptr ? myToolButton->text() : QString();
}

QPixmap KxQCheckToolButton::pixmap()
{
  if (myToolButton == nullptr || myToolButton->icon().isNull())
    return QPixmap();
  const QIcon icon = myToolButton->icon();
  const QList<QSize> sizes = icon.availableSizes(QIcon::Normal, QIcon::Off);
  return icon.pixmap(sizes.isEmpty() ? QSize(22, 22) : sizes.first(), QIcon::Normal, QIcon::Off);
}

void KxQCheckToolButton::setIcon(const QIcon &icon)
{
  for (QIcon &each : myIcons)
    each = icon;
  updateIcon();
}

void KxQCheckToolButton::setIcon(const QIcon &icon, int index)
{
  if (index < 0 || index > 3)
    return;
  myIcons[index] = icon;
  updateIcon();
}

bool KxQCheckToolButton::isOn()
{
  return myCheckBox != nullptr && myCheckBox->isChecked();
}

bool KxQCheckToolButton::isExtra()
{
  return myIsExtra;
}

bool KxQCheckToolButton::isToolButtonEnabled()
{
  return myIsToolButtonEnabled;
}

bool KxQCheckToolButton::isCheckBoxEnabled()
{
  return myIsCheckBoxEnabled;
}

bool KxQCheckToolButton::isAutoCheckOnClick()
{
  return myIsAutoCheckOnClick;
}

void KxQCheckToolButton::setAutoCheckOnClick(bool b)
{
  myIsAutoCheckOnClick = b;
}

void KxQCheckToolButton::setText(const QString &textLabel)
{
  myToolButton->setText(textLabel);
}

void KxQCheckToolButton::setOn(bool b)
{
  myCheckBox->setChecked(b);
  updateIcon();
}

void KxQCheckToolButton::setExtra(bool b)
{
  myIsExtra = b;
  updateIcon();
}

void KxQCheckToolButton::setToolButtonEnabled(bool b)
{
  myIsToolButtonEnabled = b;
  myToolButton->setEnabled(b);
}

void KxQCheckToolButton::setCheckBoxEnabled(bool b)
{
  myIsCheckBoxEnabled = b;
  myCheckBox->setEnabled(b);
}

void KxQCheckToolButton::setToolButtonToolTip(const QString &tip)
{
  myToolButton->setToolTip(tip);
}

void KxQCheckToolButton::setCheckBoxToolTip(const QString &tip)
{
  myCheckBox->setToolTip(tip);
}

void KxQCheckToolButton::updateIcon()
{
  const int index = (isOn() ? 2 : 0) + (myIsExtra ? 1 : 0);
  const int size = style()->pixelMetric(QStyle::PM_LargeIconSize);
  myToolButton->setIconSize(QSize(size, size));
  myToolButton->QToolButton::setIcon(myIcons[index]);
}

void KxQCheckToolButton::resizeEvent(QResizeEvent *event)
{
  QWidget::resizeEvent(event);
  if (myToolButton != nullptr)
    myToolButton->resize(event->size().width(), event->size().height() - 4);
}
