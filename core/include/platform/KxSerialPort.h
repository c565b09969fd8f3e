#ifndef KXSERIALPORT_H
#define KXSERIALPORT_H

/// Thin layer over a terminal device (termios): raw 8N1 without flow
/// control. Every call returns false or -1 on failure and leaves errno set.
class KxSerialPort
{
public:
  KxSerialPort();
  ~KxSerialPort();
  KxSerialPort(const KxSerialPort &) = delete;
  KxSerialPort &operator=(const KxSerialPort &) = delete;

  /// Opens an existing device for reading and writing, exclusively.
  bool open(const char *path);
  bool isOpen() const { return myFD >= 0; }
  /// Reads the current settings (true when the device is a terminal).
  bool readSettings();
  /// True when baud is a rate the system supports.
  static bool isValidBaud(int baud);
  /// Raw 8N1 at baud (0 keeps the device's rate), no flow control;
  /// false when the rate cannot be set or the settings are refused.
  bool setBaud(int baud);
  bool applyRaw();
  /// Switches DTR and RTS on or off (devices without them are ignored).
  void setModemLines(bool on);
  /// Bytes waiting to be read, or -1.
  int queued();
  /// Reads at most size bytes that are already queued; -1 on failure.
  int read(char *data, unsigned int size);
  /// Writes all bytes, waiting as needed; the count, or -1.
  int write(const char *data, unsigned int size);
  /// Carrier detect; false with ok cleared when it cannot be read.
  bool carrierDetect(bool *ok);
  /// Drops DTR, discards both queues and closes; false when closing failed.
  bool close();

private:
  int myFD;
  void *mySettings;
};

#endif // KXSERIALPORT_H
