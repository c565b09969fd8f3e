#ifndef SCANENGINE_SGRUNTIME_H
#define SCANENGINE_SGRUNTIME_H

// The engine's ground layer: allocation (optionally serialised by one global
// mutex), the mutex functions, file opening with the "-" rule, angle
// normalisation, time-stamped progress lines and the engine's linked list.

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>

/// Engine allocator. While the thread-safety flag is on (between
/// SgMutexCreate and SgMutexDestroy) every call holds the allocation mutex;
/// when that mutex cannot be taken the call fails (null) instead of going on
/// unlocked.
void *Sgcalloc(size_t count, size_t size);
void *Sgmalloc(size_t size);
void *Sgrealloc(void *block, size_t size);
void Sgfree(void *block);

/// An engine mutex handle (null until created).
typedef struct SgMutexRec *SgMutex;

/// The allocation mutex: created and destroyed by the engine's caller.
extern SgMutex SgAllocMutex;

/// Switches the thread-safety flag on, then creates the mutex; 1, or 0 with a
/// message when it cannot be created (the flag stays on).
int SgMutexCreate(SgMutex *handle);
/// Switches the thread-safety flag off, then destroys the mutex; 1 or 0.
int SgMutexDestroy(SgMutex *handle);
/// Waits for the mutex; 1 when held, 0 with a message on failure. While a
/// thread holds the allocation mutex, a thread that runs the engine blocks
/// in its next allocation: never wait for such a thread while holding it;
/// stop it with SgStopWorker.
int SgMutexLock(SgMutex *handle);
/// Releases the mutex; 1, or 0 with a message (also when this thread does
/// not hold it through SgMutexLock).
int SgMutexUnlock(SgMutex *handle);

/// Stops a thread that runs the engine and waits for it to end. `stop` only
/// asks the thread to end (it must not wait); `join` waits for the end and
/// says whether it came. The wait never happens while the calling thread
/// holds an engine mutex: when the caller has locked one (SgMutexLock), it
/// is released around `join` and taken again afterwards, so the caller's
/// lock and unlock still pair. 1 when the thread ended; 0 with a message
/// when `join` failed, a callable is missing, or the mutex could not be
/// released or taken again.
int SgStopWorker(const std::function<void()> &stop, const std::function<bool()> &join);

/// Opens a file by its UTF-8 name; null on failure (errno tells why).
FILE *Sgfopen(const char *name, const char *mode);
/// As Sgfopen, but "-" is a new stream on the standard input (mode "r...")
/// or output (modes "w...", "a..."); closing it leaves the standard stream
/// open.
FILE *SgOpenStream(const char *name, const char *mode);

/// Why the last save on this thread could not write its file, in the
/// system's words ("No space left on device"); empty when no save failed so
/// since the last call. Taking the reason forgets it.
std::string SgTakeSaveFailureReason();

/// Angle in radians brought near [-pi, pi]: NormAngle(pi) is -pi,
/// NormAngle(-pi) is pi.
double NormAngle(double a);
/// The same with period m instead of 2 pi.
double NormAngleMod(double a, double m);

/// Progress line on the standard output, prefixed with the process time in
/// seconds ("%8.3f: "), or with ten blanks when the time has not changed
/// since the last prefix. Returns what printing the message returns.
int SgTimedPrintf(const char *format, ...) __attribute__((format(printf, 1, 2)));

/// Doubly linked list. Nodes begin with an SgNode. The head holds two marker
/// nodes: `head` (its succ is the first node, its pred null) and `end` (its
/// succ null, its pred the last node). Walk with
///   for (SgNode *n = SgListFirst(list); n->succ != nullptr; n = n->succ)
struct SgNode
{
  SgNode *succ;
  SgNode *pred;
};

struct SgList
{
  SgNode head;
  SgNode end;
};

/// Makes the list empty (a list must be initialised before use; a zero-filled
/// head is not an empty list).
void SgListInit(SgList *list);
/// First node, or the end marker (succ null) when the list is empty.
inline SgNode *SgListFirst(const SgList *list)
{
  return list->head.succ;
}
inline bool SgListIsEmpty(const SgList *list)
{
  return list->head.succ == &list->end;
}
void SgListAppend(SgList *list, SgNode *node);
/// Takes a node out of whatever list holds it.
void SgListRemove(SgNode *node);
/// Removes and returns the first node; null when the list is empty.
SgNode *SgListRemoveHead(SgList *list);
/// Number of nodes.
int SgListCount(const SgList *list);
/// Node at a position (0 for the first); null when there is none.
SgNode *SgListGet(const SgList *list, int position);
/// Position of a node in its list (0 for the first).
int SgNodePosition(const SgNode *node);

#endif
