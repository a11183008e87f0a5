/*
 * Maps a storage device class to its registered type name at compile time and builds operation
 * registration rows from that mapping. A module's table instantiates registrationRow with a device
 * class and an operation class; it looks up the name through deviceTypeName and hands both
 * classes, the name and the enable flag to operationRow. The lookup is one explicit specialization
 * per device class, so no table is searched at run time and no state is kept here.
 */
#ifndef VARDEX_STORAGEMOD_STORAGEDEVICETYPES_H
#define VARDEX_STORAGEMOD_STORAGEDEVICETYPES_H

// The device type name (the ATTR_VALUE_TYPE_ text) under which each storage
// device class that the registrations bind is registered, and the
// registration row of an operation class for a device class, so that a
// module's table names classes only.

#include "deviceoperationregistration.h"
#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "schemaarray.h"
#include "schemaarraycontroller.h"
#include "schemadrivecage.h"
#include "schemaexpander.h"
#include "schemaexternalarraycontroller.h"
#include "schemahostbusadapter.h"
#include "schemalogicaldrive.h"
#include "schemamirrorgroup.h"
#include "schemamodroot.h"
#include "schemanonzentaarrayphysicaldrive.h"
#include "schemaparitygroup.h"
#include "schemaphysicaldrive.h"
#include "schemaport.h"
#include "schemaremotevolume.h"
#include "schemasep.h"
#include "schemaserver.h"
#include "schemastorageenclosure.h"
#include "schemastoragevolume.h"
#include "schematapedrive.h"

// Declared without a body on purpose of the lookup: a class that has no specialization below has
// no name to fall back on, so using it ends in an unresolved symbol at link time. A new device
// class therefore needs its own specialization, visible before its first use.
template <typename X> const char *deviceTypeName();

// A full specialization is an ordinary function, not a template, so inline is what lets several
// source files include this header without duplicate definitions at link time.
template <> inline const char *deviceTypeName<Schema::ModRoot>() {
    // The one name taken from KORALMod; the other specializations take theirs from StorageMod.
    return Interface::KORALMod::ModRoot::ATTR_VALUE_TYPE_MOD_ROOT;
}
template <> inline const char *deviceTypeName<Schema::Server>() {
    return Interface::StorageMod::Server::ATTR_VALUE_TYPE_SERVER;
}
template <> inline const char *deviceTypeName<Schema::ArrayController>() {
    return Interface::StorageMod::ArrayController::ATTR_VALUE_TYPE_ARRAY_CONTROLLER;
}
template <> inline const char *deviceTypeName<Schema::ExternalArrayController>() {
    return Interface::StorageMod::ExternalArrayController::
        ATTR_VALUE_TYPE_EXTERNAL_ARRAY_CONTROLLER;
}
template <> inline const char *deviceTypeName<Schema::HostBusAdapter>() {
    return Interface::StorageMod::HostBusAdapter::ATTR_VALUE_TYPE_HBA;
}
template <> inline const char *deviceTypeName<Schema::Array>() {
    return Interface::StorageMod::Array::ATTR_VALUE_TYPE_ARRAY;
}
template <> inline const char *deviceTypeName<Schema::LogicalDrive>() {
    return Interface::StorageMod::LogicalDrive::ATTR_VALUE_TYPE_LOGICAL_DRIVE;
}
template <> inline const char *deviceTypeName<Schema::MirrorGroup>() {
    return Interface::StorageMod::MirrorGroup::ATTR_VALUE_TYPE_MIRROR_GROUP;
}
template <> inline const char *deviceTypeName<Schema::ParityGroup>() {
    return Interface::StorageMod::ParityGroup::ATTR_VALUE_TYPE_PARITY_GROUP;
}
template <> inline const char *deviceTypeName<Schema::PhysicalDrive>() {
    return Interface::StorageMod::PhysicalDrive::ATTR_VALUE_TYPE_PHYSICAL_DRIVE;
}
// Specializations match the exact class, so this one never falls back to the PhysicalDrive name,
// whatever the two classes' inheritance.
template <> inline const char *deviceTypeName<Schema::NonZentaArrayPhysicalDrive>() {
    return Interface::StorageMod::NonZentaArrayPhysicalDrive::
        ATTR_VALUE_TYPE_NON_ZENTAARRAY_PHYSICAL_DRIVE;
}
template <> inline const char *deviceTypeName<Schema::TapeDrive>() {
    return Interface::StorageMod::TapeDrive::ATTR_VALUE_TYPE_TAPE_DRIVE;
}
template <> inline const char *deviceTypeName<Schema::StorageEnclosure>() {
    return Interface::StorageMod::StorageEnclosure::ATTR_VALUE_TYPE_STORAGE_ENCLOSURE;
}
template <> inline const char *deviceTypeName<Schema::SEP>() {
    return Interface::StorageMod::SEP::ATTR_VALUE_TYPE_SEP;
}
template <> inline const char *deviceTypeName<Schema::Expander>() {
    return Interface::StorageMod::Expander::ATTR_VALUE_TYPE_EXPANDER;
}
template <> inline const char *deviceTypeName<Schema::DriveCage>() {
    return Interface::StorageMod::DriveCage::ATTR_VALUE_TYPE_DRIVE_CAGE;
}
template <> inline const char *deviceTypeName<Schema::Port>() {
    return Interface::StorageMod::Port::ATTR_VALUE_TYPE_PORT;
}
template <> inline const char *deviceTypeName<Schema::StorageVolume>() {
    return Interface::StorageMod::StorageVolume::ATTR_VALUE_TYPE_STORAGE_VOLUME;
}
template <> inline const char *deviceTypeName<Schema::RemoteVolume>() {
    return Interface::StorageMod::RemoteVolume::ATTR_VALUE_TYPE_REMOTE_VOLUME;
}

// The row of operation class Op for the registered type of device class X.
template <typename X, typename Op> OperationRegistrationRow registrationRow(bool enable) {
    // X supplies both the class and the name, so a row cannot pair a class with another's type
    // name. For example, registrationRow<Schema::Port, Op>(false) becomes
    // operationRow<Schema::Port, Op> with ATTR_VALUE_TYPE_PORT and false. Neither X nor Op can be
    // deduced from the argument, so callers must spell out both.
    return operationRow<X, Op>(deviceTypeName<X>(), enable);
}

#endif
