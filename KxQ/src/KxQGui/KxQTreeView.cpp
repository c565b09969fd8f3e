#include "KxQGui/KxQTreeView.h"

#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQPlainText.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTextDocument>
#include <QWhatsThis>

#include <functional>

KxQTreeView::KxQTreeView(QWidget *parent) : QTreeView(parent) {}

QString KxQTreeView::plainTextToHtml(const QString &text)
{
  return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

void KxQTreeView::keyPressEvent(QKeyEvent *event)
{
  if (event == nullptr)
    return;
  if (event->key() == Qt::Key_F1 || event->text() == QLatin1String("?"))
  {
    const QString text = model() != nullptr
                             ? model()->data(currentIndex(), Qt::WhatsThisRole).toString()
                             : QString();
    if (!text.isEmpty())
    {
      // The text comes from a robot or a file: shown as it is, no markup, no links.
      QMessageBox box(QMessageBox::Information, KxQEnv::getIt()->appName(), text, QMessageBox::Ok,
                      this);
      KxQ::showAsPlainText(&box);
      box.exec();
    }
    return;
  }
  if (event->key() == Qt::Key_Asterisk && model() != nullptr && itemsExpandable() &&
      currentIndex().isValid())
  {
    // QTreeView's own "*" would open every level without end.
    expandRecursively(currentIndex());
    QAbstractItemView::keyPressEvent(event);
    return;
  }
  QTreeView::keyPressEvent(event);
}

bool KxQTreeView::viewportEvent(QEvent *event)
{
  if (event != nullptr && event->type() == QEvent::WhatsThis && model() != nullptr)
  {
    auto *help = static_cast<QHelpEvent *>(event);
    const QString text = model()->data(indexAt(help->pos()), Qt::WhatsThisRole).toString();
    if (!text.isEmpty())
    {
      QWhatsThis::showText(help->globalPos(), plainTextToHtml(text), this);
      event->accept();
      return true;
    }
  }
  return QTreeView::viewportEvent(event);
}

const void *KxQTreeView::rowIdentity(const QModelIndex &) const
{
  return nullptr;
}

void KxQTreeView::expandAll()
{
  expandBelow(rootIndex(), -1);
}

void KxQTreeView::expandRecursively(const QModelIndex &index, int depth)
{
  if (depth < -1 || !index.isValid() || index.model() != model())
    return;
  expand(index);
  if (depth != 0)
    expandBelow(index, depth);
}

void KxQTreeView::expandBelow(const QModelIndex &top, int depth)
{
  QAbstractItemModel *viewModel = model();
  if (viewModel == nullptr)
    return;
  const int levels = depth < 0 || depth > MAX_EXPAND_DEPTH ? int(MAX_EXPAND_DEPTH) : depth;
  // While a layout is pending expand() only records the row: one layout for all.
  scheduleDelayedItemsLayout();
  QList<const void *> path;
  for (QModelIndex above = top; above.isValid(); above = above.parent())
    if (const void *identity = rowIdentity(above))
      path.prepend(identity);
  int expanded = 0;
  std::function<void(const QModelIndex &, int)> walk = [&](const QModelIndex &parent, int level)
  {
    const int rows = viewModel->rowCount(parent);
    for (int r = 0; r < rows && expanded < MAX_EXPANDED_ROWS; ++r)
    {
      const QModelIndex child = viewModel->index(r, 0, parent);
      if (!viewModel->hasChildren(child))
        continue;
      const void *identity = rowIdentity(child);
      if (identity != nullptr && path.contains(identity))
        continue;
      expand(child);
      ++expanded;
      if (level + 1 >= levels)
        continue;
      path.append(identity);
      walk(child, level + 1);
      path.removeLast();
    }
  };
  walk(top, 0);
  if (expanded >= MAX_EXPANDED_ROWS)
    qWarning("KxQTreeView::expandBelow() stopped after %i rows", expanded);
}
