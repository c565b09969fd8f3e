#ifndef KXCLIENTARG_H
#define KXCLIENTARG_H

#include <list>
#include <string>

#include "config/KxConfigArg.h"

class KxNetPacket;

/// Writes configuration parameters into packets and reads them back, in
/// the full, by-parameter, essential and text layouts of the robot
/// protocol. It holds no connection; it only works on the given packet.
/// Every count read is checked against the bytes present, and nested lists
/// deeper than MAX_LIST_DEPTH are refused.
class KxClientArg
{
public:
  enum
  {
    BUFFER_LENGTH = 1024,
    MAX_LIST_DEPTH = 64
  };
  KxClientArg(bool isDisplayHintParsed = false, int lastPriority = 5, int version = 1,
              bool isSingleParam = false);
  virtual ~KxClientArg();

  virtual bool createArg(KxNetPacket *packet, KxConfigArg *arg,
                         std::string *parentPathNameOut = nullptr);
  virtual bool createPacket(const KxConfigArg &arg, KxNetPacket *packet,
                            const char *parentPathName = nullptr);
  virtual bool bufToArgValue(KxNetPacket *packet, KxConfigArg *arg);
  virtual bool argValueToBuf(const KxConfigArg &arg, KxNetPacket *packet);
  virtual int bufToArgType(KxNetPacket *packet);
  virtual bool argTypeToBuf(int argType, KxNetPacket *packet);
  virtual bool bufToEssentialArg(KxNetPacket *packet, const char *argName, KxConfigArg *arg);
  virtual bool argTextToBuf(const KxConfigArg &arg, KxNetPacket *packet);
  virtual bool addArgTextToPacket(const KxConfigArg &arg, KxNetPacket *packet);
  virtual bool addArgListToPacket(const std::list<KxConfigArg *> &argPath, KxNetPacket *packet);
  virtual bool addListBeginToPacket(const KxConfigArg *listArg, KxNetPacket *packet);
  virtual bool addListEndToPacket(const KxConfigArg *listArg, KxNetPacket *packet);

  bool createArgByParam(KxNetPacket *packet, KxConfigArg **argOut, std::string *parentPathNameOut,
                        int *childCountOut, std::string *sectionNameOut, std::string *listNameOut,
                        int *depthOut);
  bool createPacketByParam(const KxConfigArg &arg, KxNetPacket *packet, const char *parentPathName,
                           unsigned int *childCountOut, std::string sectionName,
                           std::string listName, unsigned int depth);
  static bool isSendableType(const KxConfigArg &arg, bool isIncludeSeparators = true);

protected:
  bool readArg(KxNetPacket *packet, KxConfigArg *arg, std::string *parentPathNameOut, int depth);
  /// Name, description, priority (clamped) and type letter (upper case)
  /// that every entry starts with; caller names the call in log lines.
  bool readHead(KxNetPacket *packet, const char *caller, bool logShort, std::string *name,
                std::string *desc, int *priority, char *letter);
  bool readValue(KxNetPacket *packet, char letter, const char *name, const char *desc, bool byParam,
                 KxConfigArg *arg, long long values[3], int *precision, int *childCount);
  bool writeValue(const KxConfigArg &arg, KxNetPacket *packet, bool byParam, int depth);
  /// One entry of the full layout, nested list members included.
  bool writeEntry(const KxConfigArg &arg, KxNetPacket *packet, const char *parentPath, int depth);
  void writeHead(const KxConfigArg &arg, KxNetPacket *packet);
  void writeWidthAndName(const KxConfigArg &arg, KxNetPacket *packet);
  KxConfigArg makeWidthArg(char letter, const char *name, const char *desc,
                           const long long values[3], int width);
  char typeLetter(const KxConfigArg &arg) const;
  bool valueText(const KxConfigArg &arg);
  bool readEssentialValue(KxNetPacket *packet, KxConfigArg *arg, int depth);
  bool writeEssentialValue(const KxConfigArg &arg, KxNetPacket *packet, int depth);
  void clearBuffers();

  bool myIsDisplayHintParsed;
  int myLastPriority;
  int myVersion;
  bool myIsSingleParam;
  char myVal[BUFFER_LENGTH];
  char myDisplayBuf[BUFFER_LENGTH];
  char myExtraBuf[BUFFER_LENGTH];
  char myParentPathNameBuf[BUFFER_LENGTH];
};

#endif
