#ifndef FWTESTING_QT_KXQMODALANSWERER_H
#define FWTESTING_QT_KXQMODALANSWERER_H

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>

#include <functional>

namespace kxqtest
{
/// Answers the modal boxes and dialogs that open while it lives. Message
/// boxes are answered by the button of the next text in line (the last one
/// repeats, no match rejects); any other dialog by the function given for
/// dialogs.
class ModalAnswerer
{
public:
  explicit ModalAnswerer(const QStringList &answers,
                         std::function<void(QDialog *)> dialogAnswer = nullptr)
      : myAnswers(answers), myDialogAnswer(std::move(dialogAnswer))
  {
    myTimer.setInterval(5);
    QObject::connect(&myTimer, &QTimer::timeout, [this] { answer(); });
    myTimer.start();
  }

  /// The texts of the message boxes answered, in order.
  QStringList texts;
  /// How many other dialogs were handed to the function.
  int dialogs = 0;

private:
  void answer()
  {
    QWidget *modal = QApplication::activeModalWidget();
    if (auto *box = qobject_cast<QMessageBox *>(modal))
    {
      if (!box->isVisible())
        return;
      texts.append(box->text());
      const QString wanted = myAnswers.value(qMin(texts.size() - 1, myAnswers.size() - 1));
      for (QAbstractButton *button : box->buttons())
        if (button->text().remove('&') == wanted)
        {
          button->click();
          return;
        }
      box->reject();
      return;
    }
    if (auto *dialog = qobject_cast<QDialog *>(modal))
    {
      if (!dialog->isVisible() || myDialogAnswer == nullptr)
        return;
      ++dialogs;
      auto answerNow = myDialogAnswer;
      answerNow(dialog);
    }
  }

  QStringList myAnswers;
  std::function<void(QDialog *)> myDialogAnswer;
  QTimer myTimer;
};
} // namespace kxqtest

#endif // FWTESTING_QT_KXQMODALANSWERER_H
