// The configuration send visitors: the common walk, the section protocols
// and the by-parameter protocol.

#include "KxQClient/KxQClientConfigDataSendVisitorBase.h"
#include "KxQClient/KxQClientConfigDataSendVisitorV1.h"
#include "KxQClient/KxQClientConfigDataSendVisitorV2.h"

#include "KxQCore/KxQGlobal.h"

#include "base/KxLog.h"
#include "config/KxConfigArg.h"
#include "net/KxClientArg.h"
#include "net/KxClientBase.h"
#include "net/KxNetPacket.h"

#include <QtDebug>

namespace
{
const char *UNIT = "KxQClient/KxQClientConfigDataSendVisitor";
const int MAX_DEPTH = 10;
} // namespace

// ---------------------------------------------------------------------------
// Common walk

KxQClientConfigDataSendVisitorBase::KxQClientConfigDataSendVisitorBase(KxClientBase *client,
                                                                       int version,
                                                                       const char *requestName)
    : myClientArg(nullptr), myClient(client), myNetPacket(new KxNetPacket(PACKET_SIZE)),
      myVersion(version), myRequestName(requestName), myIsSuccess(true)
{
  myLogPrefix = (client != nullptr ? QByteArray::fromStdString(client->getHost()) : QByteArray()) +
                "[SetConfig]";
  KxLog::log(KxLog::Normal, "%s::Starting Configuration Save", myLogPrefix.constData());
}

KxQClientConfigDataSendVisitorBase::~KxQClientConfigDataSendVisitorBase()
{
  delete myClientArg;
  delete myNetPacket;
  KxLog::log(KxLog::Normal, "%s::Completed Configuration Save, success = %i",
             myLogPrefix.constData(), int(myIsSuccess));
}

bool KxQClientConfigDataSendVisitorBase::isModelChanged()
{
  return false;
}

int KxQClientConfigDataSendVisitorBase::depthOf(const KxConfigArg *arg)
{
  int depth = 0;
  const KxConfigArg *above = arg->getParent();
  while (above != nullptr && above->getParent() != nullptr && depth < MAX_DEPTH)
  {
    ++depth;
    above = above->getParent();
  }
  return depth;
}

bool KxQClientConfigDataSendVisitorBase::visitArgData(const QModelIndex &index)
{
  return visitArg(static_cast<KxConfigArg *>(index.internalPointer()));
}

bool KxQClientConfigDataSendVisitorBase::visitArg(KxConfigArg *arg)
{
  if (!KXQ_ASSERT_TEXT(arg != nullptr, "arg != NULL", UNIT))
  {
    myIsSuccess = false;
    return false;
  }
  const KxConfigArg *parent = arg->getParent();
  if (parent == nullptr)
    myCurrentCategory = arg->getName();
  else if (parent->getParent() == nullptr)
  {
    if (!myCurrentCategory.isEmpty())
    {
      endSendSection();
      mySectionName = arg->getName();
      startSendSection(arg);
    }
  }
  else
    visitParamArg(arg);
  return true;
}

bool KxQClientConfigDataSendVisitorBase::checkWritable(KxConfigArg *arg, bool *isSendable)
{
  *isSendable = false;
  if (!KXQ_ASSERT_TEXT(arg != nullptr && myClientArg != nullptr,
                       "(myNetPacket != NULL) && (arg != NULL) && (myClientArg != NULL)", UNIT))
  {
    myIsSuccess = false;
    return false;
  }
  *isSendable = KxClientArg::isSendableType(*arg, true);
  return true;
}

bool KxQClientConfigDataSendVisitorBase::sendPacket()
{
  if (!KXQ_ASSERT_TEXT(myClient != nullptr, "myClient != NULL", UNIT))
    return false;
  return myClient->requestOnce(myRequestName.constData(), myNetPacket, false);
}

void KxQClientConfigDataSendVisitorBase::finalize()
{
  // A save with a part missing gets no end: the robot keeps its
  // configuration and the caller reports the failure.
  if (!myIsSuccess)
    return;
  myNetPacket->empty();
  myIsSuccess = sendPacket();
  if (!myIsSuccess)
    qDebug() << "KxQClientConfigDataSendVisitorBase::finalize()"
             << "error sending section" << mySectionName;
}

// ---------------------------------------------------------------------------
// By parameter

KxQClientConfigDataSendVisitorV2::KxQClientConfigDataSendVisitorV2(KxClientBase *client)
    : KxQClientConfigDataSendVisitorBase(client, 6, "setConfigByParamsV2")
{
}

KxQClientConfigDataSendVisitorV2::~KxQClientConfigDataSendVisitorV2() = default;

bool KxQClientConfigDataSendVisitorV2::startSendSection(KxConfigArg *section)
{
  if (!KXQ_ASSERT_TEXT(section != nullptr && !myCurrentCategory.isEmpty(),
                       "(myNetPacket != NULL) && (section != NULL) && (myCurrentCategory != NULL)",
                       UNIT))
  {
    myIsSuccess = false;
    return false;
  }
  myNetPacket->empty();
  myNamesSent.clear();
  myNetPacket->byteToBuf('S');
  myNetPacket->strToBuf(section->getName());
  myNetPacket->strToBuf(section->getDescription());
  myNetPacket->strToBuf(myCurrentCategory.constData());
  myNetPacket->uByte2ToBuf(1);
  const bool isSent = myNetPacket->isValid() && sendPacket();
  if (!isSent)
    myIsSuccess = false;
  KxLog::log(KxLog::Normal, "%s::Writing Category %s Section %s, success = %i",
             myLogPrefix.constData(), myCurrentCategory.constData(), section->getDisplayName(),
             int(isSent));
  delete myClientArg;
  myClientArg = new KxClientArg(true, 5, 6, false);
  return true;
}

void KxQClientConfigDataSendVisitorV2::endSendSection() {}

bool KxQClientConfigDataSendVisitorV2::visitParamArg(KxConfigArg *arg)
{
  const int depth = depthOf(arg);
  if (depth == 1)
  {
    const int type = arg->getType();
    if (type == KxConfigArg::DESCRIPTION_HOLDER || type == KxConfigArg::STRING_HOLDER ||
        type == KxConfigArg::SEPARATOR)
      return true;
    if (myNamesSent.contains(QByteArray(arg->getName())))
      return true;
  }
  myNamesSent.append(QByteArray(arg->getName()));
  if (!writeParam(arg))
    myIsSuccess = false;
  return true;
}

bool KxQClientConfigDataSendVisitorV2::writeParam(KxConfigArg *arg)
{
  bool isSendable = false;
  if (!checkWritable(arg, &isSendable))
    return false;
  if (!isSendable)
    return true;
  myNetPacket->empty();
  myNetPacket->byteToBuf('P');
  const int depth = depthOf(arg);
  if (depth <= 0)
  {
    KxLog::log(KxLog::Normal, "%s::Invalid param %s at depth %d", myLogPrefix.constData(),
               arg->getName(), depth);
    return true;
  }
  const std::string listName = depth > 1 ? std::string(arg->getParent()->getName()) : "";
  unsigned int childCount = 0;
  const bool isWritten = myClientArg->createPacketByParam(*arg, myNetPacket, nullptr, &childCount,
                                                          mySectionName.toStdString(), listName,
                                                          static_cast<unsigned int>(depth));
  KxLog::log(KxLog::Normal, "%s::Writing Param %s Depth %d", myLogPrefix.constData(),
             arg->getDisplayName(), depth);
  // A parameter that does not fit or does not reach the robot is not
  // dropped silently: the save fails.
  if (!isWritten || !myNetPacket->isValid())
  {
    KxLog::log(KxLog::Terse, "%s::Param %s could not be written", myLogPrefix.constData(),
               arg->getName());
    return false;
  }
  return sendPacket();
}

// ---------------------------------------------------------------------------
// By section, or whole

namespace
{
const char *v1Request(KxClientBase *client, int *version)
{
  if (client != nullptr && client->dataExists("setConfigBySectionsV2"))
  {
    *version = 2;
    return "setConfigBySectionsV2";
  }
  if (client != nullptr && client->dataExists("setConfigBySections"))
  {
    *version = 1;
    return "setConfigBySections";
  }
  *version = 0;
  return "setConfig";
}

int v1Version(KxClientBase *client)
{
  int version = 0;
  v1Request(client, &version);
  return version;
}

const char *v1Name(KxClientBase *client)
{
  int version = 0;
  return v1Request(client, &version);
}
} // namespace

KxQClientConfigDataSendVisitorV1::KxQClientConfigDataSendVisitorV1(KxClientBase *client)
    : KxQClientConfigDataSendVisitorBase(client, v1Version(client), v1Name(client)),
      myIsSendBySection(myVersion != 0), myIsSectionOpen(false)
{
  myClientArg = new KxClientArg(true, 5, myVersion, false);
}

KxQClientConfigDataSendVisitorV1::~KxQClientConfigDataSendVisitorV1() = default;

bool KxQClientConfigDataSendVisitorV1::startSendSection(KxConfigArg *section)
{
  if (!KXQ_ASSERT_TEXT(section != nullptr, "(myNetPacket != NULL) && (section != NULL)", UNIT))
  {
    myIsSuccess = false;
    return false;
  }
  myNetPacket->strToBuf("Section");
  myNetPacket->strToBuf(section->getName());
  myIsSectionOpen = true;
  return true;
}

void KxQClientConfigDataSendVisitorV1::endSendSection()
{
  if (myIsSendBySection && myIsSectionOpen)
  {
    if (!myNetPacket->isValid() || !sendPacket())
    {
      myIsSuccess = false;
      qDebug() << "KxQClientConfigDataSendVisitorV1::endSendSection()"
               << "error sending section" << mySectionName;
    }
    myNetPacket->empty();
  }
  myIsSectionOpen = false;
}

bool KxQClientConfigDataSendVisitorV1::visitParamArg(KxConfigArg *arg)
{
  // A list is written with its members; the member rows that follow are
  // not written a second time.
  if (depthOf(arg) > 1)
    return true;
  return writeParam(arg);
}

bool KxQClientConfigDataSendVisitorV1::writeParam(KxConfigArg *arg)
{
  bool isSendable = false;
  if (!checkWritable(arg, &isSendable))
    return false;
  if (!isSendable)
    return true;
  if (!myClientArg->addArgTextToPacket(*arg, myNetPacket) || !myNetPacket->isValid())
  {
    qDebug() << "KxQClientConfigDataSendVisitor error sending" << arg->getName();
    myIsSuccess = false;
  }
  return true;
}

void KxQClientConfigDataSendVisitorV1::finalize()
{
  if (myIsSendBySection)
  {
    endSendSection();
    KxQClientConfigDataSendVisitorBase::finalize();
    return;
  }
  // The whole configuration travels in this one packet.
  if (!myIsSuccess)
    return;
  myIsSuccess = myNetPacket->isValid() && sendPacket();
}
