#include "KxQGui/KxQListBox.h"

#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQListBoxRefreshablePixmap.h"

namespace
{
const char *UNIT = "KxQGui/KxQListBox";
} // namespace

KxQListBox::KxQListBox(QWidget *parent, const char *name, Qt::WindowFlags flags)
    : QListWidget(parent), myIsConnected(false)
{
  setWindowFlags(flags);
  if (name != nullptr)
    setObjectName(QString::fromLatin1(name));
  setContextMenuPolicy(Qt::CustomContextMenu);
}

KxQListBox::~KxQListBox() = default;

void KxQListBox::insertPixmapItem(const QString &pixmapName, const QString &pixmapRelativePath,
                                  const QString &text, int index)
{
  connectIconPath();
  const QPixmap pixmap = KxQEnv::getIt()->pixmap(pixmapName, pixmapRelativePath);
  KxQListBoxRefreshablePixmap *item =
      new KxQListBoxRefreshablePixmap(pixmap, pixmapName, pixmapRelativePath);
  item->setText(text);
  insertItem(index, item);
}

void KxQListBox::insertPixmapItem(const QString &pixmapName, const QString &pixmapRelativePath,
                                  int index)
{
  insertPixmapItem(pixmapName, pixmapRelativePath, QString(""), index);
}

void KxQListBox::changePixmapItem(const QString &pixmapName, const QString &pixmapRelativePath,
                                  const QString &text, int index)
{
  QListWidgetItem *pixmapItem = item(index);
  if (!KXQ_ASSERT(pixmapItem != NULL, UNIT))
    return;
  removeItemWidget(pixmapItem);
  insertPixmapItem(pixmapName, pixmapRelativePath, text, index);
}

void KxQListBox::changePixmapItem(const QString &pixmapName, const QString &pixmapRelativePath,
                                  int index)
{
  changePixmapItem(pixmapName, pixmapRelativePath, QString(""), index);
}

void KxQListBox::updateItem(QListWidgetItem *item)
{
  if (item != nullptr)
    viewport()->update(visualItemRect(item));
}

void KxQListBox::reloadPixmap(KxQListBoxRefreshablePixmap *item)
{
  item->setIcon(QIcon(KxQEnv::getIt()->pixmap(item->pixmapName(), item->pixmapRelativePath())));
}

void KxQListBox::refreshPixmaps()
{
  const int row = currentRow();
  for (int i = 0; i < count(); ++i)
  {
    KxQListBoxRefreshablePixmap *named = dynamic_cast<KxQListBoxRefreshablePixmap *>(item(i));
    if (named != nullptr)
      reloadPixmap(named);
  }
  setCurrentRow(row);
}

void KxQListBox::refreshHighlighted()
{
  emit activated(currentIndex());
}

void KxQListBox::connectIconPath()
{
  if (myIsConnected)
    return;
  myIsConnected = true;
  connect(KxQEnv::getIt(), SIGNAL(iconPathChanged()), this, SLOT(refreshPixmaps()));
}
