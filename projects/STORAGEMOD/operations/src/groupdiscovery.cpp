#include "groupdiscovery.h"

#include "devicefinder.h"
#include "drivecmds.h"
#include "executecommand.h"
#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "schemaarray.h"

namespace GroupDiscovery {

namespace {
// Mirror drive pair information reply members.
const size_t PAIRED_DRIVE_WORDS = 256;
const size_t OFFSET_TO_EXTENDED_PAIRED_DRIVE = 512;
} // namespace

bool PairInfo::pairedWord(unsigned long long index, uint16_t &word) const {
    Common::BoundedReader view(reply.data(), reply.size());
    unsigned long long offset = 2 * index;
    if (index >= PAIRED_DRIVE_WORDS) {
        uint16_t extended = 0;
        if (!view.littleEndian16(OFFSET_TO_EXTENDED_PAIRED_DRIVE, extended) || extended == 0)
            return false;
        offset += extended;
    }
    return view.littleEndian16(size_t(offset), word);
}

bool readPairInfo(Schema::LogicalDrive &drive, PairInfo &info, Core::OperationReturn &result) {
    Core::DeviceFinder finder(drive.GetSharedThis());
    finder.addCriterion(Interface::KORALMod::Device::ATTR_NAME_TYPE,
                        Core::AttributeValue(Interface::StorageMod::Array::ATTR_VALUE_TYPE_ARRAY));
    Common::shared_ptr<Core::Device> found = finder.findFirst(Core::DeviceFinder::DIRECTION_UP);
    Schema::Array *array = dynamic_cast<Schema::Array *>(found.get());
    if (array == nullptr)
        return false;

    SenseLogicalDriveCommand<MirrorDrivePairInfoTrait> command(drive.getDriveNumber());
    executeCommandAndPublishStatus(command, drive, result);
    if (!result.isSuccess())
        return false;
    info.dataDrives = array->getDataDriveMap();
    info.reply.assign(command.buffer(), command.buffer() + command.bufferSize());
    return true;
}

} // namespace GroupDiscovery
