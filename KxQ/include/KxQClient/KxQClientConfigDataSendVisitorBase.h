#ifndef KXQCLIENTCONFIGDATASENDVISITORBASE_H
#define KXQCLIENTCONFIGDATASENDVISITORBASE_H

#include "KxQArgModel/KxQArgModelAbstractVisitor.h"

#include <QByteArray>
#include <QList>
#include <QString>

class KxClientArg;
class KxClientBase;
class KxConfigArg;
class KxNetPacket;

/// Sends a configuration to a robot while walking a copy of its parameter
/// model: categories, sections, parameters and list members, depth first.
/// Any part that cannot be sent clears success, which the caller reports.
class KxQClientConfigDataSendVisitorBase : public KxQArgModelAbstractVisitor
{
public:
  enum
  {
    PACKET_SIZE = 32005
  };

  KxQClientConfigDataSendVisitorBase(KxClientBase *client, int version, const char *requestName);
  ~KxQClientConfigDataSendVisitorBase() override;

  bool isModelChanged() override;
  bool visitArgData(const QModelIndex &index) override;
  /// The same for a parameter walked without a model.
  bool visitArg(KxConfigArg *arg);

  /// Sends what closes the save.
  virtual void finalize();
  virtual bool startSendSection(KxConfigArg *section) = 0;
  virtual void endSendSection() = 0;
  virtual bool visitParamArg(KxConfigArg *arg) = 0;
  virtual bool writeParam(KxConfigArg *arg) = 0;
  virtual bool sendPacket();

  bool isSuccess() const { return myIsSuccess; }
  const char *requestName() const { return myRequestName.constData(); }

protected:
  /// Ancestors above the parameter's parent, at most 10: 1 for a parameter
  /// of a section, 2 for a member of its list.
  static int depthOf(const KxConfigArg *arg);
  /// Before a parameter is written: false (success cleared) without a
  /// parameter or a writer; isSendable false for types that do not travel.
  bool checkWritable(KxConfigArg *arg, bool *isSendable);

  QByteArray mySectionName;
  QByteArray myCurrentCategory;
  KxClientArg *myClientArg;
  KxClientBase *myClient;
  KxNetPacket *myNetPacket;
  int myVersion;
  QByteArray myRequestName;
  bool myIsSuccess;
  QList<QByteArray> myNamesSent;
  QByteArray myLogPrefix;
};

#endif // KXQCLIENTCONFIGDATASENDVISITORBASE_H
