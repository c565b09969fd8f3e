#include "KxQTree/KxQJobTreeProxyModel.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQRobot/KxQQueueData.h"
#include "KxQRobot/KxQQueueDataJob.h"
#include "KxQRobot/KxQQueueDataJobSegment.h"

#include <QCollator>
#include <QLocale>

#include <memory>

namespace
{
const char *UNIT = "KxQTree/KxQJobTreeProxyModel";
} // namespace

KxQJobTreeProxyModel::KxQJobTreeProxyModel(KxQHasSortFilterUserPrefs *prefs,
                                           const QStringList &rowLevelNames, QObject *parent)
    : KxQSortFilterProxyModel(prefs, rowLevelNames, parent)
{
}

KxQJobTreeProxyModel::~KxQJobTreeProxyModel() = default;

void KxQJobTreeProxyModel::setSourceModel(QAbstractItemModel *model)
{
  KxQSortFilterProxyModel::setSourceModel(model);
  myQueueDataPtr = qobject_cast<KxQQueueData *>(model);
  KXQ_ASSERT_TEXT(myQueueDataPtr != nullptr, "myQueueDataPtr != NULL", UNIT);
}

bool KxQJobTreeProxyModel::isNaturalLess(const QString &a, const QString &b) const
{
  // The C locale has no numeric collation, and the application runs in it:
  // identifiers are then compared as English text. A collator costs far more
  // to make than a comparison: one is kept per thread while the locale stays.
  QLocale locale;
  if (locale.language() == QLocale::C)
    locale = QLocale(QLocale::English, QLocale::UnitedStates);
  thread_local std::unique_ptr<QCollator> collator;
  if (collator == nullptr || collator->locale() != locale)
  {
    collator.reset(new QCollator(locale));
    collator->setNumericMode(true);
    collator->setCaseSensitivity(Qt::CaseInsensitive);
  }
  return collator->compare(a, b) < 0;
}

bool KxQJobTreeProxyModel::checkPair(const QModelIndex &left, const QModelIndex &right) const
{
  return KXQ_ASSERT_TEXT(left.isValid(), "left.isValid() == true", UNIT) &&
         KXQ_ASSERT_TEXT(right.isValid(), "right.isValid() == true", UNIT) &&
         KXQ_ASSERT_TEXT(left.column() == right.column(), "left.column() == right.column()", UNIT);
}

bool KxQJobTreeProxyModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
  if (!checkPair(left, right))
    return QSortFilterProxyModel::lessThan(left, right);
  if (KxQQueueData *queue = myQueueDataPtr.data())
  {
    auto *leftSegment = qobject_cast<KxQQueueDataJobSegment *>(queue->itemForIndex(left));
    auto *rightSegment = qobject_cast<KxQQueueDataJobSegment *>(queue->itemForIndex(right));
    if (leftSegment != nullptr && rightSegment != nullptr)
      return queue->isJobSegmentBefore(leftSegment, rightSegment,
                                       sortOrder() == Qt::DescendingOrder);
  }
  switch (left.column())
  {
  case KxQQueueData::ID_COLUMN:
    return lessThanIdColumn(left, right);
  case KxQQueueData::JOB_ID_COLUMN:
    return lessThanJobIdColumn(left, right);
  default:
    return QSortFilterProxyModel::lessThan(left, right);
  }
}

bool KxQJobTreeProxyModel::lessThanJobColumn(int column, const QModelIndex &left,
                                             const QModelIndex &right) const
{
  if (!checkPair(left, right) || left.column() != column)
    return QSortFilterProxyModel::lessThan(left, right);
  KxQQueueData *queue = myQueueDataPtr.data();
  if (!KXQ_ASSERT_TEXT(queue != nullptr, "myQueueDataPtr", UNIT))
    return QSortFilterProxyModel::lessThan(left, right);
  auto *leftJob = qobject_cast<KxQQueueDataJob *>(queue->itemForIndex(left));
  auto *rightJob = qobject_cast<KxQQueueDataJob *>(queue->itemForIndex(right));
  if (leftJob != nullptr && rightJob != nullptr)
    return isNaturalLess(leftJob->id(), rightJob->id());
  return QSortFilterProxyModel::lessThan(left, right);
}

bool KxQJobTreeProxyModel::lessThanJobIdColumn(const QModelIndex &left,
                                               const QModelIndex &right) const
{
  return lessThanJobColumn(KxQQueueData::JOB_ID_COLUMN, left, right);
}

bool KxQJobTreeProxyModel::lessThanIdColumn(const QModelIndex &left, const QModelIndex &right) const
{
  return lessThanJobColumn(KxQQueueData::ID_COLUMN, left, right);
}

bool KxQJobTreeProxyModel::lessThanSegmentId(const QModelIndex &left,
                                             const QModelIndex &right) const
{
  if (!checkPair(left, right) || left.column() != KxQQueueData::ID_COLUMN)
    return QSortFilterProxyModel::lessThan(left, right);
  KxQQueueData *queue = myQueueDataPtr.data();
  if (!KXQ_ASSERT_TEXT(queue != nullptr, "myQueueDataPtr", UNIT))
    return QSortFilterProxyModel::lessThan(left, right);
  KxQQueueDataJobSegment *leftSegment =
      queue->findJobSegment(left.data(KxQQueueData::SegmentIdRole).toString());
  KxQQueueDataJobSegment *rightSegment =
      queue->findJobSegment(right.data(KxQQueueData::SegmentIdRole).toString());
  if (leftSegment != nullptr && rightSegment != nullptr)
  {
    const QString a = leftSegment->id();
    const QString b = rightSegment->id();
    const QString pickup = QStringLiteral("PICKUP");
    const QString dropoff = QStringLiteral("DROPOFF");
    if ((a.contains(pickup) && b.contains(pickup)) || (a.contains(dropoff) && b.contains(dropoff)))
      return isNaturalLess(a, b);
  }
  return QSortFilterProxyModel::lessThan(left, right);
}
