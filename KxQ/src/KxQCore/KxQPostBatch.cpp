#include "KxQCore/KxQPostBatch.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>

#include <iterator>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace
{
/// An event for its receiver; a shared one (made set) stays its poster's
/// and is copied by made where it must be posted on.
struct Post
{
  Post(QObject *receiver, QEvent *event, QEvent *(*make)() = nullptr)
      : receiver(receiver), event(event), made(make)
  {
  }
  QPointer<QObject> receiver;
  QEvent *event;
  QEvent *(*made)();
  /// Frees the event if it is the post's own.
  void drop()
  {
    if (made == nullptr)
      delete event;
    event = nullptr;
  }
};
typedef std::vector<Post> Posts;

thread_local Posts *ourBatch = nullptr;
thread_local bool ourIsTakingHandedOver = false;
/// A closed batch's list, kept with its room for the thread's next batch:
/// a thread that opens one per call then allocates once per flush.
thread_local std::unique_ptr<Posts> ourSpareBatch;
/// Delivered batches' lists with at least this much room, up to the most,
/// go back to the posting threads: a busy thread's batch of a thousand
/// posts then costs no large allocation on every flush.
constexpr size_t RECYCLED_ROOM_MIN = 64;
constexpr size_t RECYCLED_ROOM_MAX = 8192;
constexpr size_t RECYCLED_LISTS_MAX = 4;

// Never destroyed: a batch may be deleted as the program ends.
std::mutex &recycledMutex()
{
  static std::mutex *mutex = new std::mutex();
  return *mutex;
}

std::vector<Posts> &recycledLists()
{
  static std::vector<Posts> *lists = new std::vector<Posts>();
  return *lists;
}

/// Keeps an emptied list's room for a later flush, or frees it.
void recycle(Posts &&posts)
{
  if (posts.capacity() < RECYCLED_ROOM_MIN || posts.capacity() > RECYCLED_ROOM_MAX)
    return;
  posts.clear();
  std::lock_guard<std::mutex> locker(recycledMutex());
  if (recycledLists().size() < RECYCLED_LISTS_MAX)
    recycledLists().push_back(std::move(posts));
}

/// A kept list (empty), or none.
Posts recycled()
{
  std::lock_guard<std::mutex> locker(recycledMutex());
  std::vector<Posts> &lists = recycledLists();
  if (lists.empty())
    return Posts();
  Posts posts(std::move(lists.back()));
  lists.pop_back();
  return posts;
}

/// Carries a batch to the GUI thread.
class BatchEvent : public QEvent
{
public:
  enum
  {
    EVENT_TYPE = 2805
  };

  explicit BatchEvent(Posts &&posts, bool isOneReceiver = false)
      : QEvent(QEvent::Type(EVENT_TYPE)), myPosts(std::move(posts)), myIsOneReceiver(isOneReceiver)
  {
  }
  ~BatchEvent() override
  {
    for (Post &post : myPosts)
      post.drop();
    recycle(std::move(myPosts));
  }

  Posts myPosts;
  /// All posts are for one receiver: once one is posted on, the rest
  /// follow it, so that none overtakes another.
  bool myIsOneReceiver;
};

/// Delivers the batches on the GUI thread, each event to its receiver unless
/// that has gone meanwhile.
class BatchReceiver : public QObject
{
protected:
  void customEvent(QEvent *event) override
  {
    if (event->type() != QEvent::Type(BatchEvent::EVENT_TYPE))
      return;
    BatchEvent *batch = static_cast<BatchEvent *>(event);
    bool isFollowing = false;
    for (Post &post : batch->myPosts)
    {
      QObject *receiver = post.receiver.data();
      if (receiver != nullptr && (isFollowing || receiver->thread() != thread()))
      {
        // Moved to another thread meanwhile: its own queue delivers it.
        QCoreApplication::postEvent(receiver, post.made != nullptr ? post.made() : post.event);
        post.event = nullptr;
        post.made = nullptr;
        isFollowing = batch->myIsOneReceiver;
        continue;
      }
      if (receiver != nullptr)
        QCoreApplication::sendEvent(receiver, post.event);
      post.drop();
    }
  }
};

QObject *batchReceiver()
{
  static std::mutex mutex;
  static BatchReceiver *receiver = nullptr;
  std::lock_guard<std::mutex> locker(mutex);
  if (receiver == nullptr)
  {
    receiver = new BatchReceiver();
    receiver->moveToThread(QCoreApplication::instance()->thread());
  }
  return receiver;
}
} // namespace

void KxQPostBatch::begin(bool isTakingHandedOver)
{
  if (ourBatch == nullptr)
  {
    ourBatch = ourSpareBatch != nullptr ? ourSpareBatch.release() : new Posts();
    ourIsTakingHandedOver = isTakingHandedOver;
  }
}

void KxQPostBatch::flush()
{
  if (ourBatch == nullptr || ourBatch->empty())
    return;
  // The list itself is handed on; the batch goes on in a delivered one's
  // room when there is one.
  Posts posts(std::move(*ourBatch));
  *ourBatch = recycled();
  // Without an application nothing would deliver it.
  if (QCoreApplication::instance() == nullptr)
  {
    for (Post &post : posts)
      post.drop();
    return;
  }
  QCoreApplication::postEvent(batchReceiver(), new BatchEvent(std::move(posts)));
}

void KxQPostBatch::end()
{
  flush();
  if (ourBatch != nullptr)
    ourSpareBatch.reset(ourBatch);
  ourBatch = nullptr;
  ourIsTakingHandedOver = false;
}

bool KxQPostBatch::isOpen()
{
  return ourBatch != nullptr;
}

void KxQPostBatch::post(QObject *receiver, QEvent *event)
{
  if (ourBatch == nullptr)
  {
    QCoreApplication::postEvent(receiver, event);
    return;
  }
  ourBatch->emplace_back(receiver, event);
}

bool KxQPostBatch::postShared(QObject *receiver, QEvent *event, QEvent *(*make)())
{
  if (ourBatch == nullptr || make == nullptr)
    return false;
  ourBatch->emplace_back(receiver, event, make);
  return true;
}

void KxQPostBatch::postGuarded(QObject *receiver, QEvent *event)
{
  // An open batch guards its posts already; a receiver of another thread
  // has its own queue.
  QCoreApplication *application = QCoreApplication::instance();
  if (ourBatch != nullptr || application == nullptr || receiver->thread() != application->thread())
  {
    post(receiver, event);
    return;
  }
  Posts posts;
  posts.emplace_back(receiver, event);
  QCoreApplication::postEvent(batchReceiver(), new BatchEvent(std::move(posts)));
}

void KxQPostBatch::postHandedOver(QObject *receiver, std::vector<QEvent *> &&events)
{
  std::vector<QEvent *> taken(std::move(events));
  if (taken.empty())
    return;
  // Without an application nothing would deliver them.
  if (QCoreApplication::instance() == nullptr)
  {
    for (QEvent *event : taken)
      delete event;
    return;
  }
  const QPointer<QObject> guard(receiver);
  // A batch opened for them takes them in its order.
  if (ourBatch != nullptr && ourIsTakingHandedOver)
  {
    for (QEvent *event : taken)
      ourBatch->emplace_back(guard.data(), event);
    return;
  }
  Posts posts;
  posts.reserve(taken.size());
  for (QEvent *event : taken)
    posts.emplace_back(guard.data(), event);
  QCoreApplication::postEvent(batchReceiver(), new BatchEvent(std::move(posts), true));
}
