#ifndef KXQCONFIGFILEWRITERTHREAD_H
#define KXQCONFIGFILEWRITERTHREAD_H

#include "KxQRobot/KxQConfigFileHelperThread.h"

/// Writes a configuration data's snapshot to a configuration file (replaced
/// atomically by the core writer).
class KxQConfigFileWriterThread : public KxQConfigFileHelperThread
{
  Q_OBJECT

public:
  explicit KxQConfigFileWriterThread(KxQConfigData *configData);
  ~KxQConfigFileWriterThread() override;

  bool doFileAction() override;
};

#endif // KXQCONFIGFILEWRITERTHREAD_H
