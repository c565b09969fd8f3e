#ifndef KXQTABLEDATETIMEITEM_H
#define KXQTABLEDATETIMEITEM_H

#include <QDateTime>
#include <QTableWidgetItem>

/// Date cell of a directory table, sorted by time.
class KxQTableDateTimeItem : public QTableWidgetItem
{
public:
  KxQTableDateTimeItem(const QDateTime &dateTime, int type = QTableWidgetItem::UserType);
  ~KxQTableDateTimeItem() override;

  virtual QDateTime dateTime() const;
  virtual QString sortText() const;
  bool operator<(const QTableWidgetItem &other) const override;

private:
  QDateTime myDateTime;
  QString mySortText;
};

#endif // KXQTABLEDATETIMEITEM_H
