#ifndef KXQTASKDRAGGABLE_H
#define KXQTASKDRAGGABLE_H

#include <QDrag>
#include <QList>
#include <QString>

class KxQArgTaskBuilder;
class KxQMapData;
class KxQRouteInfo;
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

  explicit KxQTaskDraggable(QObject *dragSource);
  KxQTaskDraggable(int kind, const QList<KxQTaskData *> &tasks, QObject *dragSource,
                   const QString &name = QString());
  ~KxQTaskDraggable() override;

  /// Writes the tasks' route-info lines as the payload text, in the
  /// context of the first task's map data; null after a failed write.
  virtual void setTasks(const QList<KxQTaskData *> &tasks);

  QString taskText() const;
  int kind() const;
  /// Sets the payload text directly (lines already separated by ";").
  void setTaskText(const QString &text);
  /// The MIME data of this drag: the payload under "application/x-kxqtask".
  QMimeData *createMimeData() const;

  static QString mimeFormat();
  static bool hasTaskMimeData(const QMimeData *mimeData);
  /// The payload of MIME data: false when it has none or it is cut short.
  static bool readMimeData(const QMimeData *mimeData, QString *text, int *kind);
  /// The payload bytes of a text and a kind.
  static QByteArray payload(const QString &text, int kind);
  /// One line as it goes into the text: ";" inside it becomes "\x3b".
  static QString encodeLine(const QString &line);
  static QString decodeLine(const QString &line);
  /// The lines of a payload text, decoded; empty parts are left out.
  static QStringList lines(const QString &text);

  /// New tasks made from a payload text for a map (its task types, goals,
  /// macros and routes), in payload order; the caller owns them. A line of
  /// an unknown keyword or one that fails is skipped.
  static QList<KxQTaskData *> decodeTaskInfos(const QString &text, KxQMapData *mapData);
  /// The builder that writes dragged tasks; made on first use, never freed.
  static KxQArgTaskBuilder *taskBuilder();
  /// The line descriptor of a keyword ("Task", "GoalTask", ...), or null.
  static KxQRouteInfo *infoForKeyword(const QString &keyword);

  friend QDataStream &operator<<(QDataStream &stream, const KxQTaskDraggable &drag);

private:
  int myKind;
  QString myTaskText;
};

#endif // KXQTASKDRAGGABLE_H
