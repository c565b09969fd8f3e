#include "KxQGui/KxQPaletteToolBar.h"

#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQToolButton.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QMainWindow>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>

namespace
{
const char *UNIT = "KxQGui/KxQPaletteToolBar";
/// Pixels between a palette and the window it opens beside.
const int PLACE_GAP = 4;
} // namespace

KxQPaletteToolBar::KxQPaletteToolBar(const QString &name, QMainWindow *mainWindow, QWidget *parent)
    : QDockWidget(parent), KxQSystemEventFunctorImpl(this), myIsAutoRepeat(false),
      myFollowTimer(new QTimer(this)), myName(name), myMainWindow(mainWindow)
{
  if (titleBarWidget() != nullptr)
    titleBarWidget()->installEventFilter(this);
  myFollowTimer->setObjectName(QStringLiteral("PaletteFollowTimer"));
  myFollowTimer->setSingleShot(true);
  myFollowTimer->setInterval(0);
  connect(myFollowTimer, &QTimer::timeout, this, &KxQPaletteToolBar::followOwner);
  setFocusPolicy(Qt::StrongFocus);
  adjustSize();
}

KxQPaletteToolBar::~KxQPaletteToolBar() = default;

bool KxQPaletteToolBar::isAutoRepeat()
{
  return myIsAutoRepeat;
}

QList<QToolButton *> KxQPaletteToolBar::toolButtons() const
{
  QList<QToolButton *> buttons;
  for (const ButtonEntry &entry : myButtons)
    buttons.append(entry.button.data());
  return buttons;
}

bool KxQPaletteToolBar::isAddedHidden(int index) const
{
  return index >= 0 && index < myButtons.size() && myButtons[index].isHiddenAtAdd;
}

void KxQPaletteToolBar::addToolButton(QToolButton *button)
{
  if (!KXQ_ASSERT_TEXT(button != nullptr, "btn != NULL", UNIT))
    return;
  if (button->defaultAction() != nullptr && button->objectName().isEmpty())
    button->setObjectName(button->defaultAction()->objectName());
  ButtonEntry entry;
  entry.button = button;
  entry.isHiddenAtAdd = !button->isVisibleTo(this);
  myButtons.append(entry);
  if (!myMainWindow.isNull())
  {
    button->setToolButtonStyle(myMainWindow->toolButtonStyle());
    connect(myMainWindow.data(), SIGNAL(toolButtonStyleChanged(Qt::ToolButtonStyle)), button,
            SLOT(setToolButtonStyle(Qt::ToolButtonStyle)));
  }
}

KxQToolButton *KxQPaletteToolBar::makeButton(const QString &iconFileName,
                                             const QString &iconDirectory, const QString &text,
                                             const QString &toolTip, QObject *receiver,
                                             const char *member, bool isToggle)
{
  const QIcon icon = KxQEnv::getIt()->icon(iconFileName, iconDirectory, isToggle);
  KxQToolButton *button = nullptr;
  if (!isToggle)
  {
    const bool hasMember = member != nullptr && member[0] != '\0';
    button = new KxQToolButton(icon, text, QString(), hasMember ? receiver : nullptr,
                               hasMember ? member : nullptr, this);
  }
  else
  {
    QWidget *parent = widget() != nullptr ? widget() : static_cast<QWidget *>(this);
    button = new KxQToolButton(icon, text, QString(), nullptr, nullptr, parent);
    button->setCheckable(true);
    if (receiver != nullptr && member != nullptr)
      connect(button, SIGNAL(toggled(bool)), receiver, member);
  }
  if (!toolTip.isEmpty())
  {
    button->setToolTip(toolTip);
    button->setStatusTip(toolTip);
  }
  addToolButton(button);
  return button;
}

KxQToolButton *KxQPaletteToolBar::createToolButton(const QString &iconFileName,
                                                   const QString &iconDirectory,
                                                   const QString &text, const QString &toolTip,
                                                   QObject *receiver, const char *member)
{
  return makeButton(iconFileName, iconDirectory, text, toolTip, receiver, member, false);
}

KxQToolButton *KxQPaletteToolBar::createToggleButton(const QString &iconFileName,
                                                     const QString &iconDirectory,
                                                     const QString &text, const QString &toolTip,
                                                     QObject *receiver, const char *member)
{
  return makeButton(iconFileName, iconDirectory, text, toolTip, receiver, member, true);
}

KxQToolButton *KxQPaletteToolBar::createAutoRepeatButton(const QString &iconFileName,
                                                         const QString &iconDirectory,
                                                         const QString &text,
                                                         const QString &toolTip, QObject *receiver,
                                                         const char *member)
{
  KxQToolButton *button =
      createToolButton(iconFileName, iconDirectory, text, toolTip, receiver, member);
  if (button != nullptr)
    button->setAutoRepeat(true);
  return button;
}

QWidget *KxQPaletteToolBar::keyFocusWidget()
{
  return nullptr;
}

void KxQPaletteToolBar::openBeside(QWidget *window, QWidget *free)
{
  const bool isLost = QGuiApplication::screenAt(frameGeometry().center()) == nullptr;
  if (window != nullptr)
  {
    myOwner = window;
    myFree = free;
    watchOwner();
  }
  // Placed again each time until the user moves it: the window may have
  // grown over the place since.
  if (window != nullptr && (!myIsPlaced || isLost || pos() == myPlacedAt))
    placeBeside();
  show();
}

void KxQPaletteToolBar::placeBeside()
{
  QWidget *window = myOwner.data();
  if (window == nullptr)
    return;
  QWidget *free = myFree.data();
  // Left alone, a new floating window opens at the screen's corner, over
  // the main window's menu bar. Its size is the one it shows with: a
  // palette that once sat in a dock area still has that area's width.
  ensurePolished();
  if (layout() != nullptr)
    layout()->activate();
  QCoreApplication::sendPostedEvents(this, QEvent::LayoutRequest);
  adjustSize();
  const QRect owner(window->mapToGlobal(QPoint(0, 0)), window->size());
  QScreen *screen = window->screen();
  const QRect area = screen != nullptr ? screen->availableGeometry() : owner;
  const QSize size = frameGeometry().size();
  int x = owner.right() + 1 + PLACE_GAP;
  int top = owner.top();
  if (x + size.width() - 1 > area.right())
  {
    const int left = owner.left() - PLACE_GAP - size.width();
    // Under the window's top-level window (its status bar included).
    const int below = window->window()->frameGeometry().bottom() + 1 + PLACE_GAP;
    if (left >= area.left())
      x = left;
    else if (below + size.height() - 1 <= area.bottom())
    {
      x = owner.right() + 1 - size.width();
      top = below;
    }
    else if (free != nullptr && free->isVisible())
    {
      // Over the free part's corner, clear of the window's tool bars.
      const QRect inside(free->mapToGlobal(QPoint(0, 0)), free->size());
      x = inside.right() + 1 - PLACE_GAP - size.width();
      top = inside.top() + PLACE_GAP;
    }
    else
      x = owner.right() + 1 - size.width();
  }
  x = qMax(area.left(), qMin(x, area.right() + 1 - size.width()));
  const int y = qMax(area.top(), qMin(top, area.bottom() + 1 - size.height()));
  move(x, y);
  myPlacedAt = QPoint(x, y);
  myIsPlaced = true;
}

void KxQPaletteToolBar::watchOwner()
{
  for (const QPointer<QWidget> &watched : myWatched)
    if (!watched.isNull())
      watched->removeEventFilter(this);
  myWatched.clear();
  // The owner lies where its parents put it: a top-level window's move or
  // a splitter's resize moves it on the screen without a move of its own.
  for (QWidget *start : {myOwner.data(), myFree.data()})
    for (QWidget *widget = start; widget != nullptr;
         widget = widget->isWindow() ? nullptr : widget->parentWidget())
      if (!myWatched.contains(widget))
      {
        widget->installEventFilter(this);
        myWatched.append(widget);
      }
}

void KxQPaletteToolBar::followOwner()
{
  if (myOwner.isNull() || !isVisible() || !isWindow() || pos() != myPlacedAt)
    return;
  placeBeside();
}

void KxQPaletteToolBar::openBeside(QDockWidget *bar, QWidget *window, QWidget *fallback,
                                   QWidget *free)
{
  if (bar == nullptr)
    return;
  if (auto *palette = qobject_cast<KxQPaletteToolBar *>(bar))
    palette->openBeside(window != nullptr ? window : fallback, window != nullptr ? free : nullptr);
  else
    bar->show();
}

void KxQPaletteToolBar::dock() {}

bool KxQPaletteToolBar::event(QEvent *event)
{
  if (event->type() == QEvent::Show)
  {
    if (layout() != nullptr)
      layout()->activate();
    QCoreApplication::sendPostedEvents(this, QEvent::LayoutRequest);
    adjustSize();
  }
  else if (event->type() == QEvent::Polish)
  {
    if (QWidget *focusWidget = keyFocusWidget())
      setFocusProxy(focusWidget);
  }
  return QDockWidget::event(event);
}

bool KxQPaletteToolBar::eventFilter(QObject *watched, QEvent *event)
{
  if (event->type() == QEvent::MouseButtonPress && watched == titleBarWidget())
    setFocus(Qt::OtherFocusReason);
  switch (event->type())
  {
  case QEvent::Move:
  case QEvent::Resize:
  case QEvent::Show:
  case QEvent::Hide:
  case QEvent::WindowStateChange:
    // Placed once the layouts have handed the change down to the owner.
    if (isVisible() && watched->isWidgetType() &&
        myWatched.contains(static_cast<QWidget *>(watched)))
      myFollowTimer->start();
    break;
  default:
    break;
  }
  return QDockWidget::eventFilter(watched, event);
}

void KxQPaletteToolBar::mousePressEvent(QMouseEvent *event)
{
  QDockWidget::mousePressEvent(event);
  if (QWidget *focusWidget = keyFocusWidget())
    focusWidget->setFocus(Qt::OtherFocusReason);
}

void KxQPaletteToolBar::keyPressEvent(QKeyEvent *event)
{
  QDockWidget::keyPressEvent(event);
  myIsAutoRepeat = event->isAutoRepeat();
  emit keyPressed(event->text(), int(event->modifiers()), event->key());
}

void KxQPaletteToolBar::keyReleaseEvent(QKeyEvent *event)
{
  QDockWidget::keyReleaseEvent(event);
  myIsAutoRepeat = event->isAutoRepeat();
  emit keyReleased(event->text(), int(event->modifiers()), event->key());
}

void KxQPaletteToolBar::focusInEvent(QFocusEvent *event)
{
  QDockWidget::focusInEvent(event);
  emit focusChanged(true);
}

void KxQPaletteToolBar::focusOutEvent(QFocusEvent *event)
{
  QDockWidget::focusOutEvent(event);
  emit focusChanged(false);
}

void KxQPaletteToolBar::paintEvent(QPaintEvent *event)
{
  if (updatesEnabled())
    QDockWidget::paintEvent(event);
}
