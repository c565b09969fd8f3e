#ifndef KXQMAPVIEWHANDLER_H
#define KXQMAPVIEWHANDLER_H

#include <QObject>

/// Base of the map view's input handlers: a named QObject. Every handler
/// connected to a view receives every signal of it, in connection order;
/// none consumes an event.
class KxQMapViewHandler : public QObject
{
  Q_OBJECT

public:
  explicit KxQMapViewHandler(QObject *parent = nullptr, const char *name = nullptr);
  ~KxQMapViewHandler() override;
};

#endif // KXQMAPVIEWHANDLER_H
