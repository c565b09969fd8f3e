#include "KxQGui/KxQListDefnBox.h"

#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQLabel.h"
#include "KxQGui/KxQListBox.h"
#include "KxQGui/KxQListBoxRefreshablePixmap.h"
#include "KxQGui/KxQPushButton.h"

#include <QGridLayout>
#include <QHash>
#include <QSpacerItem>

namespace
{
const char *UNIT = "KxQGui/KxQListDefnBox";

QSpacerItem *spacer()
{
  return new QSpacerItem(10, 0, QSizePolicy::Minimum, QSizePolicy::Minimum);
}
} // namespace

KxQListDefnBox::KxQListDefnBox(const QString &fromLabelText, const QString &toLabelText,
                               QWidget *parent, const char *name, Qt::WindowFlags flags,
                               bool ordered)
    : QWidget(parent, flags), myIsOrdered(ordered), myFromLabelText(fromLabelText),
      myToLabelText(toLabelText), myIsRefreshConnected(false)
{
  setObjectName(name != nullptr ? QString::fromLatin1(name) : QString(""));
  resize(300, 300);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  QGridLayout *grid = new QGridLayout(this);
  grid->setContentsMargins(5, 5, 5, 5);

  myFromLabel = new KxQLabel(fromLabelText, this);
  myFromLabel->resize(myFromLabel->sizeHint());
  myToLabel = new KxQLabel(toLabelText, this);
  myToLabel->resize(myToLabel->sizeHint());
  grid->addWidget(myFromLabel, 0, 0);
  grid->addItem(spacer(), 0, 1);
  grid->addItem(spacer(), 0, 3);
  grid->addWidget(myToLabel, 0, 4);

  myFromList = new KxQListBox(this, "fromList");
  myToList = new KxQListBox(this, "toList");
  myFromList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  myToList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  grid->addWidget(myFromList, 1, 0);
  grid->addWidget(myToList, 1, 4);

  myAddButton = new KxQPushButton(tr("&Add ->"), this, "addBtn");
  myRemoveButton = new KxQPushButton(tr("<- &Remove"), this, "removeBtn");
  grid->addWidget(myAddButton, 2, 2);
  grid->addItem(spacer(), 3, 0);
  grid->addWidget(myRemoveButton, 4, 2);
  grid->addItem(spacer(), 5, 0);
  grid->setRowStretch(1, 3);
  grid->setRowStretch(5, 3);

  // Both buttons as wide as the wider one.
  myAddButton->adjustSize();
  myRemoveButton->adjustSize();
  const int width = qMax(myAddButton->width(), myRemoveButton->width());
  myAddButton->setMinimumWidth(width);
  myRemoveButton->setMinimumWidth(width);
  adjustSize();

  connect(myFromList, SIGNAL(itemSelectionChanged()), this, SLOT(fromSelectionChanged()));
  connect(myToList, SIGNAL(itemSelectionChanged()), this, SLOT(toSelectionChanged()));
  connect(myAddButton, SIGNAL(clicked()), this, SLOT(addButtonClicked()));
  connect(myRemoveButton, SIGNAL(clicked()), this, SLOT(removeButtonClicked()));
  myAddButton->setEnabled(false);
  myRemoveButton->setEnabled(false);
}

KxQListDefnBox::~KxQListDefnBox() = default;

QListWidget *KxQListDefnBox::list(int index)
{
  if (index == 0)
    return myFromList;
  if (index == 1)
    return myToList;
  return nullptr;
}

void KxQListDefnBox::insertItem(int list, const QPixmap &pixmap, const QString &text, int index)
{
  insertItem(list, new QListWidgetItem(QIcon(pixmap), text), index);
}

void KxQListDefnBox::insertItem(int list, const QPixmap &pixmap, int index)
{
  insertItem(list, new QListWidgetItem(QIcon(pixmap), QString("")), index);
}

void KxQListDefnBox::insertItem(int list, const QString &text, int index)
{
  insertItem(list, new QListWidgetItem(text), index);
}

void KxQListDefnBox::insertItem(int list, QListWidgetItem *lbi, int index)
{
  if (!KXQ_ASSERT(lbi != NULL, UNIT))
    return;
  QListWidget *box = this->list(list);
  if (!KXQ_ASSERT(box != NULL, UNIT))
  {
    // Never inserted: the item is ours to delete.
    delete lbi;
    return;
  }
  if (myIsOrdered)
  {
    myOrder.append(lbi);
    box->addItem(lbi);
  }
  else
  {
    box->insertItem(index, lbi);
  }
}

void KxQListDefnBox::insertPixmapItem(int list, const QString &pixmapName,
                                      const QString &pixmapRelativePath, int, int index)
{
  insertPixmapItem(list, pixmapName, pixmapRelativePath, index);
}

void KxQListDefnBox::insertPixmapItem(int list, const QString &pixmapName,
                                      const QString &pixmapRelativePath, int index)
{
  connectRefresh();
  const QPixmap pixmap = KxQEnv::getIt()->pixmap(pixmapName, pixmapRelativePath);
  insertItem(list, new KxQListBoxRefreshablePixmap(pixmap, pixmapName, pixmapRelativePath), index);
}

void KxQListDefnBox::connectRefresh()
{
  if (myIsRefreshConnected)
    return;
  myIsRefreshConnected = true;
  connect(KxQEnv::getIt(), SIGNAL(iconPathChanged()), this, SLOT(refreshPixmaps()));
}

int KxQListDefnBox::count(int list)
{
  QListWidget *box = this->list(list);
  if (!KXQ_ASSERT(box != NULL, UNIT))
    return 0;
  return box->count();
}

QListWidgetItem *KxQListDefnBox::item(int list, int row)
{
  QListWidget *box = this->list(list);
  if (!KXQ_ASSERT(box != NULL, UNIT))
    return nullptr;
  return box->item(row);
}

void KxQListDefnBox::clear()
{
  myFromList->clear();
  myToList->clear();
  myOrder.clear();
  myAddButton->setEnabled(false);
  myRemoveButton->setEnabled(false);
}

KxQLabel *KxQListDefnBox::fromLabel()
{
  return myFromLabel;
}

KxQListBox *KxQListDefnBox::fromList()
{
  return myFromList;
}

KxQLabel *KxQListDefnBox::toLabel()
{
  return myToLabel;
}

KxQListBox *KxQListDefnBox::toList()
{
  return myToList;
}

KxQPushButton *KxQListDefnBox::addButton()
{
  return myAddButton;
}

KxQPushButton *KxQListDefnBox::removeButton()
{
  return myRemoveButton;
}

int KxQListDefnBox::selectedCount(int list)
{
  QListWidget *box = this->list(list);
  return box != nullptr ? box->selectedItems().size() : 0;
}

void KxQListDefnBox::addButtonClicked()
{
  moveSelected(0, 1);
}

void KxQListDefnBox::removeButtonClicked()
{
  moveSelected(1, 0);
}

void KxQListDefnBox::fromSelectionChanged()
{
  myAddButton->setEnabled(selectedCount(0) > 0);
}

void KxQListDefnBox::toSelectionChanged()
{
  myRemoveButton->setEnabled(selectedCount(1) > 0);
}

void KxQListDefnBox::moveSelected(int source, int destination)
{
  QListWidget *srcBox = list(source);
  QListWidget *destBox = list(destination);
  if (!KXQ_ASSERT(srcBox != NULL, UNIT) || !KXQ_ASSERT(destBox != NULL, UNIT))
    return;
  destBox->clearSelection();
  bool isMoved = false;
  for (int row = srcBox->count() - 1; row >= 0; --row)
  {
    QListWidgetItem *item = srcBox->item(row);
    if (!KXQ_ASSERT(item != NULL, UNIT))
      continue;
    if (!item->isSelected())
      continue;
    srcBox->takeItem(row);
    if (myIsOrdered)
    {
      const int at = orderedRow(destination, item);
      destBox->insertItem(at >= 0 ? at : 0, item);
    }
    else
    {
      destBox->addItem(item);
    }
    isMoved = true;
    const int destRow = destBox->row(item);
    if (destRow < 0)
      continue;
    item->setSelected(true);
    destBox->setCurrentItem(item, QItemSelectionModel::Current);
    if (destination == 1)
    {
      myRemoveButton->setEnabled(true);
      myAddButton->setEnabled(false);
      emit itemAdded(destRow);
    }
    else
    {
      myAddButton->setEnabled(true);
      myRemoveButton->setEnabled(false);
      emit itemRemoved(destRow);
    }
  }
  if (isMoved && destBox->currentItem() != nullptr)
    destBox->scrollToItem(destBox->currentItem());
}

int KxQListDefnBox::orderedRow(int list, QListWidgetItem *item)
{
  QListWidget *box = this->list(list);
  if (!KXQ_ASSERT(box != NULL, UNIT))
    return -1;
  const int at = myOrder.indexOf(item);
  if (myOrder.isEmpty() || at < 0)
    return -1;
  // Rows by item pointer: an item the owner deleted behind the box's back is
  // then never dereferenced, only not found.
  QHash<QListWidgetItem *, int> rowOf;
  for (int row = 0; row < box->count(); ++row)
    rowOf.insert(box->item(row), row);
  // The nearest earlier item that is in the list: the moved one goes after it.
  for (int i = at - 1; i >= 0; --i)
  {
    QListWidgetItem *earlier = myOrder.at(i);
    if (!KXQ_ASSERT(earlier != NULL, UNIT))
      continue;
    if (rowOf.contains(earlier))
      return rowOf.value(earlier) + 1;
  }
  return 0;
}

void KxQListDefnBox::refreshPixmaps()
{
  for (int i = 0; i < 2; ++i)
  {
    QListWidget *box = this->list(i);
    if (!KXQ_ASSERT(box != NULL, UNIT))
      continue;
    for (int row = 0; row < box->count(); ++row)
    {
      KxQListBoxRefreshablePixmap *named =
          dynamic_cast<KxQListBoxRefreshablePixmap *>(box->item(row));
      if (named != nullptr)
        KxQListBox::reloadPixmap(named);
    }
  }
}
