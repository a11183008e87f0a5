#ifndef VARDEX_STORAGEMOD_SENSORDATA_H
#define VARDEX_STORAGEMOD_SENSORDATA_H

#include "attributesource.h"
#include "device.h"
#include "schemaarraycontroller.h"
#include "sharedptr.h"

#include <cstdint>
#include <vector>

// An array controller's temperature sensor table, read with one sensor
// information command (selector 1) when the table is made and kept for the
// caller to walk by index. A failed command leaves the reply as it was
// filled, zeros, so the table is then empty; nothing is reported.
class SensorData : public Core::AttributePublisher {
public:
    enum : uint32_t {
        MAX_SENSORS = 32,
        RECORD_SIZE = 47,
        FIRST_RECORD = 12,
    };

    // One sensor record, its 47 bytes as the controller sent them.
    struct SensorInfo {
        unsigned char bytes[RECORD_SIZE];

        uint32_t currentValue() const;              // bytes 4-7
        uint8_t location() const;                   // byte 10
        uint16_t controllerTemperatureFlag() const; // bytes 13-14
        uint32_t maxValueSincePowerOn() const;      // bytes 15-18
    };

    // The device's table when it is an array controller; an empty one (no
    // command sent) otherwise.
    explicit SensorData(Common::shared_ptr<Core::Device> device);
    explicit SensorData(Schema::ArrayController *controller);
    ~SensorData() override;

    // The number of records the reply announced, 0 when it announced more
    // than MAX_SENSORS.
    uint32_t getSensorCount() const { return m_count; }
    // The record at index, or null past the stored records.
    const SensorInfo *getSensorInfo(uint32_t index) const;

private:
    SensorData(const SensorData &) = delete;
    SensorData &operator=(const SensorData &) = delete;
    void read();

    Schema::ArrayController *m_controller;
    uint32_t m_count;
    std::vector<SensorInfo> m_records;
};

#endif
