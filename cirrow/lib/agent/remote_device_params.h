#pragma once

#include "agent/action_types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Cirrow {

struct RemoteDeviceFirmwareParams
{
    bool correct = false;
    bool reloading = false;
    uint16_t reload_progress = 0;
};

// A number or a bool in one place, with its tag.
class RemoteDeviceStatusInputValue
{
public:
    enum Tag : int32_t
    {
        Number = 0,
        Bool = 1
    };

    RemoteDeviceStatusInputValue() : RemoteDeviceStatusInputValue(false) {}
    RemoteDeviceStatusInputValue(uint16_t number) : tag_(Number) { value_.number = number; }
    RemoteDeviceStatusInputValue(bool flag) : tag_(Bool) { value_.flag = flag; }

    Tag tag() const { return tag_; }
    uint16_t to_uint() const { return tag_ == Number ? value_.number : 0; }
    bool to_bool() const { return tag_ == Bool ? value_.flag : false; }

private:
    Tag tag_;
    union {
        uint16_t number;
        bool flag;
    } value_;
};

enum RemoteDeviceStatusInputKind : int32_t
{
    InputDigital = 0,
    InputAnalog = 1,
    InputContactClosure = 2
};

struct RemoteDeviceStatusInput
{
    int32_t kind = InputDigital;
    RemoteDeviceStatusInputValue value;
};

class RemoteDeviceStatusParams
{
public:
    virtual ~RemoteDeviceStatusParams() = default;
    uint32_t get_type() const { return get_type_impl(); }
    // The caller owns the copy.
    RemoteDeviceStatusParams *clone() const { return clone_impl(); }

protected:
    virtual uint32_t get_type_impl() const = 0;
    virtual RemoteDeviceStatusParams *clone_impl() const = 0;
};

class RemoteDeviceTEM08StatusParams : public RemoteDeviceStatusParams
{
public:
    bool outputs[8] = {};

protected:
    uint32_t get_type_impl() const override { return 1; }
    RemoteDeviceStatusParams *clone_impl() const override { return new RemoteDeviceTEM08StatusParams(*this); }
};

class RemoteDeviceTEM80StatusParams : public RemoteDeviceStatusParams
{
public:
    RemoteDeviceStatusInput inputs[8];

protected:
    uint32_t get_type_impl() const override { return 2; }
    RemoteDeviceStatusParams *clone_impl() const override { return new RemoteDeviceTEM80StatusParams(*this); }
};

class RemoteDeviceTEM44StatusParams : public RemoteDeviceStatusParams
{
public:
    bool outputs[4] = {};
    RemoteDeviceStatusInput inputs[4];

protected:
    uint32_t get_type_impl() const override { return 3; }
    RemoteDeviceStatusParams *clone_impl() const override { return new RemoteDeviceTEM44StatusParams(*this); }
};

struct RemoteDeviceDiscoveredDeviceParams
{
    std::string serial;
    RemoteDeviceFirmwareParams firmware;
};

// A remote device's changes: a device list and a status, each optional.
class UpdateRemoteDeviceParams
{
public:
    UpdateRemoteDeviceParams() = default;
    UpdateRemoteDeviceParams(const UpdateRemoteDeviceParams &other);
    UpdateRemoteDeviceParams &operator=(const UpdateRemoteDeviceParams &other);
    ~UpdateRemoteDeviceParams() = default;

    bool has_devices_params() const { return !devices_unset_; }
    const std::vector<RemoteDeviceDiscoveredDeviceParams> &get_devices_params() const { return devices_; }
    void set_devices_params(const std::vector<RemoteDeviceDiscoveredDeviceParams> &devices);

    bool has_status_params() const { return status_ != nullptr; }
    const RemoteDeviceStatusParams *get_status_params() const { return status_.get(); }
    // Stores a copy; the caller keeps its object.
    void set_status_params(const RemoteDeviceStatusParams &status);

private:
    bool devices_unset_ = true;
    std::vector<RemoteDeviceDiscoveredDeviceParams> devices_;
    std::unique_ptr<RemoteDeviceStatusParams> status_;
};

} // namespace Cirrow
