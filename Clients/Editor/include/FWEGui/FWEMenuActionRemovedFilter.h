#ifndef FWEMENUACTIONREMOVEDFILTER_H
#define FWEMENUACTIONREMOVEDFILTER_H

#include <QObject>

/// Application-wide filter that lays a menu out again after one of its
/// entries was removed, so that no gap or stray separator stays behind.
class FWEMenuActionRemovedFilter : public QObject
{
  Q_OBJECT

public:
  explicit FWEMenuActionRemovedFilter(QObject *parent);
  ~FWEMenuActionRemovedFilter() override;

  bool eventFilter(QObject *watched, QEvent *event) override;
};

#endif // FWEMENUACTIONREMOVEDFILTER_H
