#include "KxQGui/KxQComboBox.h"

#include "KxQCore/KxQEnv.h"

#include <QKeyEvent>

KxQComboBox::KxQComboBox(QWidget *parent, const char *name) : QComboBox(parent)
{
  init(name);
}

KxQComboBox::KxQComboBox(bool editable, QWidget *parent, const char *name) : QComboBox(parent)
{
  setEditable(editable);
  init(name);
}

KxQComboBox::~KxQComboBox() = default;

void KxQComboBox::init(const char *name)
{
  myIsRefreshConnected = false;
  setObjectName(name != nullptr ? QString::fromLatin1(name) : QString(""));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void KxQComboBox::insertPixmapItem(const QString &pixmapName, const QString &pixmapRelativePath,
                                   bool hasText, const QString &text)
{
  QObject *receiver = nullptr;
  if (!myIsRefreshConnected)
  {
    receiver = this;
    myIsRefreshConnected = true;
  }
  const QPixmap pixmap =
      KxQEnv::getIt()->pixmap(pixmapName, pixmapRelativePath, receiver,
                              receiver != nullptr ? SLOT(refreshPixmaps()) : nullptr);
  const int row = count();
  addItem(QIcon(pixmap), hasText ? text : QString(""));
  // The names live with the item, so removing it removes them too.
  setItemData(row, pixmapName, PIXMAP_NAME_ROLE);
  setItemData(row, pixmapRelativePath, PIXMAP_PATH_ROLE);
  setItemData(row, hasText, PIXMAP_HAS_TEXT_ROLE);
  setItemData(row, hasText ? text : QString(""), PIXMAP_TEXT_ROLE);
}

void KxQComboBox::insertPixmapItem(const QString &pixmapName, const QString &pixmapRelativePath,
                                   const QString &text)
{
  insertPixmapItem(pixmapName, pixmapRelativePath, true, text);
}

void KxQComboBox::insertPixmapItem(const QString &pixmapName, const QString &pixmapRelativePath)
{
  insertPixmapItem(pixmapName, pixmapRelativePath, false, QString(""));
}

void KxQComboBox::refreshPixmaps()
{
  for (int row = 0; row < count(); ++row)
  {
    const QVariant name = itemData(row, PIXMAP_NAME_ROLE);
    if (!name.isValid())
      continue;
    const QPixmap pixmap =
        KxQEnv::getIt()->pixmap(name.toString(), itemData(row, PIXMAP_PATH_ROLE).toString());
    if (itemData(row, PIXMAP_HAS_TEXT_ROLE).toBool())
      setItemText(row, itemData(row, PIXMAP_TEXT_ROLE).toString());
    setItemIcon(row, QIcon(pixmap));
  }
}

void KxQComboBox::keyPressEvent(QKeyEvent *event)
{
  if (event == nullptr)
    return;
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
    emit returnPressed();
  QComboBox::keyPressEvent(event);
}
