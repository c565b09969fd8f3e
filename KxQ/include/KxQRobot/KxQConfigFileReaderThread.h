#ifndef KXQCONFIGFILEREADERTHREAD_H
#define KXQCONFIGFILEREADERTHREAD_H

#include "KxQRobot/KxQConfigFileHelperThread.h"

/// Reads a configuration file into a configuration data: the snapshot gives
/// the core configuration its sections and types, the file its values.
class KxQConfigFileReaderThread : public KxQConfigFileHelperThread
{
  Q_OBJECT

public:
  explicit KxQConfigFileReaderThread(KxQConfigData *configData);
  ~KxQConfigFileReaderThread() override;

  bool doFileAction() override;
};

#endif // KXQCONFIGFILEREADERTHREAD_H
