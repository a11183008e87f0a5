/*
 * Reads the temperature sensor table of an array controller once, at construction, and keeps its
 * records as raw bytes. Each SensorInfo decodes its little-endian fields on demand from fixed
 * offsets. A null or other device, a failed command or an implausible count leaves the object
 * without records.
 */
#include "sensordata.h"

#include "boundedreader.h"
#include "controllerinfocmds.h"
#include "executecommand.h"
#include "operationreturn.h"

namespace {

const uint32_t SENSOR_COUNT = 0; // dwNumberOfSensors, u32
const uint32_t TEMPERATURE_TABLE = 1;

// The view refers to the record's bytes without owning them, so the record must outlive it.
Common::BoundedReader recordView(const SensorData::SensorInfo &record) {
    return Common::BoundedReader(record.bytes, sizeof(record.bytes));
}

} // namespace

uint32_t SensorData::SensorInfo::currentValue() const {
    uint32_t value = 0;
    recordView(*this).littleEndian32(4, value);
    return value;
}

uint8_t SensorData::SensorInfo::location() const { return bytes[10]; }

// This field starts at the odd offset 13 and the next one at 15, so they are read through the
// reader and not by a cast.
uint16_t SensorData::SensorInfo::controllerTemperatureFlag() const {
    uint16_t value = 0;
    recordView(*this).littleEndian16(13, value);
    return value;
}

uint32_t SensorData::SensorInfo::maxValueSincePowerOn() const {
    uint32_t value = 0;
    recordView(*this).littleEndian32(15, value);
    return value;
}

SensorData::SensorData(Common::shared_ptr<Core::Device> device)
    : m_controller(dynamic_cast<Schema::ArrayController *>(device.get())), m_count(0) {
    read();
}

SensorData::SensorData(Schema::ArrayController *controller) : m_controller(controller), m_count(0) {
    read();
}

SensorData::~SensorData() {}

// Returns null past the last stored record. The pointer refers into m_records and must not be
// deleted.
const SensorData::SensorInfo *SensorData::getSensorInfo(uint32_t index) const {
    return index < m_records.size() ? &m_records[index] : nullptr;
}

void SensorData::read() {
    if (m_controller == nullptr)
        return;
    SenseSensorInfoTemps command(TEMPERATURE_TABLE);
    // The table does not report a failure: the reply stays zero-filled.
    Core::OperationReturn ignored;
    executeCommandAndPublishStatus(command, *m_controller, ignored);
    const Common::BoundedReader reply(command.buffer(), command.bufferSize());
    uint32_t count = 0;
    reply.littleEndian32(SENSOR_COUNT, count);
    // A count above the limit discards the whole table, and m_count stays 0.
    if (count > MAX_SENSORS)
        return;
    // This is the reported count. If the loop below stops early, fewer records are stored, so
    // getSensorInfo can return null for an index below it.
    m_count = count;
    for (uint32_t i = 0; i < count; ++i) {
        SensorInfo record;
        if (!reply.copyOut(FIRST_RECORD + RECORD_SIZE * i, RECORD_SIZE, record.bytes,
                           sizeof(record.bytes)))
            break;
        m_records.push_back(record);
    }
}
