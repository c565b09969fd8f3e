#include "KxQGui/KxQPseudoTabWidget.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQFocusToolButton.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace
{
const char *UNIT = "KxQGui/KxQPseudoTabWidget";

void setPageActive(QWidget *page, bool isActive)
{
  page->setFocusPolicy(isActive ? Qt::StrongFocus : Qt::NoFocus);
  page->setEnabled(isActive);
  page->setVisible(isActive);
}
} // namespace

KxQPseudoTabWidget::KxQPseudoTabWidget(QWidget *parent)
    : QWidget(parent), myButtonBox(nullptr), myButtonGroup(nullptr), myWidgetStack(nullptr)
{
  QVBoxLayout *layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(6);
  myButtonBox = new QWidget(this);
  QHBoxLayout *buttonLayout = new QHBoxLayout(myButtonBox);
  buttonLayout->setContentsMargins(0, 0, 0, 0);
  buttonLayout->setSpacing(0);
  layout->addWidget(myButtonBox);
  layout->addSpacing(6);
  myWidgetStack = new QStackedWidget(this);
  layout->addWidget(myWidgetStack);
  myButtonGroup = new QButtonGroup(this);
  myButtonGroup->setExclusive(true);
  connect(myWidgetStack, SIGNAL(currentChanged(int)), this, SIGNAL(currentChanged(int)));
}

KxQPseudoTabWidget::~KxQPseudoTabWidget() = default;

int KxQPseudoTabWidget::addTab(QWidget *w, const QString &tabName, const QString &toolTip)
{
  if (!KXQ_ASSERT_TEXT(!KxQ::isStringEmpty(tabName) && (w != NULL),
                       "!KxQ::isStringEmpty(tabName) && (w != NULL)", UNIT))
    return -1;
  if (!KXQ_ASSERT_TEXT((myWidgetStack != NULL) && (myButtonBox != NULL) && (myButtonGroup != NULL),
                       "(myWidgetStack != NULL) && (myButtonBox != NULL)", UNIT))
    return -1;
  KxQFocusToolButton *button = new KxQFocusToolButton(tabName, myButtonBox);
  button->setToolTip(toolTip);
  connect(button, SIGNAL(toggled(bool)), this, SLOT(handleButtonToggled(bool)));
  myButtonBox->layout()->addWidget(button);
  const int index = myWidgetStack->addWidget(w);
  setPageActive(w, false);
  if (index < 0)
    return index;
  myButtonGroup->addButton(button, index);
  if (index == 0)
    setCurrentIndex(index);
  return index;
}

int KxQPseudoTabWidget::indexOf(QWidget *w)
{
  if (!KXQ_ASSERT(myWidgetStack != NULL, UNIT) || !KXQ_ASSERT(w != NULL, UNIT))
    return -1;
  return myWidgetStack->indexOf(w);
}

QWidget *KxQPseudoTabWidget::widget(int index)
{
  if (!KXQ_ASSERT(myWidgetStack != NULL, UNIT) || !KXQ_ASSERT(index >= 0, UNIT))
    return nullptr;
  return myWidgetStack->widget(index);
}

void KxQPseudoTabWidget::setCurrentIndex(int index)
{
  if (!KXQ_ASSERT_TEXT((myButtonGroup != NULL) && (myWidgetStack != NULL),
                       "(myButtonGroup != NULL) && (myWidgetStack != NULL)", UNIT))
    return;
  if (!KXQ_ASSERT(index >= 0, UNIT))
    return;
  QWidget *page = myWidgetStack->widget(index);
  if (page == nullptr)
    return;
  QWidget *previous = myWidgetStack->currentWidget();
  setPageActive(page, true);
  if (previous != nullptr && previous != page)
    setPageActive(previous, false);
  myWidgetStack->setCurrentIndex(index);
  QAbstractButton *button = myButtonGroup->button(index);
  if (button != nullptr && !button->isChecked())
    button->setChecked(true);
}

void KxQPseudoTabWidget::setCurrentTab(const QString &tab)
{
  if (!KXQ_ASSERT(!KxQ::isStringEmpty(tab), UNIT))
    return;
  if (!KXQ_ASSERT(myWidgetStack != NULL, UNIT))
    return;
  // Compared without mnemonic marks: a tab name kept in the settings
  // still finds its tab after the tab's key letter moved.
  auto plain = [](QString text) { return text.remove(QLatin1Char('&')); };
  int index = -1;
  for (int i = 0; i < myWidgetStack->count() && index < 0; ++i)
    if (tabText(i) == tab)
      index = i;
  for (int i = 0; i < myWidgetStack->count() && index < 0; ++i)
    if (plain(tabText(i)) == plain(tab))
      index = i;
  if (!KXQ_ASSERT(index >= 0, UNIT))
    return;
  setCurrentIndex(index);
}

int KxQPseudoTabWidget::currentIndex()
{
  return myWidgetStack != nullptr ? myWidgetStack->currentIndex() : -1;
}

QString KxQPseudoTabWidget::tabText(int index)
{
  if (myButtonGroup == nullptr)
    return QString("");
  QAbstractButton *button = myButtonGroup->button(index);
  return button != nullptr ? button->text() : QString("");
}

void KxQPseudoTabWidget::setTabVisible(int index, bool isVisible)
{
  if (myButtonGroup == nullptr || myWidgetStack == nullptr)
    return;
  QAbstractButton *button = myButtonGroup->button(index);
  QWidget *page = myWidgetStack->widget(index);
  if (button == nullptr || page == nullptr)
    return;
  button->setVisible(isVisible);
  if (isVisible)
  {
    setCurrentIndex(index);
    return;
  }
  if (index != currentIndex())
    return;
  for (int i = 0; i < myWidgetStack->count(); ++i)
    if (i != index && isTabVisible(i))
    {
      setCurrentIndex(i);
      return;
    }
  // No tab left to show: the page goes with its tab.
  setPageActive(page, false);
}

bool KxQPseudoTabWidget::isTabVisible(int index)
{
  QAbstractButton *button = myButtonGroup != nullptr ? myButtonGroup->button(index) : nullptr;
  return button != nullptr && !button->isHidden();
}

void KxQPseudoTabWidget::handleButtonToggled(bool)
{
  if (myButtonGroup != nullptr && myButtonGroup->checkedId() >= 0)
    setCurrentIndex(myButtonGroup->checkedId());
}

bool KxQPseudoTabWidget::focusNextPrevChild(bool next)
{
  const QList<QAbstractButton *> buttonList =
      myButtonGroup != nullptr ? myButtonGroup->buttons() : QList<QAbstractButton *>();
  if (!KXQ_ASSERT_TEXT((myWidgetStack != NULL) && (!buttonList.empty()) &&
                           (myWidgetStack->count() > 0),
                       "(!buttonList.empty()) && (myWidgetStack->count() > 0)", UNIT))
    return false;
  const int focusIndex =
      buttonList.indexOf(qobject_cast<QAbstractButton *>(QApplication::focusWidget()));
  if (focusIndex < 0)
    return QWidget::focusNextPrevChild(next);
  const int neighbour = next ? focusIndex + 1 : focusIndex - 1;
  if (neighbour >= 0 && neighbour < buttonList.size())
  {
    buttonList.at(neighbour)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
  }
  // Past either end: leave from the current tab's button into the chain.
  QAbstractButton *current = myButtonGroup->button(currentIndex());
  if (current != nullptr)
    current->setFocus(Qt::OtherFocusReason);
  return QWidget::focusNextPrevChild(next);
}
