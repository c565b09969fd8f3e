#ifndef KXQCLIENTROBOTCOMMANDERCONNECTION_H
#define KXQCLIENTROBOTCOMMANDERCONNECTION_H

#include "KxQClient/KxQClientRobotCommander.h"

#include <map>
#include <string>

/// What a commander knows of the connection it is bound to; made fresh for
/// every connection.
struct KxQClientRobotCommander::Connection
{
  unsigned char myKey[16] = {};
  std::map<int, std::string> myNames;
  std::map<int, std::string> mySecondNames;
  std::map<int, bool> myAvailable;
  std::map<int, bool> myEnabled;
  /// The mode each command belongs to.
  std::map<int, std::string> myModes;
  std::string myActiveMode;
  bool myIsLocked = false;
  bool myIsWillUnlock = true;
  bool myIsTrace = false;
  // The last ratio drive sent, to tell repeats.
  bool myHasLastDrive = false;
  double myLastDrive[4] = {};
  bool myIsRepeatLogged = false;
};

#endif // KXQCLIENTROBOTCOMMANDERCONNECTION_H
