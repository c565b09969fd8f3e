#ifndef KXQCLIENTCONFIGDATASENDVISITORV2_H
#define KXQCLIENTCONFIGDATASENDVISITORV2_H

#include "KxQClient/KxQClientConfigDataSendVisitorBase.h"

/// Saves with "setConfigByParamsV2": a record per section, a packet per
/// parameter and list member, then an empty packet.
class KxQClientConfigDataSendVisitorV2 : public KxQClientConfigDataSendVisitorBase
{
public:
  explicit KxQClientConfigDataSendVisitorV2(KxClientBase *client);
  ~KxQClientConfigDataSendVisitorV2() override;

  bool startSendSection(KxConfigArg *section) override;
  void endSendSection() override;
  bool visitParamArg(KxConfigArg *arg) override;
  bool writeParam(KxConfigArg *arg) override;
};

#endif // KXQCLIENTCONFIGDATASENDVISITORV2_H
