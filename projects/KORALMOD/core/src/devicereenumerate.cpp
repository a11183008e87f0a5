// Re-enumeration of a device subtree.
//
// PROVISIONAL: these bodies are placeholders until the re-enumeration engine
// (the four passes, the write-operation evaluation and the before-reenumerate
// notification) is written; that unit replaces this whole file. They run
// nothing, return empty result lists and only keep the pending flag coherent,
// so that the device's operation queries work without registered operations.
#include "device.h"

namespace Core {

OperationReturnList Device::Reenumerate(ReenumeratePredicate &) {
    Lock lock(*m_mutex);
    return OperationReturnList();
}

OperationReturnList Device::ReenumerateBody(ReenumeratePredicate &) {
    Lock lock(*m_mutex);
    return OperationReturnList();
}

void Device::UpdateOperationLists() {
    Lock lock(*m_mutex);
    EnsureWriteOperations();
}

void Device::NotifyBeforeReenumerate() { Lock lock(*m_mutex); }

bool Device::SubscribeDeviceEvent(const std::string &, Common::shared_ptr<DeviceSubscriber>) {
    return false;
}

void Device::StripAssociations(DevicePtr, ReenumeratePredicate &, OperationReturnList &) {
    Lock lock(*m_mutex);
}

void Device::TopDownReenumerate(DevicePtr, ReenumeratePredicate &, OperationContextPtr,
                                OperationReturnList &) {
    Lock lock(*m_mutex);
}

void Device::CreateAssociations(DevicePtr, ReenumeratePredicate &, OperationReturnList &) {
    Lock lock(*m_mutex);
}

void Device::BottomUpReenumerate(DevicePtr, ReenumeratePredicate &, OperationContextPtr,
                                 OperationReturnList &) {
    Lock lock(*m_mutex);
}

void Device::RegisterWriteOperations(DevicePtr, ReenumeratePredicate &, OperationReturnList &) {
    Lock lock(*m_mutex);
}

void Device::RunAssociationOperations(OperationReturnList &, ReenumeratePredicate &) {
    Lock lock(*m_mutex);
}

void Device::UpdateWriteOperations(OperationReturnList &, ReenumeratePredicate &) {
    Lock lock(*m_mutex);
    m_writeOperationsPending = false;
}

void Device::EnsureWriteOperations() {
    Lock lock(*m_mutex);
    OperationReturnList ignored;
    ReenumeratePredicate defaults;
    UpdateWriteOperations(ignored, defaults);
}

} // namespace Core
