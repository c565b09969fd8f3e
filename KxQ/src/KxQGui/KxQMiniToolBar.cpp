#include "KxQGui/KxQMiniToolBar.h"

#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQSeparator.h"
#include "KxQGui/KxQTool.h"
#include "KxQGui/KxQToolBarUserPrefs.h"
#include "KxQGui/KxQToolButton.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QStyle>

namespace
{
const char *UNIT = "KxQGui/KxQMiniToolBar";

QPixmap smallIconPixmap(const QIcon &icon, const QStyle *style)
{
  const int size = style->pixelMetric(QStyle::PM_SmallIconSize);
  return icon.pixmap(size, QIcon::Normal, QIcon::Off);
}
} // namespace

KxQMiniToolBar::KxQMiniToolBar(const QString &settingsGroup, Qt::Orientation orientation,
                               QWidget *parent, const char *name)
    : QWidget(parent), myOrientation(orientation), mySettingsGroup(settingsGroup),
      myUserPrefs(nullptr), myIsPrefsVisible(false)
{
  setObjectName(name != nullptr ? QString::fromLatin1(name) : QString(""));
  QBoxLayout *layout = orientation == Qt::Horizontal
                           ? static_cast<QBoxLayout *>(new QHBoxLayout(this))
                           : static_cast<QBoxLayout *>(new QVBoxLayout(this));
  layout->setSpacing(0);
  layout->setContentsMargins(0, 0, 0, 0);
  if (KXQ_ASSERT_TEXT(!KxQ::isStringEmpty(mySettingsGroup), "!KxQ::isStringEmpty(mySettingsGroup)",
                      UNIT))
    myUserPrefs = new KxQToolBarUserPrefs(mySettingsGroup, this);
}

KxQMiniToolBar::~KxQMiniToolBar() = default;

Qt::Orientation KxQMiniToolBar::orientation()
{
  return myOrientation;
}

QString KxQMiniToolBar::settingsGroup()
{
  return mySettingsGroup;
}

bool KxQMiniToolBar::isPrefsVisible()
{
  return myIsPrefsVisible;
}

void KxQMiniToolBar::setOrientation(Qt::Orientation o)
{
  if (o == myOrientation)
    return;
  myOrientation = o;
  QBoxLayout *boxLayout = qobject_cast<QBoxLayout *>(layout());
  if (!KXQ_ASSERT(boxLayout != NULL, UNIT))
    return;
  boxLayout->setDirection(o == Qt::Horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
  QCoreApplication::sendPostedEvents(this, QEvent::LayoutRequest);
  QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
  emit orientationChanged(o);
  updateGeometry();
  QCoreApplication::sendPostedEvents(this, QEvent::LayoutRequest);
  QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
}

void KxQMiniToolBar::addSeparator()
{
  KxQSeparator *separator = new KxQSeparator(this, nullptr, Qt::WindowFlags(), 3);
  layout()->addWidget(separator);
  separator->setParentOrientation(myOrientation);
  connect(this, SIGNAL(orientationChanged(Qt::Orientation)), separator,
          SLOT(setParentOrientation(Qt::Orientation)));
}

bool KxQMiniToolBar::isValidIndex(int index)
{
  return KXQ_ASSERT_TEXT((index >= 0) && (index < (int)myButtons.count()),
                         "(index >= 0) && (index < (int) myButtons.count())", UNIT);
}

QWidget *KxQMiniToolBar::buttonAt(int index)
{
  return isValidIndex(index) ? myButtons.at(index).data() : nullptr;
}

bool KxQMiniToolBar::isButtonEnabled(int index)
{
  QWidget *button = buttonAt(index);
  return button != nullptr && button->isEnabled();
}

int KxQMiniToolBar::indexOfButton(const QWidget *button)
{
  for (int i = 0; i < myButtons.size(); ++i)
    if (myButtons.at(i) == button)
      return i;
  return -1;
}

void KxQMiniToolBar::addButton(QWidget *btn)
{
  if (!KXQ_ASSERT(btn != NULL, UNIT))
    return;
  layout()->addWidget(btn);
  myButtons.append(btn);
  myIsHiddenByUser.append(false);
  myIsHiddenByApp.append(false);
  myIsCustomizable.append(true);
}

KxQToolButton *KxQMiniToolBar::makeToolButton(const QString &iconName,
                                              const QString &iconRelativePath, const QString &name,
                                              const QString &toolTip, bool isToggle,
                                              QObject *receiver, const char *member)
{
  // Looked up without a receiver: these buttons keep their picture when the
  // icon folder changes.
  const QIcon icon = KxQEnv::getIt()->icon(iconName, iconRelativePath, isToggle);
  KxQToolButton *button = new KxQToolButton(this, name.toLatin1().constData());
  button->setObjectName(name);
  button->setIconSize(smallIconPixmap(icon, style()).size());
  button->setIconSet(icon);
  button->setAutoRaise(true);
  button->setCheckable(isToggle);
  if (receiver != nullptr && member != nullptr)
  {
    if (isToggle)
      connect(button, SIGNAL(toggled(bool)), receiver, member);
    else
      connect(button, SIGNAL(clicked()), receiver, member);
  }
  if (!toolTip.isEmpty())
    button->setToolTip(toolTip);
  addButton(button);
  return button;
}

KxQToolButton *KxQMiniToolBar::addToolButton(const QString &iconName,
                                             const QString &iconRelativePath, const QString &name,
                                             const QString &toolTip, QObject *receiver,
                                             const char *member)
{
  return makeToolButton(iconName, iconRelativePath, name, toolTip, false, receiver, member);
}

KxQToolButton *KxQMiniToolBar::addToggleToolButton(const QString &iconName,
                                                   const QString &iconRelativePath,
                                                   const QString &name, const QString &toolTip,
                                                   QObject *receiver, const char *member)
{
  return makeToolButton(iconName, iconRelativePath, name, toolTip, true, receiver, member);
}

void KxQMiniToolBar::addTool(KxQTool *tool)
{
  QWidget *widget = dynamic_cast<QWidget *>(tool);
  if (!KXQ_ASSERT(widget != NULL, UNIT))
    return;
  addButton(widget);
}

void KxQMiniToolBar::setButtonEnabled(int index, bool isEnabled)
{
  // Straight to the widget: a bound tool button's own rule is bypassed.
  if (QWidget *button = buttonAt(index))
    button->setEnabled(isEnabled);
}

int KxQMiniToolBar::buttonCount()
{
  return myButtons.size();
}

QPixmap KxQMiniToolBar::buttonPixmap(int index)
{
  QWidget *button = buttonAt(index);
  if (button == nullptr)
    return QPixmap();
  if (KxQToolButton *toolButton = qobject_cast<KxQToolButton *>(button))
    return smallIconPixmap(toolButton->icon(), style());
  if (KxQTool *tool = dynamic_cast<KxQTool *>(button))
    return tool->pixmap();
  return QPixmap(0, 0);
}

QString KxQMiniToolBar::buttonText(int index)
{
  QWidget *button = buttonAt(index);
  if (button == nullptr)
    return QString();
  if (qobject_cast<KxQToolButton *>(button) != nullptr)
    return button->objectName();
  if (KxQTool *tool = dynamic_cast<KxQTool *>(button))
    return tool->text();
  return QString();
}

bool KxQMiniToolBar::isButtonCustomizable(int index)
{
  return isValidIndex(index) && myIsCustomizable.at(index);
}

bool KxQMiniToolBar::isButtonVisible(int index)
{
  QWidget *button = buttonAt(index);
  return button != nullptr && button->isVisibleTo(this);
}

bool KxQMiniToolBar::isButtonHiddenByUser(int index)
{
  return isValidIndex(index) && myIsHiddenByUser.at(index);
}

bool KxQMiniToolBar::isButtonHiddenByApp(int index)
{
  return isValidIndex(index) && myIsHiddenByApp.at(index);
}

void KxQMiniToolBar::setButtonVisible(int index, bool isVisible)
{
  if (QWidget *button = buttonAt(index))
    button->setVisible(isVisible);
}

void KxQMiniToolBar::showOrHide(int index)
{
  if (myButtons.at(index) != nullptr)
    myButtons.at(index)->setVisible(!myIsHiddenByUser.at(index) && !myIsHiddenByApp.at(index));
}

void KxQMiniToolBar::setButtonHiddenByUser(int index, bool isHidden)
{
  if (!isValidIndex(index))
    return;
  myIsHiddenByUser[index] = isHidden;
  showOrHide(index);
}

void KxQMiniToolBar::setButtonHiddenByApp(int index, bool isHidden)
{
  if (!isValidIndex(index))
    return;
  myIsHiddenByApp[index] = isHidden;
  showOrHide(index);
}

void KxQMiniToolBar::setButtonCustomizable(int index, bool isCustomizable)
{
  if (isValidIndex(index))
    myIsCustomizable[index] = isCustomizable;
}

void KxQMiniToolBar::updateSeparators()
{
  // A separator shows only with a visible widget between it and the
  // previous shown separator (or the start).
  bool flag = true;
  for (QObject *child : children())
  {
    QWidget *widget = qobject_cast<QWidget *>(child);
    if (widget == nullptr)
      continue;
    if (qstrcmp(widget->metaObject()->className(), "KxQSeparator") == 0)
    {
      widget->setVisible(!flag);
      flag = true;
    }
    else if (widget->isVisibleTo(this))
    {
      flag = false;
    }
  }
  emit layoutChanged();
}

void KxQMiniToolBar::readState()
{
  if (!KXQ_ASSERT(myUserPrefs != NULL, UNIT))
    return;
  myUserPrefs->readState();
  myIsPrefsVisible = myUserPrefs->isVisible();
  const QStringList hidden = myUserPrefs->hiddenButtons();
  for (int i = 0; i < myButtons.size(); ++i)
  {
    if (!KXQ_ASSERT(myButtons.at(i) != NULL, UNIT))
      continue;
    const QString name = buttonText(i);
    if (!name.isEmpty())
      setButtonHiddenByUser(i, hidden.contains(name, Qt::CaseSensitive));
  }
  updateSeparators();
}

void KxQMiniToolBar::saveState()
{
  if (!KXQ_ASSERT(myUserPrefs != NULL, UNIT))
    return;
  QStringList hidden;
  for (int i = 0; i < myButtons.size(); ++i)
  {
    const QString name = buttonText(i);
    if (myIsHiddenByUser.at(i) && !name.isEmpty())
      hidden.append(name);
  }
  myUserPrefs->setVisible(parentWidget() != nullptr ? isVisibleTo(parentWidget()) : isVisible());
  myUserPrefs->setHiddenButtons(hidden);
  myUserPrefs->saveState();
}
