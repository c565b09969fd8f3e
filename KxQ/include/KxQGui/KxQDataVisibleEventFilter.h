#ifndef KXQDATAVISIBLEEVENTFILTER_H
#define KXQDATAVISIBLEEVENTFILTER_H

#include <QObject>
#include <QPointer>
#include <QString>

class KxQDataSubject;

/// Keeps its parent widget connected to a data model's subjectChanged() only
/// while the widget is shown, so hidden widgets cost no redraws.
class KxQDataVisibleEventFilter : public QObject
{
  Q_OBJECT

public:
  /// slot is the parent's slot in Qt's coded form ("1handleSubjectChanged()").
  KxQDataVisibleEventFilter(QObject *parent, QObject *dataSubject, const char *slot,
                            bool isVisible);
  ~KxQDataVisibleEventFilter() override;

  void setDataSubject(QObject *dataSubject, const char *slot);
  void connectDataSubject();
  QObject *dataSubject() const { return myDataSubjectPtr; }

  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void disconnectDataSubject();

  bool myIsVisible;
  QPointer<QObject> myDataSubjectPtr;
  QByteArray mySlot;
};

#endif // KXQDATAVISIBLEEVENTFILTER_H
