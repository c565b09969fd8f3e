#ifndef KXCLIENTDATA_H
#define KXCLIENTDATA_H

#include <list>
#include <string>

#include "base/KxFunctor.h"
#include "base/KxFunctorList.h"
#include "base/KxMutex.h"
#include "config/KxArgumentBuilder.h"

class KxNetPacket;

/// One entry of a robot server's data list: name, command number,
/// descriptions, command group, data flags and the handlers of its replies.
class KxClientData
{
public:
  KxClientData(const char *name, const char *description, unsigned int command,
               KxFunctor1<KxNetPacket *> *functor = nullptr);
  virtual ~KxClientData();
  KxClientData(const KxClientData &) = delete;
  KxClientData &operator=(const KxClientData &) = delete;

  const char *getName() const { return myName.c_str(); }
  const char *getDescription() const { return myDescription.c_str(); }
  unsigned int getCommand() const { return myCommand; }
  const char *getArgumentDescription() const { return myArgumentDescription.c_str(); }
  const char *getReturnDescription() const { return myReturnDescription.c_str(); }
  const char *getCommandGroup() const { return myCommandGroup.c_str(); }

  void setArgumentDescription(const char *text) { myArgumentDescription = text ? text : ""; }
  void setReturnDescription(const char *text) { myReturnDescription = text ? text : ""; }
  void setCommandGroup(const char *text) { myCommandGroup = text ? text : ""; }

  /// Appends the '|'-separated items of flags; null does nothing.
  void setDataFlagsString(const char *flags);
  /// The data flags joined with '|'.
  std::string getDataFlagsString();
  bool hasDataFlag(const char *flag);

  typedef KxFunctorList<KxFunctor1<KxNetPacket *>> HandlerList;

  /// Appends a handler; a null one is not added.
  void addFunctor(KxFunctor1<KxNetPacket *> *functor);
  /// Removes every occurrence of the functor. Once it has returned, a
  /// round of calls on another thread no longer calls the functor.
  void remFunctor(KxFunctor1<KxNetPacket *> *functor);
  bool hasFunctors();
  void clearFunctors();
  /// The handlers, for a round of calls (HandlerList::forEach).
  HandlerList &getHandlers() { return myHandlers; }

private:
  std::string myName;
  std::string myDescription;
  unsigned int myCommand;
  std::string myArgumentDescription;
  std::string myReturnDescription;
  std::string myCommandGroup;
  KxMutex myDataMutex;
  KxArgumentBuilder myDataFlags;
  HandlerList myHandlers;
};

#endif
