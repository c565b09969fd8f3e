#ifndef KXQQUEUE_H
#define KXQQUEUE_H

#include <QObject>

/// The translation context of the job queue's state, substate and type
/// texts (KxQQueueData::jobStatusText and its siblings).
class KxQQueue : public QObject
{
  Q_OBJECT
};

#endif // KXQQUEUE_H
