#ifndef KXCLIENTFILELISTER_H
#define KXCLIENTFILELISTER_H

#include <list>
#include <string>

#include "base/KxFunctor.h"
#include "base/KxFunctorList.h"
#include "base/KxMutex.h"
#include "net/KxClientFileListerItem.h"

class KxClientBase;
class KxNetPacket;

/// Lists directories of a robot ("getDirListing" or, when offered,
/// "getDirListingMultiplePackets") and moves around in them. Paths are
/// relative to the robot's top file directory and keep the robot's
/// separators. Results go to the update callbacks: 0 for a complete listing,
/// -1 when the reply named another directory, -4 for a malformed reply,
/// otherwise the server's code.
class KxClientFileLister
{
public:
  enum
  {
    DIR_LENGTH = 2048,
    /// The most entries one listing may hold: as many as a one-packet
    /// reply can count of either kind. A longer listing fails.
    MAX_LISTING_ENTRIES = 65535
  };
  /// The most name text one listing may hold (255 bytes a name for the
  /// most entries). A listing with more fails.
  static constexpr size_t MAX_LISTING_NAME_BYTES = 16 * 1024 * 1024;
  explicit KxClientFileLister(KxClientBase *client);
  virtual ~KxClientFileLister();
  KxClientFileLister(const KxClientFileLister &) = delete;
  KxClientFileLister &operator=(const KxClientFileLister &) = delete;

  void changeToTopDir();
  void changeToAbsoluteDir(const char *dir);
  void changeToRelativeDir(const char *dir);
  void upOneDir();
  /// Copies: the network thread changes the directories.
  std::string getCurrentDir();
  std::string getWaitingForDir();
  std::list<KxClientFileListerItem> getDirectories();
  std::list<KxClientFileListerItem> getFiles();
  void addUpdateCallback(KxFunctor1<int> *functor, int position = 2);
  void remUpdateCallback(KxFunctor1<int> *functor);

  /// False for a name that would reach outside a local folder it is joined
  /// to: empty, absolute (leading separator or drive), or with a ".."
  /// component.
  static bool isSafeEntryName(const char *name);

protected:
  void getDir(const char *dir);
  void handleGetDirListing(KxNetPacket *packet);
  void handleGetDirListingMultiplePackets(KxNetPacket *packet);
  bool readEntry(KxNetPacket *packet, bool typed, int *type, KxClientFileListerItem *item);
  void callUpdateCallbacks(int val);
  /// Reads a one-packet listing; the code to report. Data lock held.
  int readListing(KxNetPacket *packet);
  /// Reads one packet of a multi-packet listing; the code to report, or
  /// INT_MIN while there is nothing to report. Data lock held.
  int readListingPacket(KxNetPacket *packet);
  /// Ends a listing that failed part-way and drops what it gathered; its
  /// remaining packets are ignored.
  int failListing();

  KxMutex myDataMutex;
  KxClientBase *myClient;
  char myCurrentDir[DIR_LENGTH];
  char myWaitingForDir[DIR_LENGTH];
  bool myLastDirMatched = false;
  bool myNewDirListing = false;
  // A multi-packet listing that failed part-way: its remaining packets are
  // ignored up to its end packet, so the failure is not followed by a success.
  bool myListingFailed = false;
  std::list<KxClientFileListerItem> myDirectories;
  std::list<KxClientFileListerItem> myFiles;
  // A listing in several packets gathers here and replaces the lists above
  // when its last packet arrives, so readers never see half a listing.
  std::list<KxClientFileListerItem> myPendingDirectories;
  std::list<KxClientFileListerItem> myPendingFiles;
  size_t myPendingNameBytes = 0;
  KxFunctorList<KxFunctor1<int>> myCallbacks;
  bool myUseMultiple = false;
  KxFunctor1C<KxClientFileLister, KxNetPacket *> myGetDirListingCB;
  KxFunctor1C<KxClientFileLister, KxNetPacket *> myGetDirListingMultiplePacketsCB;
};

#endif
