#include "KxQGui/KxQToolBar.h"

#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQTool.h"
#include "KxQGui/KxQToolBarUserPrefs.h"
#include "KxQGui/KxQToolButton.h"

#include <QActionEvent>
#include <QApplication>
#include <QChildEvent>
#include <QMainWindow>
#include <QToolButton>
#include <QWidgetAction>

namespace
{
const char *const UNIT = "KxQGui/KxQToolBar";
const char *const RANGE_TEXT = "(index >= 0) && (index < buttonCount())";

/// An icon drawn at its first size, or 22 by 22 when it lists none.
QPixmap toolBarIconPixmap(const QIcon &icon)
{
  const QList<QSize> sizes = icon.availableSizes(QIcon::Normal, QIcon::Off);
  const QSize size = sizes.isEmpty() ? QSize(22, 22) : sizes.first();
  return icon.pixmap(size, QIcon::Normal, QIcon::Off);
}

/// The application icon at 16 by 16, drawn once while the application's
/// icon stays the same: every tool bar takes it as its window icon.
struct KxQToolBarWindowIcon
{
  qint64 key = 0;
  QIcon icon;

  static KxQToolBarWindowIcon &instance()
  {
    static KxQToolBarWindowIcon small;
    return small;
  }

  static void clearAtExit()
  {
    // The pixmap goes while the application that made it still exists.
    instance().icon = QIcon();
    instance().key = 0;
  }

  static QIcon of(const QIcon &appIcon)
  {
    KxQToolBarWindowIcon &small = instance();
    if (small.icon.isNull() || small.key != appIcon.cacheKey())
    {
      if (small.key == 0)
        qAddPostRoutine(clearAtExit);
      small.icon = QIcon(appIcon.pixmap(16, 16));
      small.key = appIcon.cacheKey();
    }
    return small.icon;
  }
};
} // namespace

KxQToolBar::KxQToolBar(const QString &settingsGroup, QMainWindow *mainWindow, QWidget *parent)
    : QToolBar(parent), myMainWindow(mainWindow), mySettingsGroup(settingsGroup),
      myUserPrefs(nullptr), myIsVisible(false)
{
  init();
}

KxQToolBar::KxQToolBar(const QString &settingsGroup, QMainWindow *mainWindow, const char *name)
    : QToolBar(mainWindow), myMainWindow(mainWindow), mySettingsGroup(settingsGroup),
      myUserPrefs(nullptr), myIsVisible(false)
{
  if (name != nullptr)
    setObjectName(QString::fromLatin1(name));
  init();
}

KxQToolBar::~KxQToolBar() = default;

void KxQToolBar::init()
{
  if (!KXQ_ASSERT_TEXT(!KxQ::isStringEmpty(mySettingsGroup), "!KxQ::isStringEmpty(mySettingsGroup)",
                       UNIT))
    return;
  myUserPrefs = new KxQToolBarUserPrefs(mySettingsGroup, this);
  const QIcon appIcon = QApplication::windowIcon();
  if (!appIcon.isNull())
    setWindowIcon(KxQToolBarWindowIcon::of(appIcon));
}

bool KxQToolBar::isValidIndex(int index)
{
  return KXQ_ASSERT_TEXT(index >= 0 && index < buttonCount(), RANGE_TEXT, UNIT);
}

int KxQToolBar::buttonCount()
{
  return int(myActions.size());
}

QPixmap KxQToolBar::buttonPixmap(int index)
{
  return isValidIndex(index) ? myButtonPixmaps[size_t(index)] : QPixmap();
}

QString KxQToolBar::buttonText(int index)
{
  return isValidIndex(index) ? myButtonTexts[size_t(index)] : QString();
}

bool KxQToolBar::isButtonCustomizable(int index)
{
  return isValidIndex(index) && myIsCustomizable.at(index);
}

bool KxQToolBar::isButtonVisible(int index)
{
  return isValidIndex(index) && !myIsHiddenByUser.at(index) && !myIsHiddenByApp.at(index);
}

bool KxQToolBar::isButtonHiddenByUser(int index)
{
  return isValidIndex(index) && myIsHiddenByUser.at(index);
}

bool KxQToolBar::isButtonHiddenByApp(int index)
{
  return isValidIndex(index) && myIsHiddenByApp.at(index);
}

void KxQToolBar::setButtonCustomizable(int index, bool isCustomizable)
{
  if (isValidIndex(index))
    myIsCustomizable[index] = isCustomizable;
}

bool KxQToolBar::isVisibleInPrefs()
{
  return myIsVisible;
}

bool KxQToolBar::isButtonEnabled(int index)
{
  if (!isValidIndex(index))
    return false;
  QWidget *button = myButtons[size_t(index)];
  return button != nullptr && button->isEnabled();
}

int KxQToolBar::indexOfButton(QWidget *button)
{
  for (size_t i = 0; i < myButtons.size(); ++i)
    if (button != nullptr && myButtons[i] == button)
      return int(i);
  return -1;
}

int KxQToolBar::indexOfAction(QAction *action)
{
  if (action == nullptr)
    return -1;
  for (size_t i = 0; i < myActions.size(); ++i)
    if (myActions[i] == action)
      return int(i);
  return -1;
}

QString KxQToolBar::settingsGroup()
{
  return mySettingsGroup;
}

QAction *KxQToolBar::nextShownAction(int index)
{
  for (size_t i = size_t(index) + 1; i < myActions.size(); ++i)
    if (myButtons[i] != nullptr && myActions[i] != nullptr)
      return myActions[i];
  return nullptr;
}

void KxQToolBar::followStyle(QAbstractButton *button)
{
  QToolButton *toolButton = qobject_cast<QToolButton *>(button);
  if (myMainWindow == nullptr || toolButton == nullptr)
    return;
  toolButton->setToolButtonStyle(myMainWindow->toolButtonStyle());
  connect(myMainWindow, SIGNAL(toolButtonStyleChanged(Qt::ToolButtonStyle)), toolButton,
          SLOT(setToolButtonStyle(Qt::ToolButtonStyle)), Qt::UniqueConnection);
}

void KxQToolBar::addToolButton(QAbstractButton *button)
{
  if (!KXQ_ASSERT_TEXT(button != nullptr, "button != NULL", UNIT))
    return;
  QWidgetAction *action = new QWidgetAction(this);
  action->setDefaultWidget(button);
  followStyle(button);
  addAction(action);
}

QAbstractButton *KxQToolBar::createToolButton(const QString &iconFile, const QString &iconSubDir,
                                              const QString &text, const QString &toolTip,
                                              QObject *receiver, const char *member)
{
  const QIcon icon = KxQEnv::getIt()->icon(iconFile, iconSubDir, false);
  KxQToolButton *button = new KxQToolButton(icon, text, QString(), receiver, member, nullptr);
  if (!toolTip.isEmpty())
  {
    button->setToolTip(toolTip);
    button->setStatusTip(toolTip);
  }
  followStyle(button);
  return button;
}

QAbstractButton *KxQToolBar::createAutoRepeatToolButton(const QString &iconFile,
                                                        const QString &iconSubDir,
                                                        const QString &text, const QString &toolTip,
                                                        QObject *receiver, const char *member)
{
  QAbstractButton *button = createToolButton(iconFile, iconSubDir, text, toolTip, receiver, member);
  if (button != nullptr)
    button->setAutoRepeat(true);
  return button;
}

QAbstractButton *KxQToolBar::createAndAddToolButton(const QString &iconFile,
                                                    const QString &iconSubDir, const QString &text,
                                                    const QString &toolTip, QObject *receiver,
                                                    const char *member)
{
  QAbstractButton *button = createToolButton(iconFile, iconSubDir, text, toolTip, receiver, member);
  addToolButton(button);
  return button;
}

QAbstractButton *KxQToolBar::createAndAddToggleToolButton(const QString &iconFile,
                                                          const QString &iconSubDir,
                                                          const QString &text,
                                                          const QString &toolTip, QObject *receiver,
                                                          const char *member)
{
  const QIcon icon = KxQEnv::getIt()->icon(iconFile, iconSubDir, true);
  KxQToolButton *button = new KxQToolButton(icon, text, QString(), nullptr, nullptr, this);
  button->setCheckable(true);
  if (receiver != nullptr && member != nullptr)
    connect(button, SIGNAL(toggled(bool)), receiver, member);
  if (!toolTip.isEmpty())
  {
    button->setToolTip(toolTip);
    button->setStatusTip(toolTip);
  }
  addToolButton(button);
  return button;
}

QAbstractButton *KxQToolBar::createAndAddAutoRepeatToolButton(const QString &iconFile,
                                                              const QString &iconSubDir,
                                                              const QString &text,
                                                              const QString &toolTip,
                                                              QObject *receiver, const char *member)
{
  QAbstractButton *button =
      createAutoRepeatToolButton(iconFile, iconSubDir, text, toolTip, receiver, member);
  addToolButton(button);
  return button;
}

void KxQToolBar::addTool(KxQTool *tool)
{
  QWidget *widget = dynamic_cast<QWidget *>(tool);
  if (!KXQ_ASSERT_TEXT(widget != nullptr, "widget != NULL", UNIT))
    return;
  QWidgetAction *action = new QWidgetAction(this);
  action->setDefaultWidget(widget);
  addAction(action);
}

void KxQToolBar::appendButton(QWidget *widget, QAction *action)
{
  myButtons.emplace_back(widget);
  myActions.emplace_back(action);
  QString text;
  QPixmap pixmap;
  if (QToolButton *toolButton = qobject_cast<QToolButton *>(widget))
  {
    text = toolButton->text();
    pixmap = toolBarIconPixmap(toolButton->icon());
  }
  if (text.isNull())
  {
    if (KxQTool *tool = dynamic_cast<KxQTool *>(widget))
    {
      text = tool->text();
      pixmap = tool->pixmap();
    }
  }
  if (text.isNull() && action != nullptr)
  {
    text = action->text();
    pixmap = toolBarIconPixmap(action->icon());
  }
  myButtonTexts.push_back(text);
  myButtonPixmaps.push_back(pixmap);
  myIsHiddenByUser.append(false);
  myIsHiddenByApp.append(false);
  myIsCustomizable.append(true);
}

void KxQToolBar::actionEvent(QActionEvent *event)
{
  QToolBar::actionEvent(event);
  if (event->type() != QEvent::ActionAdded || indexOfAction(event->action()) >= 0)
    return;
  QAction *action = event->action();
  QWidget *widget = widgetForAction(action);
  if (action->isSeparator())
  {
    myButtons.emplace_back(widget);
    myActions.emplace_back(action);
    myButtonPixmaps.push_back(QPixmap());
    myButtonTexts.push_back(QString());
    myIsHiddenByUser.append(false);
    myIsHiddenByApp.append(false);
    myIsCustomizable.append(false);
    return;
  }
  if (widget == nullptr)
    return;
  appendButton(widget, action);
  widget->setObjectName(action->objectName());
}

void KxQToolBar::childEvent(QChildEvent *event)
{
  QToolBar::childEvent(event);
  if (event->type() != QEvent::ChildPolished || objectName().isEmpty())
    return;
  QObject *child = event->child();
  if (child != nullptr && child->objectName() == QLatin1String("qt_toolbar_ext_button"))
    child->setObjectName(objectName() + QLatin1Char('_') + child->objectName());
}

bool KxQToolBar::event(QEvent *event)
{
  return QToolBar::event(event);
}

void KxQToolBar::showEntry(int index, QAction *before)
{
  QAction *action = myActions[size_t(index)];
  insertAction(before, action);
  myButtons[size_t(index)] = widgetForAction(action);
}

void KxQToolBar::hideEntry(int index)
{
  removeAction(myActions[size_t(index)]);
  myButtons[size_t(index)] = nullptr;
}

void KxQToolBar::setButtonVisible(int index, bool isVisible)
{
  if (!isValidIndex(index) || myActions[size_t(index)] == nullptr)
    return;
  const bool isShown = myButtons[size_t(index)] != nullptr;
  if (isVisible && !isShown)
    showEntry(index, nextShownAction(index));
  else if (!isVisible && isShown)
    hideEntry(index);
}

void KxQToolBar::setButtonHiddenByUser(int index, bool isHidden)
{
  if (!isValidIndex(index))
    return;
  myIsHiddenByUser[index] = isHidden;
  setButtonVisible(index, !myIsHiddenByUser.at(index) && !myIsHiddenByApp.at(index));
}

void KxQToolBar::setButtonHiddenByApp(int index, bool isHidden)
{
  if (!isValidIndex(index))
    return;
  myIsHiddenByApp[index] = isHidden;
  setButtonVisible(index, !myIsHiddenByUser.at(index) && !myIsHiddenByApp.at(index));
}

void KxQToolBar::setButtonEnabled(int index, bool isEnabled)
{
  if (!isValidIndex(index))
    return;
  if (QWidget *button = myButtons[size_t(index)])
    button->setEnabled(isEnabled);
}

void KxQToolBar::updateSeparators()
{
  bool isAfterSeparator = true;
  for (int i = 0; i < buttonCount(); ++i)
  {
    QAction *action = myActions[size_t(i)];
    if (action == nullptr)
      continue;
    const bool isShown = myButtons[size_t(i)] != nullptr;
    if (action->isSeparator())
    {
      if (isAfterSeparator && isShown)
        hideEntry(i);
      else if (!isAfterSeparator && !isShown)
        showEntry(i, nextShownAction(i));
      isAfterSeparator = true;
    }
    else if (isShown)
    {
      isAfterSeparator = false;
    }
  }
  isAfterSeparator = true;
  for (QObject *object : children())
  {
    QWidget *child = qobject_cast<QWidget *>(object);
    if (child == nullptr)
      continue;
    if (qstrcmp(child->metaObject()->className(), "QToolBarSeparator") == 0)
    {
      child->setVisible(!isAfterSeparator);
      isAfterSeparator = true;
    }
    else if (child->isVisibleTo(this))
    {
      isAfterSeparator = false;
    }
  }
}

void KxQToolBar::readState()
{
  if (!KXQ_ASSERT_TEXT(myUserPrefs != nullptr, "myUserPrefs != NULL", UNIT))
    return;
  myUserPrefs->readState();
  myIsVisible = myUserPrefs->isVisible();
  const QStringList hidden = myUserPrefs->hiddenButtons();
  for (int i = 0; i < buttonCount(); ++i)
  {
    if (myButtons[size_t(i)] == nullptr || myButtonTexts[size_t(i)].isEmpty())
      continue;
    setButtonHiddenByUser(i, hidden.contains(myButtonTexts[size_t(i)], Qt::CaseSensitive));
  }
  updateSeparators();
}

void KxQToolBar::saveState()
{
  if (!KXQ_ASSERT_TEXT(myUserPrefs != nullptr, "myUserPrefs != NULL", UNIT))
    return;
  QStringList hidden;
  for (int i = 0; i < buttonCount(); ++i)
    if (myIsHiddenByUser.at(i) && !myButtonTexts[size_t(i)].isEmpty())
      hidden.append(myButtonTexts[size_t(i)]);
  myUserPrefs->setVisible(isVisibleTo(parentWidget()));
  myUserPrefs->setHiddenButtons(hidden);
  myUserPrefs->saveState();
}
