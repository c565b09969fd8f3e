#ifndef FWECMDCONFIG_H
#define FWECMDCONFIG_H

#include "FWECommand/FWECommand.h"

#include <QMetaObject>
#include <QPointer>
#include <QStringList>

#include <memory>

class FWECmdMarkConfigModified;
class KxConfig;
class KxQConfigData;

/// Loads a configuration file (or some of its sections) into a
/// configuration model; undo puts the model's earlier contents back.
class FWECmdConfigLoad : public FWECommand
{
public:
  FWECmdConfigLoad(QObject *configData, const QString &filePath, int loadWholeFile,
                   const QStringList &sectionNames);
  ~FWECmdConfigLoad() override;
  void execute() override;
  void unexecute() override;

private:
  void restore();

  QString myFilePath;
  int myLoadWholeFile;
  QStringList mySectionNames;
  std::unique_ptr<KxConfig> myOriginalKxConfig;
  QPointer<KxQConfigData> myConfigDataPtr;
  /// While a load this command started is still being read, an undo is
  /// repeated when the reader is done, or the read would overwrite it.
  bool myIsLoadPending;
  bool myIsRestoreDue;
  QMetaObject::Connection myLoadDone;
};

/// Marks a configuration window modified, in step with a map change that
/// touches an object its configuration refers to.
class FWECmdConfigUpdate : public FWECommand
{
public:
  FWECmdConfigUpdate(const QString &description, QObject *configWindow);
  ~FWECmdConfigUpdate() override;
  void execute() override;
  void unexecute() override;

  const FWECmdMarkConfigModified *marker() const { return myMarker; }

private:
  /// The marker's position on the window's stack; -1 when it is not there.
  int markerIndex() const;

  QString myDescription;
  QPointer<QObject> myConfigWindowPtr;
  FWECmdMarkConfigModified *myMarker;
};

/// A command that changes nothing: on a stack it makes the stack unclean.
class FWECmdMarkConfigModified : public FWECommand
{
public:
  explicit FWECmdMarkConfigModified(const QString &text);
  ~FWECmdMarkConfigModified() override;
};

#endif // FWECMDCONFIG_H
