// The type step of the array information read, run in the bottom-up pass:
// a data array, an SSD cache array or a half of a split mirror set, told by
// the types of its logical drives; the logical drives of a broken split
// mirror are relabelled.
#include "readarrayinfo.h"

#include "interfacekoralmod.h"
#include "logicaldriveinforeads.h"
#include "readlogicaldriveinfo.h"
#include "schemalogicaldrive.h"

#include <string>

using namespace LogicalDriveInfoReads;

namespace {

namespace AtIds = Interface::StorageMod::Array;
namespace AtDriveIds = Interface::StorageMod::LogicalDrive;

struct AtTypeRow {
    const char *const *driveType;
    const char *const *arrayType;
};

// The array type of the first logical drive's type.
const AtTypeRow AT_FIRST[] = {
    {&AtDriveIds::ATTR_VALUE_LOGICAL_DRIVE_TYPE_DATA, &AtIds::ATTR_VALUE_ARRAY_TYPE_DATA},
    {&AtDriveIds::ATTR_VALUE_LOGICAL_DRIVE_TYPE_SPLIT_MIRROR_SET_PRIMARY,
     &AtIds::ATTR_VALUE_ARRAY_TYPE_SPLIT_MIRROR_SET_PRIMARY},
    {&AtDriveIds::ATTR_VALUE_LOGICAL_DRIVE_TYPE_SPLIT_MIRROR_SET_BACKUP,
     &AtIds::ATTR_VALUE_ARRAY_TYPE_SPLIT_MIRROR_SET_BACKUP},
    {&AtDriveIds::ATTR_VALUE_LOGICAL_DRIVE_TYPE_SPLIT_MIRROR_SET_BACKUP_ORPHAN,
     &AtIds::ATTR_VALUE_ARRAY_TYPE_SPLIT_MIRROR_SET_BACKUP_ORPHAN},
    {&AtDriveIds::ATTR_VALUE_LOGICAL_DRIVE_TYPE_CACHE, &AtIds::ATTR_VALUE_ARRAY_TYPE_CACHE},
};

bool atIsBackup(const std::string &type) {
    return type == AtIds::ATTR_VALUE_ARRAY_TYPE_SPLIT_MIRROR_SET_BACKUP ||
           type == AtIds::ATTR_VALUE_ARRAY_TYPE_SPLIT_MIRROR_SET_BACKUP_ORPHAN;
}

// The type after a later logical drive of the given type.
std::string atLaterType(const std::string &type, const std::string &driveType, bool &primarySeen) {
    if (driveType == AtDriveIds::ATTR_VALUE_LOGICAL_DRIVE_TYPE_SPLIT_MIRROR_SET_BACKUP_ORPHAN)
        return AtIds::ATTR_VALUE_ARRAY_TYPE_SPLIT_MIRROR_SET_BACKUP_ORPHAN;
    if (driveType == AtDriveIds::ATTR_VALUE_LOGICAL_DRIVE_TYPE_SPLIT_MIRROR_SET_BACKUP)
        return atIsBackup(type) ? type : AtIds::ATTR_VALUE_ARRAY_TYPE_SPLIT_MIRROR_SET_BACKUP;
    if (driveType == AtDriveIds::ATTR_VALUE_LOGICAL_DRIVE_TYPE_SPLIT_MIRROR_SET_PRIMARY) {
        if (type == AtIds::ATTR_VALUE_ARRAY_TYPE_SPLIT_MIRROR_SET_PRIMARY || atIsBackup(type))
            return type;
        primarySeen = true;
        return AtIds::ATTR_VALUE_ARRAY_TYPE_DATA;
    }
    return type;
}

size_t atLogicalDrivesBelow(const Common::shared_ptr<Core::Device> &device) {
    return Schema::LogicalDrive::findLogicalDrives(device).size();
}

} // namespace

namespace Operations {

void ReadArrayInfo::publishArrayType(Schema::Array &array) {
    if (array.hasAttributeValue(AtIds::ATTR_NAME_ARRAY_TYPE, AtIds::ATTR_VALUE_ARRAY_TYPE_CACHE))
        return;
    array.removeAttribute(AtIds::ATTR_NAME_ARRAY_TYPE);
    std::string type = AtIds::ATTR_VALUE_ARRAY_TYPE_DATA;
    bool primarySeen = false;

    bool first = true;
    for (Core::DeviceList::iterator it = array.ChildrenBegin(); it != array.ChildrenEnd(); ++it) {
        Core::Device &child = **it;
        if (!child.hasAttributeValue(Interface::KORALMod::Device::ATTR_NAME_TYPE,
                                     AtDriveIds::ATTR_VALUE_TYPE_LOGICAL_DRIVE))
            continue;
        if (!child.hasAttribute(AtDriveIds::ATTR_NAME_LOGICAL_DRIVE_TYPE)) {
            type = AtIds::ATTR_VALUE_ARRAY_TYPE_DATA;
            break;
        }
        const std::string driveType =
            child.getAttributeAsString(AtDriveIds::ATTR_NAME_LOGICAL_DRIVE_TYPE);
        if (first) {
            first = false;
            for (const AtTypeRow &row : AT_FIRST)
                if (driveType == *row.driveType)
                    type = *row.arrayType;
            if (type == AtIds::ATTR_VALUE_ARRAY_TYPE_SPLIT_MIRROR_SET_PRIMARY)
                primarySeen = true;
        } else {
            type = atLaterType(type, driveType, primarySeen);
        }
    }

    const Common::list<Common::shared_ptr<Core::Device>> drives =
        Schema::LogicalDrive::findLogicalDrives(array.GetSharedThis());
    bool relabel = false;
    if (type == AtIds::ATTR_VALUE_ARRAY_TYPE_SPLIT_MIRROR_SET_PRIMARY ||
        type == AtIds::ATTR_VALUE_ARRAY_TYPE_SPLIT_MIRROR_SET_BACKUP) {
        if (!drives.empty()) {
            Schema::LogicalDrive *firstDrive =
                dynamic_cast<Schema::LogicalDrive *>((*drives.begin()).get());
            Common::shared_ptr<Core::Device> partner;
            if (firstDrive != nullptr)
                partner = ReadLogicalDriveInfo::findSplitMirrorPartner(*firstDrive);
            relabel = partner.isNull() || partner->GetParent().isNull() ||
                      atLogicalDrivesBelow(partner->GetParent()) != drives.size();
        }
    } else if (type == AtIds::ATTR_VALUE_ARRAY_TYPE_DATA && primarySeen) {
        relabel = true;
    }

    if (relabel) {
        const bool backup = type == AtIds::ATTR_VALUE_ARRAY_TYPE_SPLIT_MIRROR_SET_BACKUP;
        type = backup ? AtIds::ATTR_VALUE_ARRAY_TYPE_SPLIT_MIRROR_SET_BACKUP_ORPHAN
                      : AtIds::ATTR_VALUE_ARRAY_TYPE_DATA;
        const char *driveType =
            backup ? AtDriveIds::ATTR_VALUE_LOGICAL_DRIVE_TYPE_SPLIT_MIRROR_SET_BACKUP_ORPHAN
                   : AtDriveIds::ATTR_VALUE_LOGICAL_DRIVE_TYPE_DATA;
        for (const Common::shared_ptr<Core::Device> &drive : drives)
            publishText(*drive, AtDriveIds::ATTR_NAME_LOGICAL_DRIVE_TYPE, driveType);
    }
    publishText(array, AtIds::ATTR_NAME_ARRAY_TYPE, type);
}

} // namespace Operations
