#ifndef KXQUSERINFO_H
#define KXQUSERINFO_H

#include <QString>

#include <string>

/// The login of one robot connection: user name and password. A copyable
/// value; the password is never logged and its bytes are wiped when the
/// value goes away or is replaced.
class KxQUserInfo
{
public:
  KxQUserInfo();
  KxQUserInfo(const QString &userName, const QString &password);
  KxQUserInfo(const KxQUserInfo &other);
  KxQUserInfo &operator=(const KxQUserInfo &other);
  virtual ~KxQUserInfo();

  QString userName() const;
  QString password() const;
  /// The password's bytes, for the login call only.
  const std::string &passwordBytes() const { return myPassword; }
  /// A password that is neither null nor empty.
  bool hasPassword() const { return !myPassword.empty(); }

private:
  std::string myUserName;
  std::string myPassword;
};

#endif // KXQUSERINFO_H
