#include "KxQArgModel/KxQArgRemoveListenerVisitor.h"

#include "KxQCore/KxQArgModelInterface.h"

#include <QAbstractItemModel>

namespace
{
const char *UNIT = "KxQArgModel/KxQArgRemoveListenerVisitor";
} // namespace

KxQArgRemoveListenerVisitor::KxQArgRemoveListenerVisitor(QObject *listener) : myListener(listener)
{
}

bool KxQArgRemoveListenerVisitor::isModelChanged()
{
  return false;
}

bool KxQArgRemoveListenerVisitor::visitArgData(const QModelIndex &index)
{
  if (!KXQ_ASSERT_TEXT(myListener != nullptr, "myListener != NULL", UNIT))
    return false;
  if (!KXQ_ASSERT(index.isValid(), UNIT))
    return false;
  auto *argModel =
      dynamic_cast<KxQArgModelInterface *>(const_cast<QAbstractItemModel *>(index.model()));
  if (!KXQ_ASSERT(argModel != NULL, UNIT))
    return false;
  argModel->removeListener(myListener, index);
  return true;
}
