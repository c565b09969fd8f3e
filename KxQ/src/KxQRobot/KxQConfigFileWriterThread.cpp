#include "KxQRobot/KxQConfigFileWriterThread.h"

#include "KxQRobot/KxQConfigData.h"

#include "config/KxConfig.h"

#include <list>
#include <string>

KxQConfigFileWriterThread::KxQConfigFileWriterThread(KxQConfigData *configData)
    : KxQConfigFileHelperThread(configData, KxQConfigData::SAVE_TO_FILE_COMPLETE_CODE)
{
  setObjectName(QStringLiteral("KxQConfigFileWriterThread"));
}

KxQConfigFileWriterThread::~KxQConfigFileWriterThread()
{
  // Joined here, while run() still reaches this class's file action.
  handleQuit();
  wait();
}

bool KxQConfigFileWriterThread::doFileAction()
{
  KxConfig config(nullptr, false, false, false, true);
  myCloneConfigData->copyToConfig(&config, false);
  std::list<std::string> sections;
  for (const QByteArray &section : mySections)
    sections.push_back(section.toStdString());
  const bool isWritten = config.writeFile(myFileName.constData(), false, nullptr, false,
                                          sections.empty() ? nullptr : &sections, myFirstPriority,
                                          myLastPriority, false);
  if (!isWritten)
  {
    // The system's reason ("Permission denied") is what the user can act on.
    QString text = tr("An unexpected error occurred when saving the file.");
    if (!config.getWriteReason().empty())
      text += QLatin1Char('\n') + QString::fromLocal8Bit(config.getWriteReason().c_str());
    setError(text);
  }
  return isWritten;
}
