#ifndef VARDEX_COMMANDMOD_SUBCODEDCMDS_H
#define VARDEX_COMMANDMOD_SUBCODEDCMDS_H

#include "controllercommand.h"
#include "requestrecords.h"
#include "transport.h"

#include <cstdint>
#include <type_traits>

// Sense commands that share one opcode among several queries. The controller
// tells the queries apart by a sub-command in the 32-bit parameter; each class
// here fixes its sub-command, writes it into the parameter at every send
// (whatever the parameter held before) and otherwise sends as the generic
// controller-command send does. The reply length is kept per opcode by the
// controller's transport, so all sub-commands of one opcode share it.
//
// Every class is built without arguments: a zero-filled reply buffer of the
// trait's default length, direction data-in, parameter, transfer-length
// override and drive-index high byte 0.

// --- traits -------------------------------------------------------------------

// Online firmware activation queries: validate ("OFA_RESPONSE_DATA", 16
// bytes) and initiate status ("OFA_INITIATE_STATUS_DATA", 16 bytes).
struct SenseOFAValidateTrait : ControllerTrait<0xD4, 16> {};
struct SenseOFAInitiateStatusTrait : ControllerTrait<0xD4, 16> {};
// Backplane discovery protocol ("BP_DISCOVERY_PROTOCOL_DATA", 98 bytes); the
// one trait serves the current, pending and default protocol queries.
struct SenseBPDiscoveryProtocolGetCurrentTrait : ControllerTrait<0x83, 98> {};
// Out-of-band management ("OOB_MESSAGE_INTERFACE", "I2C_INFO",
// "MCTP_INFO", 256 bytes each).
struct SenseOOBMessageInterfaceTrait : ControllerTrait<0x80, 256> {};
struct SenseI2CInfoTrait : ControllerTrait<0x80, 256> {};
struct SenseMCTPInfoTrait : ControllerTrait<0x80, 256> {};

// The sub-commands. Opcodes 0xD4 and 0x83 carry theirs in bits 0-7 of the
// parameter, opcode 0x80 in bits 16-23.
enum : uint32_t {
    OFA_SUBCODE_VALIDATE = 1,
    OFA_SUBCODE_INITIATE_STATUS = 3,
    BP_DISCOVERY_PROTOCOL_CURRENT = 0,
    BP_DISCOVERY_PROTOCOL_PENDING_NEXT_REBOOT = 1,
    BP_DISCOVERY_PROTOCOL_DEFAULT = 3,
    OOB_SUBCODE_I2C_INFO = 0x10000,
    OOB_SUBCODE_MCTP_INFO = 0x20000,
    OOB_SUBCODE_MESSAGE_INTERFACE = 0x60000,
};

// --- templates ------------------------------------------------------------------

// An online firmware activation query with sub-command N. Command is
// SenseControllerCommand<Trait>; its complete hands the reply to the
// structure's converter, which changes nothing.
template <class Command, class Trait, unsigned int N> class SenseOFAClass : public Command {
    static_assert(std::is_base_of<ControllerCommand<Trait>, Command>::value,
                  "the base must be a command of the same trait");

public:
    static constexpr uint32_t SUB_COMMAND = N;

    SenseOFAClass() : Command() {}
    ~SenseOFAClass() override {}

protected:
    bool send(BMICDevice &device) override {
        this->m_parameter = N;
        return Command::send(device);
    }
    void fillRequest(Interface::SysMod::Command::BMICRequest &block) const override {
        Command::fillRequest(block);
        block.blockNumber = N;
    }
};

// A backplane discovery protocol query: N = 0 the protocol in use, 1 the one
// pending for the next reboot, 3 the default. The reply is used as received.
template <class Command, class Trait, unsigned int N>
class SenseBPDiscoveryProtocolClass : public Command {
    static_assert(std::is_base_of<ControllerCommand<Trait>, Command>::value,
                  "the base must be a command of the same trait");

public:
    static constexpr uint32_t SUB_COMMAND = N;

    SenseBPDiscoveryProtocolClass() : Command() {}
    ~SenseBPDiscoveryProtocolClass() override {}

protected:
    bool send(BMICDevice &device) override {
        this->m_parameter = N;
        return Command::send(device);
    }
    void fillRequest(Interface::SysMod::Command::BMICRequest &block) const override {
        Command::fillRequest(block);
        block.blockNumber = N;
    }
    void complete() override {}
};

// --- out-of-band management queries ---------------------------------------------

// The active and pending out-of-band messaging interface (sub-command 0x60000).
class SenseOOBMessageInterface : public SenseControllerCommand<SenseOOBMessageInterfaceTrait> {
public:
    SenseOOBMessageInterface() {}
    ~SenseOOBMessageInterface() override;

protected:
    bool send(BMICDevice &device) override;
    void fillRequest(Interface::SysMod::Command::BMICRequest &block) const override;
};

// The controller's I2C slave address and configuration (sub-command 0x10000).
class SenseI2CInfo : public SenseControllerCommand<SenseI2CInfoTrait> {
public:
    SenseI2CInfo() {}
    ~SenseI2CInfo() override;

protected:
    bool send(BMICDevice &device) override;
    void fillRequest(Interface::SysMod::Command::BMICRequest &block) const override;
};

// The controller's MCTP endpoint id, bus, device and function (sub-command
// 0x20000).
class SenseMCTPInfo : public SenseControllerCommand<SenseMCTPInfoTrait> {
public:
    SenseMCTPInfo() {}
    ~SenseMCTPInfo() override;

protected:
    bool send(BMICDevice &device) override;
    void fillRequest(Interface::SysMod::Command::BMICRequest &block) const override;
};

#endif
