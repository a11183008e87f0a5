/*
 * Builds console event replies and scripts an array controller with them, so that event polls
 * return console output piece by piece and then idle. SimConsoleController lets its base class
 * answer a call first, then walks the commands logged since the last call: an event poll runs the
 * hook, and a written command line with a script queues its output for later polls.
 */
#include "sim_console.h"

#include <algorithm>

namespace Sim {

namespace {

// The message field ends at byte 154 (74 + 80), well inside the 512 bytes, so the writes below
// need no further bounds checks.
enum : size_t {
    EVENT_REPLY_SIZE = 512,
    EVENT_CLASS_OFFSET = 4,
    EVENT_SUBCLASS_OFFSET = 6,
    EVENT_DETAIL_OFFSET = 8,
    EVENT_MESSAGE_OFFSET = 74,
    EVENT_MESSAGE_SIZE = 80,
};

void putConsoleLe16(Bytes &bytes, size_t offset, uint16_t value) {
    bytes[offset] = uint8_t(value & 0xFF);
    bytes[offset + 1] = uint8_t(value >> 8);
}

} // namespace

Bytes consoleEventReply(uint16_t eventClass, uint16_t subClass, uint16_t detail,
                        const std::string &message) {
    Bytes reply(EVENT_REPLY_SIZE, 0);
    putConsoleLe16(reply, EVENT_CLASS_OFFSET, eventClass);
    putConsoleLe16(reply, EVENT_SUBCLASS_OFFSET, subClass);
    putConsoleLe16(reply, EVENT_DETAIL_OFFSET, detail);
    // A text of 100 characters loses its last 20; a shorter one is followed by the zeros the reply
    // was filled with.
    std::copy(message.begin(),
              message.begin() + long(std::min<size_t>(message.size(), EVENT_MESSAGE_SIZE)),
              reply.begin() + EVENT_MESSAGE_OFFSET);
    return reply;
}

Bytes consoleIdleReply() { return consoleEventReply(0, 0, 0); }

Bytes consoleOutputReply(const std::string &text) { return consoleEventReply(11, 0, 0, text); }

void setUpConsole(SimArrayController &ctrl, const std::vector<std::string> &pending) {
    ctrl.setBmicReply(CONSOLE_NOTIFY_OPCODE, consoleIdleReply());
    ctrl.acceptBmicWrite(CONSOLE_CANCEL_OPCODE);
    ctrl.acceptBmicWrite(CONSOLE_COMMAND_LINE_OPCODE);
    for (const std::string &text : pending)
        ctrl.queueBmicAnswer(CONSOLE_NOTIFY_OPCODE, SimBmicAnswer::reply(consoleOutputReply(text)));
}

std::string consoleLineText(const Bytes &block) {
    std::string text;
    // Only a CR directly followed by LF ends the line, so a lone CR stays in the text. A block
    // with neither CR LF nor NUL is taken whole.
    for (size_t i = 0; i < block.size() && block[i] != '\0'; ++i) {
        if (block[i] == '\r' && i + 1 < block.size() && block[i + 1] == '\n')
            break;
        text += char(block[i]);
    }
    return text;
}

SimConsoleController::SimConsoleController(const std::string &name) : SimArrayController(name) {
    setUpConsole(*this);
}

void SimConsoleController::answer(const std::string &line, const std::vector<std::string> &output) {
    // A second script for the same line replaces the first. A script is not used up: its output is
    // queued again each time the line arrives.
    m_answers[line] = output;
}

std::vector<std::string> SimConsoleController::commandLines() const {
    std::vector<std::string> lines;
    for (const SimBmicCommand &command : bmicCommandsFor(CONSOLE_COMMAND_LINE_OPCODE))
        lines.push_back(consoleLineText(command.dataOut));
    return lines;
}

void SimConsoleController::onPoll(std::function<void()> hook) { m_pollHook = hook; }

int SimConsoleController::handle(SimCall &call) {
    const int result = SimArrayController::handle(call);
    // A line that has arrived makes its output pending.
    const std::vector<SimBmicCommand> &received = bmicCommands();
    // The count is kept between calls, so a command is acted on once, and a call that logged
    // nothing new leaves the loop idle. Output queued here comes after the current call was
    // answered and can only reach a later poll.
    for (; m_commandsSeen < received.size(); ++m_commandsSeen) {
        const SimBmicCommand &command = received[m_commandsSeen];
        if (command.opcode == CONSOLE_NOTIFY_OPCODE && !command.write && m_pollHook)
            m_pollHook();
        if (command.opcode != CONSOLE_COMMAND_LINE_OPCODE || !command.write)
            continue;
        std::map<std::string, std::vector<std::string>>::const_iterator found =
            m_answers.find(consoleLineText(command.dataOut));
        if (found == m_answers.end())
            continue;
        for (const std::string &text : found->second)
            queueBmicAnswer(CONSOLE_NOTIFY_OPCODE, SimBmicAnswer::reply(consoleOutputReply(text)));
    }
    return result;
}

} // namespace Sim
