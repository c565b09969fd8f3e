#ifndef KXQCHILDLIST_H
#define KXQCHILDLIST_H

// Taking one child out of a parent with very many children. Qt's own
// setParent(nullptr) looks the child up from the front of the parent's list
// and closes the gap, which makes taking many children out of a large
// parent quadratic. Here the parent's last child fills the gap instead and
// the search starts at a place the parent remembered for the child; the
// child ends as setParent(nullptr) leaves it, and the parent's ChildRemoved
// event is sent the same way (while the child still names its parent).

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

namespace KxQChildList
{
namespace Detail
{
struct Access : QObject
{
  static QObjectData *data(QObject *object) { return (object->*(&Access::d_ptr)).data(); }
};
} // namespace Detail

/// A place to start the search for a child just given to parent: children
/// only move toward the front until they leave, so a place at or after the
/// child's own stays good.
inline int appendedSlot(const QObject *parent)
{
  return parent->children().size() - 1;
}

/// Takes child out of parent as child->setParent(nullptr) does. slot: the
/// child's place or a place after it (appendedSlot), -1 when not known (the
/// search starts at the end). moved(QObject* other,
/// int slot) is told when another child takes the child's place.
template <class Moved>
void detach(QObject *parent, QObject *child, int slot, Moved moved)
{
  QObjectData *parentData = Detail::Access::data(parent);
  if (child->parent() != parent || parentData->isDeletingChildren || parentData->wasDeleted)
  {
    child->setParent(nullptr);
    return;
  }
  QObjectList &list = parentData->children;
  int index = -1;
  for (int at = slot < 0 ? list.size() - 1 : qMin(slot, list.size() - 1); at >= 0; --at)
    if (list.at(at) == child)
    {
      index = at;
      break;
    }
  if (index < 0)
  {
    child->setParent(nullptr);
    return;
  }
  const int last = list.size() - 1;
  if (index != last)
  {
    QObject *other = list.at(last);
    list[index] = other;
    moved(other, index);
  }
  list.removeLast();
  if (Detail::Access::data(child)->sendChildEvents && parentData->receiveChildEvents)
  {
    QChildEvent event(QEvent::ChildRemoved, child);
    QCoreApplication::sendEvent(parent, &event);
  }
  if (child->parent() != parent)
    return;
  // The child is no longer listed: with the list set aside Qt has nothing
  // to search.
  QObjectList kept;
  kept.swap(list);
  child->setParent(nullptr);
  list.swap(kept);
}
} // namespace KxQChildList

#endif // KXQCHILDLIST_H
