#ifndef KXQCLIENTCONFIGDATASENDVISITORV1_H
#define KXQCLIENTCONFIGDATASENDVISITORV1_H

#include "KxQClient/KxQClientConfigDataSendVisitorBase.h"

/// Saves with the section protocols: "setConfigBySectionsV2" or
/// "setConfigBySections" (one packet of texts per section, then an empty
/// one) or "setConfig" (one packet holding every section).
class KxQClientConfigDataSendVisitorV1 : public KxQClientConfigDataSendVisitorBase
{
public:
  explicit KxQClientConfigDataSendVisitorV1(KxClientBase *client);
  ~KxQClientConfigDataSendVisitorV1() override;

  void finalize() override;
  bool startSendSection(KxConfigArg *section) override;
  void endSendSection() override;
  bool visitParamArg(KxConfigArg *arg) override;
  bool writeParam(KxConfigArg *arg) override;

private:
  bool myIsSendBySection;
  bool myIsSectionOpen;
};

#endif // KXQCLIENTCONFIGDATASENDVISITORV1_H
