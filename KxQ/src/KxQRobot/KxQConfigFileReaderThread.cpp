#include "KxQRobot/KxQConfigFileReaderThread.h"

#include "KxQRobot/KxQConfigData.h"

#include "config/KxConfig.h"

#include <QtDebug>

#include <list>
#include <string>

KxQConfigFileReaderThread::KxQConfigFileReaderThread(KxQConfigData *configData)
    : KxQConfigFileHelperThread(configData, KxQConfigData::LOAD_FROM_FILE_COMPLETE_CODE)
{
  setObjectName(QStringLiteral("KxQConfigFileReaderThread"));
}

KxQConfigFileReaderThread::~KxQConfigFileReaderThread()
{
  // Joined here, while run() still reaches this class's file action.
  handleQuit();
  wait();
}

bool KxQConfigFileReaderThread::doFileAction()
{
  // The sections were judged editable when the action was prepared.
  std::list<std::string> sections;
  for (const QByteArray &section : mySections)
    sections.push_back(section.toStdString());
  KxConfig config(nullptr, false, false, false, true);
  myCloneConfigData->copyToConfig(&config, false);
  const bool isParsed = config.parseFile(
      myFileName.constData(), true, false, myErrorBuffer, sizeof(myErrorBuffer),
      myHasSectionList ? &sections : nullptr, myFirstPriority, myLastPriority, nullptr);
  if (!isParsed)
    return false;
  const bool isCopied = myConfigData->copyFromConfig(&config, true);
  if (!isCopied)
    qDebug("KxQConfigFileReaderThread::doFileAction() failed to copy KxConfig to KxQConfigData.");
  return isCopied;
}
