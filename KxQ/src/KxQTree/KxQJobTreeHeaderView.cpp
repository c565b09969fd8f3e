#include "KxQTree/KxQJobTreeHeaderView.h"

#include "KxQArgModel/KxQSortFilterProxyModel.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"

#include <QPainter>

namespace
{
const char *UNIT = "KxQTree/KxQJobTreeHeaderView";
const int FUNNEL_SIZE = 14;
} // namespace

KxQJobTreeHeaderView::KxQJobTreeHeaderView(QObject *proxyModel, Qt::Orientation orientation,
                                           QWidget *parent)
    : QHeaderView(orientation, parent),
      myProxyModelPtr(qobject_cast<KxQSortFilterProxyModel *>(proxyModel))
{
  if (myProxyModelPtr != nullptr)
    connect(myProxyModelPtr.data(), &KxQSortFilterProxyModel::filterChanged, this,
            &KxQJobTreeHeaderView::onProxyModelFilterChanged);
}

KxQJobTreeHeaderView::~KxQJobTreeHeaderView() = default;

void KxQJobTreeHeaderView::onProxyModelFilterChanged()
{
  viewport()->repaint();
}

void KxQJobTreeHeaderView::paintSection(QPainter *painter, const QRect &rect,
                                        int logicalIndex) const
{
  painter->save();
  QHeaderView::paintSection(painter, rect, logicalIndex);
  painter->restore();
  if (!KXQ_ASSERT_TEXT(myProxyModelPtr != nullptr, "myProxyModelPtr != NULL", UNIT))
    return;
  if (!myProxyModelPtr->isColumnFiltered(logicalIndex))
    return;
  const QPixmap funnel =
      KxQEnv::getIt()->pixmap(QStringLiteral("funnel.png"), QStringLiteral("base/"));
  painter->save();
  painter->drawPixmap(QRect(rect.x() + rect.width() - 15, rect.y() + (rect.height() - 15) / 2 + 1,
                            FUNNEL_SIZE, FUNNEL_SIZE),
                      funnel);
  painter->restore();
}
