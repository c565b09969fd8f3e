#ifndef FWEESCCANCELCONNECTFILTER_H
#define FWEESCCANCELCONNECTFILTER_H

#include <QObject>

/// Installed on the main window while a robot connection is under way:
/// Escape stops waiting for it and goes no further.
class FWEEscCancelConnectFilter : public QObject
{
  Q_OBJECT

public:
  explicit FWEEscCancelConnectFilter(QObject *parent = nullptr);
  ~FWEEscCancelConnectFilter() override;

  bool eventFilter(QObject *watched, QEvent *event) override;
};

#endif // FWEESCCANCELCONNECTFILTER_H
