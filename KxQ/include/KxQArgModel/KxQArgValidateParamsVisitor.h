#ifndef KXQARGVALIDATEPARAMSVISITOR_H
#define KXQARGVALIDATEPARAMSVISITOR_H

#include "KxQArgModel/KxQArgModelAbstractVisitor.h"

#include <QObject>
#include <QPointer>
#include <QString>

class KxQArgModel;
class KxQMacroTemplateTaskData;

/// Checks a task's parameters: a value bound to a macro-template
/// placeholder must have the type the template gives it, and a text must
/// not be blank unless blanks are allowed. Some texts are normalised on the
/// way (object type names, times of day).
class KxQArgValidateParamsVisitor : public QObject, public KxQArgModelAbstractVisitor
{
  Q_OBJECT
  Q_INTERFACES(KxQArgModelAbstractVisitor)

public:
  /// Checks placeholders against the placeholders of a macro template (or null).
  KxQArgValidateParamsVisitor(KxQArgModel *model, QObject *macroTemplate,
                              const QString &templateName);
  /// Checks texts for a robot, whose map names object types.
  explicit KxQArgValidateParamsVisitor(int robotId);
  ~KxQArgValidateParamsVisitor() override;

  bool isModelChanged() override;
  bool visitArgData(const QModelIndex &index) override;

  virtual bool hasError();
  QString errorText() const;
  /// Blank texts are refused for parameters of priority 0.
  void setRequireImportant(bool isRequired);

private:
  bool checkPlaceholder(KxConfigArg *arg, const QString &placeholder, int expectedType);
  bool checkTextValue(KxConfigArg *arg);

  bool myIsModified;
  QString myErrorText;
  bool myIsRequireImportant;
  int myRobotId;
  QPointer<KxQMacroTemplateTaskData> myMacroTemplate;
  bool myHasTemplate;
  QString myTemplateName;
};

#endif // KXQARGVALIDATEPARAMSVISITOR_H
