#ifndef VARDEX_SIM_SIM_CONSOLE_H
#define VARDEX_SIM_SIM_CONSOLE_H

// The array controller's serial console as the simulated controller answers
// it: event replies (0xD0, the 512-byte NOTIFY_ON_EVENT layout: class, subclass
// and detail as little-endian 16-bit values at bytes 4, 6 and 8, the message
// at byte 74, 80 bytes), the cancel (0xD1) and command lines (0x6A, written).
//
//   Sim::setUpConsole(ctrl, {"boot done\r\n"});   // pending output, then idle
//   ctrl.queueBmicAnswer(0xD0, Sim::SimBmicAnswer::failure(EIO));   // a poll fails
//
// SimConsoleController answers command lines as a console does: the output
// scripted for a line becomes pending when the line arrives; a line without
// a script gets no output at all, so a wait for it runs out.
//
//   Sim::SimConsoleController &ctrl =
//       kernel.emplaceDevice<Sim::SimConsoleController>("/dev/tciss/c0d0");
//   ctrl.answer("show version", {"Version 1.0\r\n"});
//   ... send "show version" ...
//   ctrl.commandLines()                          // {"show version"}
//   ctrl.onPoll([&] { sleeps.advanceMilliseconds(1000); });   // slow answers

#include "sim_arraycontroller.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Sim {

enum : uint8_t {
    CONSOLE_NOTIFY_OPCODE = 0xD0,
    CONSOLE_CANCEL_OPCODE = 0xD1,
    CONSOLE_COMMAND_LINE_OPCODE = 0x6A,
};

// One 512-byte event reply; the message is cut at 80 bytes.
Bytes consoleEventReply(uint16_t eventClass, uint16_t subClass, uint16_t detail,
                        const std::string &message = std::string());
// Class 0, subclass 0, detail 0: nothing pending.
Bytes consoleIdleReply();
// Class 11: one piece of console output.
Bytes consoleOutputReply(const std::string &text);

// Every poll answers idle unless answers are queued; the pending pieces of
// output are queued in order; cancels and command lines are accepted.
void setUpConsole(SimArrayController &ctrl, const std::vector<std::string> &pending = {});

// The text of a command-line block: the bytes before its CR LF (or NUL).
std::string consoleLineText(const Bytes &block);

class SimConsoleController : public SimArrayController {
public:
    explicit SimConsoleController(const std::string &name = "console controller");

    // When the line arrives, its output pieces become pending, in order.
    void answer(const std::string &line, const std::vector<std::string> &output);
    // The command lines received, in order, without their line ends.
    std::vector<std::string> commandLines() const;
    // Runs as each event poll (0xD0) is answered, on the polling thread: a
    // console whose answers take time moves the test's clock on here.
    void onPoll(std::function<void()> hook);

protected:
    int handle(SimCall &call) override;

private:
    std::map<std::string, std::vector<std::string>> m_answers;
    size_t m_commandsSeen = 0;
    std::function<void()> m_pollHook;
};

} // namespace Sim

#endif
