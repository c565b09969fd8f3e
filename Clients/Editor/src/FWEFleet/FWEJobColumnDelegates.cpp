#include "FWEFleet/FWEJobColumnDelegates.h"

#include "FWECore/FWEMainWindowServices.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQGoalData.h"
#include "KxQCore/KxQPlainText.h"
#include "KxQMap/KxQMapData.h"
#include "KxQRobot/KxQQueueData.h"
#include "KxQRobot/KxQQueueDataItemBase.h"
#include "KxQRobot/KxQQueueDataJob.h"
#include "KxQRobot/KxQQueueDataJobSegment.h"

#include <QAbstractButton>
#include <QCollator>
#include <QComboBox>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QSortFilterProxyModel>
#include <QSpinBox>

namespace
{
const char *const UNIT = "FWEGui/FWEJobColumnDelegates";
}

void setUpJobQuestionBox(QMessageBox *box)
{
  if (box == nullptr)
    return;
  box->setIcon(QMessageBox::Question);
  // The questions quote the robot's job and segment ids.
  KxQ::showAsPlainText(box);
  box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
  box->setDefaultButton(QMessageBox::Yes);
  box->setEscapeButton(QMessageBox::No);
}

bool isYesRole(QMessageBox *box, QAbstractButton *button)
{
  return box != nullptr && button != nullptr && box->buttonRole(button) == QMessageBox::YesRole;
}

// ---------------------------------------------------------------- base

FWEJobColumnDelegateBase::FWEJobColumnDelegateBase(QSortFilterProxyModel *proxy, QObject *parent)
    : QStyledItemDelegate(parent), myProxyModelPtr(proxy)
{
}

FWEJobColumnDelegateBase::~FWEJobColumnDelegateBase()
{
  // The box has the main window as parent; it goes with its delegate.
  delete myMessageBox.data();
}

QModelIndex FWEJobColumnDelegateBase::sourceIndex(const QModelIndex &index) const
{
  if (!myProxyModelPtr.isNull() && index.model() == myProxyModelPtr.data())
    return myProxyModelPtr->mapToSource(index);
  return index;
}

void FWEJobColumnDelegateBase::makeMessageBox()
{
  delete myMessageBox.data();
  myMessageBox = new QMessageBox(FWEMainWindowServices::existingWindow());
  KxQ::showAsPlainText(myMessageBox.data());
  connect(myMessageBox.data(), &QMessageBox::buttonClicked, this,
          &FWEJobColumnDelegateBase::onButtonClicked, Qt::UniqueConnection);
}

void FWEJobColumnDelegateBase::ask(bool isConfirm)
{
  if (isConfirm)
  {
    myMessageBox->show();
    return;
  }
  if (QAbstractButton *yes = myMessageBox->button(QMessageBox::Yes))
    yes->click();
}

// ---------------------------------------------------------------- priority

FWEJobPriorityColumnDelegate::FWEJobPriorityColumnDelegate(QSortFilterProxyModel *proxy,
                                                           int isConfirmChange, QObject *parent)
    : FWEJobColumnDelegateBase(proxy, parent), myIsConfirmChange(isConfirmChange)
{
}

FWEJobPriorityColumnDelegate::~FWEJobPriorityColumnDelegate() = default;

void FWEJobPriorityColumnDelegate::setQueueData(QObject *queueData)
{
  myQueueDataPtr = qobject_cast<KxQQueueData *>(queueData);
  makeMessageBox();
  if (!myQueueDataPtr.isNull())
    setUpJobQuestionBox(myMessageBox.data());
  else
    myMessageBox->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
}

QWidget *FWEJobPriorityColumnDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                                    const QModelIndex &index) const
{
  auto *spinBox = new QSpinBox(parent);
  spinBox->setMinimum(-2147483647);
  spinBox->setMaximum(2147483647);
  spinBox->setSingleStep(10);
  if (KXQ_ASSERT_TEXT(index.isValid(), "index.isValid() == true", UNIT))
    KXQ_ASSERT_TEXT(index.column() == KxQQueueData::PRIORITY_COLUMN,
                    "index.column() == KxQQueueData::PRIORITY_COLUMN", UNIT);
  return spinBox;
}

void FWEJobPriorityColumnDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
  if (!KXQ_ASSERT_TEXT(index.isValid(), "index.isValid() == true", UNIT) ||
      !KXQ_ASSERT_TEXT(index.column() == KxQQueueData::PRIORITY_COLUMN,
                       "index.column() == KxQQueueData::PRIORITY_COLUMN", UNIT))
    return;
  const QModelIndex source = sourceIndex(index);
  if (!source.isValid())
    return;
  auto *spinBox = qobject_cast<QSpinBox *>(editor);
  if (KXQ_ASSERT_TEXT(spinBox != nullptr, "spinBox != NULL", UNIT))
    spinBox->setValue(source.data(Qt::DisplayRole).toInt());
}

void FWEJobPriorityColumnDelegate::setModelData(QWidget *editor, QAbstractItemModel *,
                                                const QModelIndex &index) const
{
  if (!KXQ_ASSERT_TEXT(!myQueueDataPtr.isNull(), "myQueueDataPtr != NULL", UNIT) ||
      !KXQ_ASSERT_TEXT(index.isValid(), "index.isValid() == true", UNIT) ||
      !KXQ_ASSERT_TEXT(index.column() == KxQQueueData::PRIORITY_COLUMN,
                       "index.column() == KxQQueueData::PRIORITY_COLUMN", UNIT) ||
      !KXQ_ASSERT_TEXT(!myMessageBox.isNull(), "myMessageBox != NULL", UNIT))
    return;
  auto *spinBox = qobject_cast<QSpinBox *>(editor);
  if (!KXQ_ASSERT_TEXT(spinBox != nullptr, "spinBox != NULL", UNIT))
    return;
  const QModelIndex source = sourceIndex(index);
  if (!source.isValid())
    return;
  spinBox->interpretText();
  const int value = spinBox->value();
  KxQQueueDataJobSegment *segment = myQueueDataPtr->jobSegmentForIndex(source);
  if (segment == nullptr || value == segment->priority())
    return;
  myMessageBox->setText(tr("Change %1 > %2 priority from '%3' to '%4'?")
                            .arg(segment->jobId(), segment->id())
                            .arg(segment->priority())
                            .arg(value));
  myMessageBox->setProperty("SegmentId", segment->id());
  myMessageBox->setProperty("Priority", value);
  const_cast<FWEJobPriorityColumnDelegate *>(this)->ask(myIsConfirmChange == 1);
}

void FWEJobPriorityColumnDelegate::updateEditorGeometry(QWidget *editor,
                                                        const QStyleOptionViewItem &option,
                                                        const QModelIndex &index) const
{
  if (!KXQ_ASSERT_TEXT(index.isValid(), "index.isValid() == true", UNIT) ||
      !KXQ_ASSERT_TEXT(index.column() == KxQQueueData::PRIORITY_COLUMN,
                       "index.column() == KxQQueueData::PRIORITY_COLUMN", UNIT))
    return;
  editor->setGeometry(option.rect);
}

void FWEJobPriorityColumnDelegate::onButtonClicked(QAbstractButton *button)
{
  if (!isYesRole(myMessageBox.data(), button))
    return;
  if (!KXQ_ASSERT_TEXT(!myQueueDataPtr.isNull(), "myQueueDataPtr != NULL", UNIT))
    return;
  KxQQueueDataJobSegment *segment =
      myQueueDataPtr->findJobSegment(myMessageBox->property("SegmentId").toString());
  if (segment != nullptr)
    myQueueDataPtr->modifyPriority(segment, myMessageBox->property("Priority").toInt());
}

// ---------------------------------------------------------------- goal

FWEJobGoalColumnDelegate::FWEJobGoalColumnDelegate(QSortFilterProxyModel *proxy,
                                                   bool isConfirmChange, bool hasEmptyGoal,
                                                   QObject *parent)
    : FWEJobColumnDelegateBase(proxy, parent), myIsConfirmChange(isConfirmChange),
      myHasEmptyGoal(hasEmptyGoal)
{
}

FWEJobGoalColumnDelegate::~FWEJobGoalColumnDelegate() = default;

void FWEJobGoalColumnDelegate::setQueueData(QObject *queueData)
{
  myQueueDataPtr = qobject_cast<KxQQueueData *>(queueData);
  makeMessageBox();
  if (!myQueueDataPtr.isNull())
    setUpJobQuestionBox(myMessageBox.data());
  else
    myMessageBox->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
}

void FWEJobGoalColumnDelegate::setMapData(KxQMapData *mapData)
{
  myMapDataPtr = mapData;
}

QStringList FWEJobGoalColumnDelegate::goalNames() const
{
  QStringList names;
  if (myMapDataPtr.isNull())
    return names;
  for (KxQCoordDataSubject *subject : myMapDataPtr->goals())
    if (auto *goal = qobject_cast<KxQGoalData *>(subject))
      names << goal->name();
  QCollator collator;
  std::sort(names.begin(), names.end(),
            [&collator](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
  return names;
}

QWidget *FWEJobGoalColumnDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                                const QModelIndex &index) const
{
  auto *comboBox = new QComboBox(parent);
  if (myHasEmptyGoal)
    comboBox->addItem(QString());
  if (!KXQ_ASSERT_TEXT(!myMapDataPtr.isNull(), "myMapDataPtr != NULL", UNIT) ||
      !KXQ_ASSERT_TEXT(index.isValid(), "index.isValid() == true", UNIT) ||
      !KXQ_ASSERT_TEXT(index.column() == KxQQueueData::GOAL_NAME_COLUMN,
                       "index.column() == KxQQueueData::GOAL_NAME_COLUMN", UNIT))
    return comboBox;
  comboBox->addItems(goalNames());
  connect(comboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
          &FWEJobGoalColumnDelegate::closeComboBox);
  return comboBox;
}

void FWEJobGoalColumnDelegate::closeComboBox()
{
  auto *editor = qobject_cast<QWidget *>(sender());
  if (editor == nullptr)
    return;
  emit commitData(editor);
  emit closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void FWEJobGoalColumnDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
  if (!KXQ_ASSERT_TEXT(index.isValid(), "index.isValid() == true", UNIT) ||
      !KXQ_ASSERT_TEXT(index.column() == KxQQueueData::GOAL_NAME_COLUMN,
                       "index.column() == KxQQueueData::GOAL_NAME_COLUMN", UNIT))
    return;
  const QModelIndex source = sourceIndex(index);
  if (!source.isValid())
    return;
  const QString goalName = source.data(Qt::DisplayRole).toString();
  if (!KXQ_ASSERT_TEXT(!goalName.isEmpty(), "!KxQ::isStringEmpty(goalName)", UNIT))
    return;
  auto *comboBox = qobject_cast<QComboBox *>(editor);
  if (comboBox == nullptr)
  {
    qDebug() << "FWEJobGoalColumnDelegate::setEditorData"
             << "unexpected editor type for goalName =" << goalName;
    return;
  }
  const int row = comboBox->findText(goalName);
  if (row >= 0)
  {
    const bool wasBlocked = comboBox->blockSignals(true);
    comboBox->setCurrentIndex(row);
    comboBox->blockSignals(wasBlocked);
  }
}

void FWEJobGoalColumnDelegate::setModelData(QWidget *editor, QAbstractItemModel *,
                                            const QModelIndex &index) const
{
  if (!KXQ_ASSERT_TEXT(!myQueueDataPtr.isNull(), "myQueueDataPtr != NULL", UNIT) ||
      !KXQ_ASSERT_TEXT(index.isValid(), "index.isValid() == true", UNIT) ||
      !KXQ_ASSERT_TEXT(index.column() == KxQQueueData::GOAL_NAME_COLUMN,
                       "index.column() == KxQQueueData::GOAL_NAME_COLUMN", UNIT) ||
      !KXQ_ASSERT_TEXT(!myMessageBox.isNull(), "myMessageBox != NULL", UNIT))
    return;
  auto *comboBox = qobject_cast<QComboBox *>(editor);
  if (!KXQ_ASSERT_TEXT(comboBox != nullptr, "comboBox != NULL", UNIT))
    return;
  const QModelIndex source = sourceIndex(index);
  if (!source.isValid())
    return;
  const QString newGoal = comboBox->currentText();
  KxQQueueDataJobSegment *segment = myQueueDataPtr->jobSegmentForIndex(source);
  if (segment == nullptr || newGoal.compare(segment->goalName(), Qt::CaseInsensitive) == 0)
    return;
  myMessageBox->setText(tr("Change %1 > %2 goal from '%3' to '%4'?")
                            .arg(segment->jobId(), segment->id(), segment->goalName(), newGoal));
  myMessageBox->setProperty("SegmentId", segment->id());
  myMessageBox->setProperty("GoalName", newGoal);
  const_cast<FWEJobGoalColumnDelegate *>(this)->ask(myIsConfirmChange);
}

void FWEJobGoalColumnDelegate::updateEditorGeometry(QWidget *editor,
                                                    const QStyleOptionViewItem &option,
                                                    const QModelIndex &index) const
{
  if (!KXQ_ASSERT_TEXT(index.isValid(), "index.isValid() == true", UNIT) ||
      !KXQ_ASSERT_TEXT(index.column() == KxQQueueData::GOAL_NAME_COLUMN,
                       "index.column() == KxQQueueData::GOAL_NAME_COLUMN", UNIT))
    return;
  editor->setGeometry(option.rect);
}

void FWEJobGoalColumnDelegate::onButtonClicked(QAbstractButton *button)
{
  if (!isYesRole(myMessageBox.data(), button))
    return;
  if (!KXQ_ASSERT_TEXT(!myQueueDataPtr.isNull(), "myQueueDataPtr", UNIT))
    return;
  KxQQueueDataJobSegment *segment =
      myQueueDataPtr->findJobSegment(myMessageBox->property("SegmentId").toString());
  if (segment != nullptr)
    myQueueDataPtr->modifyGoal(segment, myMessageBox->property("GoalName").toString());
}

// ---------------------------------------------------------------- icon

FWEJobIconColumnDelegate::FWEJobIconColumnDelegate(QSortFilterProxyModel *proxy, QObject *parent)
    : FWEJobColumnDelegateBase(proxy, parent)
{
}

FWEJobIconColumnDelegate::~FWEJobIconColumnDelegate() = default;

void FWEJobIconColumnDelegate::setQueueData(QObject *queueData)
{
  myQueueDataPtr = qobject_cast<KxQQueueData *>(queueData);
  if (myMessageBox.isNull())
    makeMessageBox();
}

QString FWEJobIconColumnDelegate::pictureFile(const QModelIndex &index) const
{
  if (myQueueDataPtr.isNull())
    return QString();
  const QModelIndex source = sourceIndex(index);
  if (!source.isValid())
    return QString();
  KxQQueueDataItemBase *item = myQueueDataPtr->itemForIndex(source);
  if (item == nullptr)
    return QString();
  if (item->failureReason() != 0)
    return QStringLiteral("box_failure.png");
  const bool isSegment = qobject_cast<KxQQueueDataJobSegment *>(item) != nullptr;
  const int type = isSegment ? item->jobSegmentType() : 0;
  auto byType = [&](const char *stem)
  {
    if (!isSegment)
      return QString("%1.png").arg(stem);
    if (type == 1 || type == 3)
      return QString("%1_pickup.png").arg(stem);
    if (type == 2 || type == 4)
      return QString("%1_dropoff.png").arg(stem);
    KXQ_ASSERT_TEXT(false, "false", UNIT);
    return QString("%1.png").arg(stem);
  };
  switch (item->jobState())
  {
  case 1:
    return byType("pending");
  case 2:
    return byType("in_progress");
  case 3:
    return QStringLiteral("interrupted.png");
  case 4:
    return byType("completed");
  case 5:
    return QStringLiteral("cancelled.png");
  default:
    return QString();
  }
}

void FWEJobIconColumnDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
  if (!KXQ_ASSERT_TEXT(!myQueueDataPtr.isNull(), "myQueueDataPtr", UNIT) ||
      !KXQ_ASSERT_TEXT(index.isValid(), "index.isValid() == true", UNIT) ||
      !KXQ_ASSERT_TEXT(index.column() == KxQQueueData::ICON_COLUMN,
                       "index.column() == KxQQueueData::ICON_COLUMN", UNIT))
    return;
  painter->save();
  QStyledItemDelegate::paint(painter, option, index);
  painter->restore();
  const QString file = pictureFile(index);
  if (file.isEmpty())
    return;
  QPixmap picture = KxQEnv::getIt()->pixmap(file, QStringLiteral("status/"));
  if (picture.isNull())
    return;
  const QRect cell = option.rect;
  const QSize size(qMin(cell.width() - 2, picture.width()),
                   qMin(cell.height() - 2, picture.height()));
  picture = picture.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  painter->save();
  painter->drawPixmap(cell.x() + cell.width() / 2 - picture.width() / 2,
                      cell.y() + cell.height() / 2 - picture.height() / 2, picture);
  painter->restore();
}

bool FWEJobIconColumnDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                           const QStyleOptionViewItem &option,
                                           const QModelIndex &index)
{
  if (event != nullptr && event->type() == QEvent::MouseButtonPress &&
      static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
    showFailureReason(index);
  return QStyledItemDelegate::editorEvent(event, model, option, index);
}

void FWEJobIconColumnDelegate::showFailureReason(const QModelIndex &index)
{
  if (!KXQ_ASSERT_TEXT(!myQueueDataPtr.isNull(), "myQueueDataPtr", UNIT) ||
      !KXQ_ASSERT_TEXT(index.isValid(), "index.isValid() == true", UNIT) ||
      !KXQ_ASSERT_TEXT(index.column() == KxQQueueData::ICON_COLUMN,
                       "index.column() == KxQQueueData::ICON_COLUMN", UNIT))
    return;
  const QModelIndex source = sourceIndex(index);
  if (!source.isValid())
    return;
  KxQQueueDataJobSegment *segment = myQueueDataPtr->jobSegmentForIndex(source);
  if (segment == nullptr || segment->failureReason() == 0)
    return;
  if (!KXQ_ASSERT_TEXT(!myMessageBox.isNull(), "myMessageBox != NULL", UNIT))
    return;
  myMessageBox->setIcon(QMessageBox::Warning);
  myMessageBox->setText(
      tr("The job segment '%1' could not be modified for the following reason:\n%2")
          .arg(segment->id(), KxQQueueData::queueErrorName(segment->failureReason())));
  myMessageBox->setStandardButtons(QMessageBox::Ok);
  myMessageBox->setDefaultButton(QMessageBox::Ok);
  myMessageBox->setProperty("SegmentId", segment->id());
  myMessageBox->show();
}

void FWEJobIconColumnDelegate::onButtonClicked(QAbstractButton *button)
{
  if (!KXQ_ASSERT_TEXT(!myMessageBox.isNull(), "myMessageBox != NULL", UNIT))
    return;
  if (myMessageBox->standardButton(button) != QMessageBox::Ok)
    return;
  if (!KXQ_ASSERT_TEXT(!myQueueDataPtr.isNull(), "myQueueDataPtr", UNIT))
    return;
  KxQQueueDataJobSegment *segment =
      myQueueDataPtr->findJobSegment(myMessageBox->property("SegmentId").toString());
  if (segment != nullptr)
    myQueueDataPtr->clearJobSegmentFailure(segment);
}
