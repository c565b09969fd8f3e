#include "KxQGui/KxQRouteListBox.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQLabel.h"
#include "KxQGui/KxQListBox.h"
#include "KxQTaskModel/KxQTaskData.h"
#include "KxQTaskModel/KxQTaskListData.h"

#include "base/KxLog.h"

#include <QVBoxLayout>
#include <QVariant>
#include <QtDebug>

namespace
{
const char *UNIT = "KxQGui/KxQRouteListBox";
// The row's task, guarded: a row outlives neither the task nor a rebuild.
const int TASK_ROLE = Qt::UserRole;

KxQTaskData *rowTask(QListWidgetItem *item)
{
  if (item == nullptr)
    return nullptr;
  return item->data(TASK_ROLE).value<QPointer<KxQTaskData>>().data();
}
} // namespace

KxQRouteListBox::KxQRouteListBox(const QString &labelText, int robotId, int listKind,
                                 KxQTaskListData *routeListData, QWidget *parent, const char *name,
                                 Qt::WindowFlags flags, bool showAll)
    : QWidget(parent, flags), myRobotId(robotId), myListKind(listKind),
      myRouteListData(routeListData), myLabelText(labelText), myIsShowAll(showAll),
      myLayout(nullptr), myLabel(nullptr), myListBox(nullptr)
{
  setObjectName(QString::fromUtf8(name != nullptr ? name : ""));
  setEnabled(false);
  myLayout = new QVBoxLayout(this);
  myLayout->setSpacing(6);
  myLayout->setContentsMargins(0, 0, 0, 0);
  myAllDisplayText = tr("< All >");
  if (!labelText.isNull())
  {
    myLabel = new KxQLabel(labelText, this);
    myLayout->addWidget(myLabel);
  }
  myListBox = new KxQListBox(this);
  myListBox->setSelectionMode(QAbstractItemView::SingleSelection);
  myLayout->addWidget(myListBox);
  if (myLabel != nullptr)
    myLabel->setBuddy(myListBox);
  if (!myRouteListData.isNull() &&
      myRouteListData->connectInitialized(this, SLOT(handleInitialized()),
                                          SLOT(handleDataDestroyed())))
    handleInitialized();
}

KxQRouteListBox::~KxQRouteListBox() = default;

KxQTaskData *KxQRouteListBox::currentRoute()
{
  if (myRouteListData.isNull() || myListBox == nullptr)
    return nullptr;
  // The all entry carries no task.
  return rowTask(myListBox->currentItem());
}

QString KxQRouteListBox::currentRouteName()
{
  KxQTaskData *task = currentRoute();
  return task != nullptr ? task->taskName() : QString();
}

KxQTaskData *KxQRouteListBox::findRoute(const QString &name)
{
  if (name.isEmpty() || myRouteListData.isNull())
    return nullptr;
  return myRouteListData->findTask(name, true);
}

bool KxQRouteListBox::isAllSelected()
{
  QListWidgetItem *item = myListBox != nullptr ? myListBox->currentItem() : nullptr;
  return item != nullptr && item->text() == myAllDisplayText;
}

KxQTaskListData *KxQRouteListBox::routeListData()
{
  return myRouteListData.data();
}

bool KxQRouteListBox::isShowAll()
{
  return myIsShowAll;
}

QString KxQRouteListBox::allDisplayText()
{
  return myAllDisplayText;
}

KxQListBox *KxQRouteListBox::listBox()
{
  return myListBox;
}

KxQLabel *KxQRouteListBox::label()
{
  return myLabel;
}

bool KxQRouteListBox::setAllDisplayText(const QString &text)
{
  if (!KXQ_ASSERT_TEXT(!KxQ::isStringEmpty(text), "!KxQ::isStringEmpty(text)", UNIT))
    return false;
  if (text == myAllDisplayText)
    return true;
  if (myListBox != nullptr && !myListBox->findItems(text, Qt::MatchExactly).isEmpty())
  {
    KxLog::log(KxLog::Normal,
               "KxQRouteListBox::setAllDisplayText(%s) text is already used, cannot set",
               text.toUtf8().constData());
    return false;
  }
  const QString old = myAllDisplayText;
  myAllDisplayText = text;
  if (myListBox != nullptr && !myListBox->findItems(old, Qt::MatchExactly).isEmpty() &&
      myListBox->item(0) != nullptr)
  {
    myListBox->item(0)->setText(text);
    myListBox->update();
  }
  return true;
}

void KxQRouteListBox::setLabelText(const QString &text)
{
  myLabelText = text;
  if (myLabel == nullptr)
  {
    myLabel = new KxQLabel(text, this);
    myLayout->insertWidget(0, myLabel);
    myLabel->setBuddy(myListBox);
  }
  myLabel->setText(text);
  myLabel->update();
}

void KxQRouteListBox::setRouteListData(KxQTaskListData *data)
{
  if (data == myRouteListData.data())
    return;
  if (!myRouteListData.isNull())
    disconnect(myRouteListData.data(), nullptr, this, nullptr);
  myRouteListData = data;
  if (data != nullptr &&
      data->connectInitialized(this, SLOT(handleInitialized()), SLOT(handleDataDestroyed())))
  {
    handleInitialized();
    return;
  }
  clear();
  setEnabled(false);
}

bool KxQRouteListBox::setCurrentRoute(KxQTaskData *task)
{
  if (myListBox == nullptr)
    return false;
  if (task == nullptr)
  {
    QListWidgetItem *all = nullptr;
    if (myIsShowAll)
    {
      const QList<QListWidgetItem *> found =
          myListBox->findItems(myAllDisplayText, Qt::MatchExactly);
      all = found.isEmpty() ? nullptr : found.first();
    }
    myListBox->setCurrentItem(all);
    return true;
  }
  // The row of that very task first; else the first of its class name.
  QListWidgetItem *match = nullptr;
  for (int row = 0; row < myListBox->count() && match == nullptr; ++row)
  {
    if (rowTask(myListBox->item(row)) == task)
      match = myListBox->item(row);
  }
  if (match == nullptr)
  {
    const QString className = task->className();
    for (int row = 0; row < myListBox->count() && match == nullptr; ++row)
    {
      if (myListBox->item(row)->text() == className && rowTask(myListBox->item(row)) != nullptr)
        match = myListBox->item(row);
    }
  }
  myListBox->setCurrentItem(match);
  return match != nullptr;
}

void KxQRouteListBox::setShowAll(bool show)
{
  if (show == myIsShowAll)
    return;
  myIsShowAll = show;
  if (myListBox == nullptr)
    return;
  if (show)
  {
    insertAllItem();
    return;
  }
  for (int row = 0; row < myListBox->count(); ++row)
  {
    QListWidgetItem *item = myListBox->item(row);
    if (item->text() == myAllDisplayText && rowTask(item) == nullptr)
    {
      delete myListBox->takeItem(row);
      break;
    }
  }
}

void KxQRouteListBox::insertAllItem()
{
  myListBox->insertItem(0, myAllDisplayText);
  if (myListBox->currentRow() < 0)
    myListBox->setCurrentRow(0);
}

void KxQRouteListBox::handleInitialized()
{
  setEnabled(true);
  if (!myRouteListData.isNull())
    connect(myRouteListData.data(), SIGNAL(subjectChanged()), this, SLOT(handleSubjectChanged()),
            Qt::UniqueConnection);
  handleSubjectChanged();
  emit initialized();
}

void KxQRouteListBox::handleSubjectChanged()
{
  clear();
  if (myRouteListData.isNull() || myListBox == nullptr)
    return;
  KxQTaskListData *data = myRouteListData.data();
  const int count = data->taskCount();
  for (int i = 0; i < count; ++i)
  {
    KxQTaskData *task = data->taskAt(i);
    if (task == nullptr || task->isMacroTemplate())
      continue;
    QListWidgetItem *item = new QListWidgetItem(task->className());
    item->setData(TASK_ROLE, QVariant::fromValue(QPointer<KxQTaskData>(task)));
    myListBox->addItem(item);
  }
  myListBox->sortItems(Qt::AscendingOrder);
  if (myIsShowAll)
    insertAllItem();
  myListBox->update();
}

void KxQRouteListBox::handleDataDestroyed()
{
  // The guard may already read null while the model's destroyed() runs.
  qDebug("KxQRouteListBox::handleDataDestroyed() about to clear box");
  myRouteListData = nullptr;
  clear();
  setEnabled(false);
}

void KxQRouteListBox::clear()
{
  if (myListBox != nullptr)
    myListBox->clear();
}

void KxQRouteListBox::focusInEvent(QFocusEvent *event)
{
  qDebug("KxQRouteListBox::focusInEvent()");
  QWidget::focusInEvent(event);
}

void KxQRouteListBox::focusOutEvent(QFocusEvent *event)
{
  qDebug("KxQRouteListBox::focusOutEvent()");
  QWidget::focusOutEvent(event);
}
