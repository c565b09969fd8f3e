#ifndef KXQMACROTEMPLATETASKDATA_H
#define KXQMACROTEMPLATETASKDATA_H

#include "KxQTaskModel/KxQMacroTaskData.h"

/// A macro whose steps may use the placeholders $1 to $9 for parameter
/// values. Its parameter specification declares how many it takes and the
/// type and description of each; the user parameters, one per declared
/// placeholder, are rebuilt from it.
class KxQMacroTemplateTaskData : public KxQMacroTaskData
{
  Q_OBJECT

public:
  enum
  {
    MAX_PARAM_COUNT = 9,
    TEMPLATE_PARAM_TYPE_INDEX = 0
  };

  KxQMacroTemplateTaskData(const QString &name, const QString &description, QObject *owner,
                           QObject *parent = nullptr, const char *objectName = nullptr);
  ~KxQMacroTemplateTaskData() override;

  /// The name of the list that holds a template's parameters, as map files
  /// write it.
  static QString paramListName();

  bool isMacroTemplate() override;
  bool hasParams() override;
  /// The parameter specification.
  KxQArgModel *params() override;
  KxQArgModel *userParams() override;
  int paramSpecRowCount() override;
  bool addParam(KxConfigArg *param) override;
  void paramsChanged(bool emitSignal) override;
  void initAfterLoad() override;
  /// Sends EXECUTE_MACRO_TEMPLATE with the name and the argument text.
  void execute(int robotId, bool repeat, const QString &args) override;
  void copyDataTo(KxQTaskData *target) override;
  KxQTaskData *clone() override;

  /// The ParameterCount value of the specification; 0 when it is malformed.
  virtual int parameterCount();
  /// N - 1 for the list "Parameter $N"; -1 for anything else.
  virtual int paramSpecIndex(const KxConfigArg *arg);
  /// The type the specification gives "$N"; 0 (INVALID) when none.
  virtual int paramType(const QString &paramName);

  /// Rebuilds the user parameters from the specification.
  void createUserParamsFromSpec();

private:
  KxQArgModel *myParamSpecList;
};

#endif // KXQMACROTEMPLATETASKDATA_H
