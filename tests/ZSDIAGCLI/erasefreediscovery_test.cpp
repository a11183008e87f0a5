#include "operationenablement.h"

#include "STORAGEMOD/operations/discoverytestsupport.h"
#include "simtest/simmachinetest.h"
#include "testutil/freshprocess.h"

#include "schemaphy.h"
#include "schemaphysicaldrive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace DiscoveryTest;

namespace {

// The tool's start-up runs in a child process of its own, so the command
// cache it turns on never reaches the other tests.
class EraseFreeDiscovery : public Sim::SimMachineTest {};

// A command that erases a drive or changes its sanitize state: the
// controller's erase request, SCSI SANITIZE (exit failure mode among its
// service actions), and ATA SANITIZE DEVICE other than the plain status read
// (the erasing operations and CLEAR SANITIZE OPERATION FAILED).
bool erasesOrChangesSanitize(const Sim::Bytes &cdb) {
    if (cdb.empty())
        return false;
    if (cdb[0] == 0x48)
        return true;
    if ((cdb[0] == 0x26 || cdb[0] == 0x27) && cdb.size() > 6 && cdb[6] == 0xE4)
        return true;
    return cdb[0] == 0x85 && cdb.size() > 14 && cdb[14] == 0xB4 && (cdb[4] != 0 || cdb[6] != 0);
}

void countDevices(const Core::DevicePtr &device, size_t &drives, size_t &phys) {
    if (dynamic_cast<Schema::PhysicalDrive *>(device.get()) != nullptr)
        ++drives;
    if (dynamic_cast<Schema::Phy *>(device.get()) != nullptr)
        ++phys;
    for (Core::DeviceList::iterator it = device->ChildrenBegin(); it != device->ChildrenEnd(); ++it)
        countDevices(*it, drives, phys);
}

} // namespace

// The tool's start-up, then two full re-enumerations of the mixed machine
// (RAID controllers, one of them with two drives; a CSMI adapter; an NVMe
// drive) through the registered and enabled operations: drives and their
// phys appear, and no controller or drive ever receives an erase, a
// sanitize, a sanitize exit or a clear-failure command.
TEST_F(EraseFreeDiscovery, NoEraseOrSanitizeCommandDuringDiscovery) {
    const MixedMachine built = buildMixedMachine(*this, false);
    Sim::SimArrayController &a = *built.answering[0];
    Sim::Bytes identify = identifyReply(2);
    identify[54] = 0x03; // drives 0 and 1 present
    a.setBmicReply(0x11, identify);
    a.physical = {Sim::SimPhysicalLun::drive(0), Sim::SimPhysicalLun::drive(1)};
    Sim::Bytes drive(3072, 0);
    drive[2] = 0x00;
    drive[3] = 0x02; // 512-byte blocks
    drive[194] = 2;  // two phys, the second one unattached
    drive[196] = 0x01;
    drive[197] = 0xFF;
    drive[1224] = 11;
    a.setBmicReply(0x15, drive);
    allowUnansweredRequests("the drives' own reads find no answers in this machine");

    TestUtil::inFreshProcess([&] {
        enableStorageOperations();
        enableDiagnosticOperations();
        Core::DevicePtr root = newRoot();
        Core::Device::ReenumeratePredicate everything;
        root->Reenumerate(everything);
        root->Reenumerate(everything);

        size_t drives = 0, phys = 0;
        countDevices(root, drives, phys);
        EXPECT_EQ(2u, drives);
        EXPECT_EQ(4u, phys);
        EXPECT_FALSE(a.bmicCommandsFor(0x15).empty());

        size_t seen = 0;
        for (Sim::SimArrayController *controller :
             {built.answering[0], built.answering[1], built.silent}) {
            for (const Sim::SimControllerCommand &command : controller->commands()) {
                ++seen;
                EXPECT_FALSE(erasesOrChangesSanitize(command.cdb))
                    << command.transport << " " << Sim::Bytes(command.cdb).size();
            }
            for (const Sim::SimBmicCommand &command : controller->bmicCommands()) {
                EXPECT_NE(0xE4, command.opcode);
                EXPECT_FALSE(erasesOrChangesSanitize(command.cdb));
            }
        }
        EXPECT_GT(seen, 0u);
    });
}
