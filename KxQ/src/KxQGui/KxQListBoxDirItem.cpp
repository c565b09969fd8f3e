#include "KxQGui/KxQListBoxDirItem.h"

#include "KxQCore/KxQEnv.h"

KxQListBoxDirItem::KxQListBoxDirItem(const QString &path, int index, QListWidget *list, int type,
                                     QChar separator)
    : QListWidgetItem(list, type), myPath(path), myIndex(index)
{
  setIcon(QIcon(KxQEnv::getIt()->pixmap(index != 0 ? "folder.png" : "drive.png", "file/")));
  QString stripped = path;
  if (stripped.endsWith(separator))
    stripped.chop(1);
  if (stripped.isEmpty())
  {
    setText(QString(separator));
    return;
  }
  const int depth = stripped.count(separator);
  const int last = stripped.lastIndexOf(separator);
  setText(QString(4 * depth, QLatin1Char(' ')) + stripped.mid(last + 1));
}

KxQListBoxDirItem::~KxQListBoxDirItem() = default;

QString KxQListBoxDirItem::path() const
{
  return myPath;
}

int KxQListBoxDirItem::index() const
{
  return myIndex;
}
