#include "KxQClient/KxQLocalFileData.h"

#include "KxQCore/KxQGlobal.h"

#include <QDir>

KxQLocalFileData::KxQLocalFileData(QObject *parent, const char *objectName)
    : KxQFileData(parent, objectName)
{
}

KxQLocalFileData::~KxQLocalFileData() = default;

int KxQLocalFileData::robotId() const
{
  return KxQ::NULL_ROBOT_ID;
}

QString KxQLocalFileData::filePathName()
{
  return QDir::toNativeSeparators(myFileInfo.filePath());
}

QString KxQLocalFileData::dirName()
{
  return KxQ::pathDirName(myFileInfo.filePath());
}

QString KxQLocalFileData::fileName()
{
  return myFileInfo.fileName();
}

bool KxQLocalFileData::isFile()
{
  return myFileInfo.isFile();
}

bool KxQLocalFileData::isDir()
{
  return myFileInfo.isDir();
}

QDateTime KxQLocalFileData::lastModified()
{
  return myFileInfo.lastModified();
}

QDateTime KxQLocalFileData::lastRead()
{
  return myFileInfo.lastRead();
}

qint64 KxQLocalFileData::size()
{
  return myFileInfo.size();
}

KxQFileData *KxQLocalFileData::clone()
{
  KxQLocalFileData *copy = new KxQLocalFileData();
  copy->blockSignals(true);
  copy->setFile(myFileInfo.filePath());
  return copy;
}

void KxQLocalFileData::setFile(const QString &filePathName)
{
  myFileInfo.setFile(filePathName);
  setInitialized(true);
  postSubjectChanged();
}

void KxQLocalFileData::refresh()
{
  myFileInfo.refresh();
}
