#include "KxQGui/KxQTableFileItem.h"

#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQFileData.h"

KxQTableFileItem::KxQTableFileItem(KxQFileData *fileData, int type)
    : QTableWidgetItem(type), myFileData(fileData), myIsDir(false)
{
  if (fileData == nullptr)
    return;
  myIsDir = fileData->isDir();
  myName = fileData->fileName();
  setText(myName);
  if (myIsDir)
    setIcon(QIcon(KxQEnv::getIt()->pixmap("folder.png", "file/")));
}

KxQTableFileItem::~KxQTableFileItem() = default;

KxQFileData *KxQTableFileItem::fileData() const
{
  return myFileData.data();
}

QString KxQTableFileItem::sortText() const
{
  return (myIsDir ? QStringLiteral("0") : QStringLiteral("1")) + myName;
}

bool KxQTableFileItem::operator<(const QTableWidgetItem &other) const
{
  const KxQTableFileItem *item = dynamic_cast<const KxQTableFileItem *>(&other);
  if (item == nullptr)
    return QTableWidgetItem::operator<(other);
  if (myIsDir != item->myIsDir)
    return myIsDir;
  return QString::localeAwareCompare(myName, item->myName) < 0;
}
