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
typedef std::vector<std::pair<QPointer<QObject>, QEvent*>> Posts;

thread_local Posts* ourBatch = nullptr;
thread_local bool ourIsTakingHandedOver = false;
/// A closed batch's list, kept with its room for the thread's next batch:
/// a thread that opens one per call then allocates once per flush.
thread_local std::unique_ptr<Posts> ourSpareBatch;
/// Room kept beyond this is given back.
constexpr size_t KEPT_BATCH_ROOM = 256;

/// Carries a batch to the GUI thread.
class BatchEvent : public QEvent
{
public:
  enum { EVENT_TYPE = 2805 };

  explicit BatchEvent(Posts&& posts, bool isOneReceiver = false)
    : QEvent(QEvent::Type(EVENT_TYPE)), myPosts(std::move(posts)), myIsOneReceiver(isOneReceiver)
  {
  }
  ~BatchEvent() override
  {
    for (auto& post : myPosts)
      delete post.second;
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
  void customEvent(QEvent* event) override
  {
    if (event->type() != QEvent::Type(BatchEvent::EVENT_TYPE))
      return;
    BatchEvent* batch = static_cast<BatchEvent*>(event);
    bool isFollowing = false;
    for (auto& post : batch->myPosts)
    {
      QObject* receiver = post.first.data();
      if (receiver != nullptr && (isFollowing || receiver->thread() != thread()))
      {
        // Moved to another thread meanwhile: its own queue delivers it.
        QCoreApplication::postEvent(receiver, post.second);
        post.second = nullptr;
        isFollowing = batch->myIsOneReceiver;
        continue;
      }
      if (receiver != nullptr)
        QCoreApplication::sendEvent(receiver, post.second);
      delete post.second;
      post.second = nullptr;
    }
  }
};

QObject* batchReceiver()
{
  static std::mutex mutex;
  static BatchReceiver* receiver = nullptr;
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
  // Handed on in a list of its own size; the batch keeps its room.
  Posts posts(std::make_move_iterator(ourBatch->begin()), std::make_move_iterator(ourBatch->end()));
  ourBatch->clear();
  if (ourBatch->capacity() > KEPT_BATCH_ROOM)
    Posts().swap(*ourBatch);
  // Without an application nothing would deliver it.
  if (QCoreApplication::instance() == nullptr)
  {
    for (auto& post : posts)
      delete post.second;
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

void KxQPostBatch::post(QObject* receiver, QEvent* event)
{
  if (ourBatch == nullptr)
  {
    QCoreApplication::postEvent(receiver, event);
    return;
  }
  ourBatch->emplace_back(QPointer<QObject>(receiver), event);
}

void KxQPostBatch::postGuarded(QObject* receiver, QEvent* event)
{
  // An open batch guards its posts already; a receiver of another thread
  // has its own queue.
  QCoreApplication* application = QCoreApplication::instance();
  if (ourBatch != nullptr || application == nullptr || receiver->thread() != application->thread())
  {
    post(receiver, event);
    return;
  }
  Posts posts;
  posts.emplace_back(QPointer<QObject>(receiver), event);
  QCoreApplication::postEvent(batchReceiver(), new BatchEvent(std::move(posts)));
}

void KxQPostBatch::postHandedOver(QObject* receiver, std::vector<QEvent*>&& events)
{
  std::vector<QEvent*> taken(std::move(events));
  if (taken.empty())
    return;
  // Without an application nothing would deliver them.
  if (QCoreApplication::instance() == nullptr)
  {
    for (QEvent* event : taken)
      delete event;
    return;
  }
  const QPointer<QObject> guard(receiver);
  // A batch opened for them takes them in its order.
  if (ourBatch != nullptr && ourIsTakingHandedOver)
  {
    for (QEvent* event : taken)
      ourBatch->emplace_back(guard, event);
    return;
  }
  Posts posts;
  posts.reserve(taken.size());
  for (QEvent* event : taken)
    posts.emplace_back(guard, event);
  QCoreApplication::postEvent(batchReceiver(), new BatchEvent(std::move(posts), true));
}
