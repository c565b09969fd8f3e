#ifndef KXQTASKDRAGGABLE_H
#define KXQTASKDRAGGABLE_H

#include <QDrag>
#include <QList>
#include <QString>

class KxQTaskData;
class QDataStream;
class QMimeData;

/// Tasks dragged between task trees, as the route-info lines that map files
/// use for them, each followed by ";", with an integer drag kind. The MIME
/// payload is a data stream of Qt 5.9's version: the text, then the kind.
class KxQTaskDraggable : public QDrag
{
public:
  enum
  {
    /// The kind of a drag started without one.
    DEFAULT_KIND = 1,
    /// The kind of goals dragged from the map.
    GOAL_DRAG_KIND = 2
  };

  explicit KxQTaskDraggable(QObject* dragSource);
  KxQTaskDraggable(int kind, const QList<KxQTaskData*>& tasks, QObject* dragSource,
                   const QString& name = QString());
  ~KxQTaskDraggable() override;

  /// Writes the tasks' lines as the payload text. Needs the route-info line
  /// descriptors of the map files, which this library does not have yet: the
  /// text stays null and the reason is logged.
  virtual void setTasks(const QList<KxQTaskData*>& tasks);

  QString taskText() const;
  int kind() const;
  /// Sets the payload text directly (lines already separated by ";").
  void setTaskText(const QString& text);
  /// The MIME data of this drag: the payload under "application/x-kxqtask".
  QMimeData* createMimeData() const;

  static QString mimeFormat();
  static bool hasTaskMimeData(const QMimeData* mimeData);
  /// The payload of MIME data: false when it has none or it is cut short.
  static bool readMimeData(const QMimeData* mimeData, QString* text, int* kind);
  /// The payload bytes of a text and a kind.
  static QByteArray payload(const QString& text, int kind);
  /// One line as it goes into the text: ";" inside it becomes "\x3b".
  static QString encodeLine(const QString& line);
  static QString decodeLine(const QString& line);
  /// The lines of a payload text, decoded; empty parts are left out.
  static QStringList lines(const QString& text);

  friend QDataStream& operator<<(QDataStream& stream, const KxQTaskDraggable& drag);

private:
  int myKind;
  QString myTaskText;
};

#endif // KXQTASKDRAGGABLE_H
