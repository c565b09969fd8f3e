#ifndef FWESTABLELABEL_H
#define FWESTABLELABEL_H

#include <QLabel>

/// A status-bar value label that never gets narrower than the widest text
/// it was given through setStableText, so the row beside it does not jump.
class FWEStableLabel : public QLabel
{
  Q_OBJECT

public:
  explicit FWEStableLabel(QWidget *parent = nullptr);
  ~FWEStableLabel() override;

  virtual void setStableText(const QString &text);
};

#endif // FWESTABLELABEL_H
