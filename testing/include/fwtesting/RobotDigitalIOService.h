#ifndef FWTESTING_ROBOTDIGITALIOSERVICE_H
#define FWTESTING_ROBOTDIGITALIOSERVICE_H

#include <mutex>
#include <string>
#include <vector>

#include "fwtesting/RobotServer.h"

namespace fwtest
{
/// The robot's custom digital inputs and outputs: their names
/// ("digitalInputsInfo", "digitalOutputsInfo"), their states
/// ("digitalInputs", "digitalOutputs", pushed on change to the connections
/// that asked with -1), the announcement "IORestart" and the commands
/// "digitalOutputOn" and "digitalOutputOff" that switch an output.
class RobotDigitalIOService
{
public:
  struct Port
  {
    std::string name;
    bool isOn = false;
  };

  static const std::vector<std::string> &allNames();

  RobotDigitalIOService(RobotServer &server, std::vector<Port> inputs, std::vector<Port> outputs);

  /// Changes the inputs' states and pushes them.
  void setInputs(const std::vector<bool> &states);
  /// Replaces both lists (announced only by "IORestart").
  void setPorts(std::vector<Port> inputs, std::vector<Port> outputs);
  /// Pushes "IORestart" with this kind.
  void announceRestart(int8_t kind);
  std::vector<Port> outputs();

  static Bytes encodeNames(const std::vector<Port> &ports);
  static Bytes encodeStates(const std::vector<Port> &ports);

private:
  void push(const std::string &name, const Bytes &body);

  RobotServer &myServer;
  std::mutex myMutex;
  std::vector<Port> myInputs;
  std::vector<Port> myOutputs;
};
} // namespace fwtest

#endif
