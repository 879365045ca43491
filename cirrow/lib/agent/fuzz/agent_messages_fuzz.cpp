// A message on one of the agent's incoming topics, read by that topic's
// handler: the first byte picks the handler (actions, settings, data polling,
// a device-message response with what each response kind carries, the file
// transfer jobs of a shadow delta or document); the rest is the payload.

#include "agent/actions.h"
#include "agent/data_polling.h"
#include "agent/device_messages.h"
#include "agent/file_transfer_shadow.h"
#include "agent/settings.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace Cirrow;

void action(const std::string &payload)
{
    Actions::Action read;
    if (Actions::parse_json_action(payload, read) == CIRROW_SUCCESS)
        Actions::cleanup_action(read);
}

void setting(const std::string &payload)
{
    Settings::Setting read;
    if (Settings::parse_json_setting(payload, read) == CIRROW_SUCCESS)
        Settings::cleanup_setting(read);
}

void polling(const std::string &payload)
{
    std::vector<DataPolling::PollParams> read;
    DataPolling::parse_json_polling(payload, read);
    for (DataPolling::PollParams &params : read)
        DataPolling::cleanup_poll_params(params);
}

void response(const std::string &payload)
{
    DeviceMessages::ResponsePayload read;
    if (DeviceMessages::response_payload_from_json(read, payload) != CIRROW_SUCCESS)
        return;
    LogicalDeviceAssociationParams association;
    DeviceMessages::logical_device_association_handle_response(DeviceMessages::Accepted, read.data, association);
    DeviceMessages::execute_device_tasks_handle_response(DeviceMessages::Accepted, read.data);
    DeviceMessages::ErrorResponsePayload error;
    DeviceMessages::error_response_payload_from_json(error, read.data);
    DeviceMessages::APIErrorPayload apiError;
    DeviceMessages::api_error_payload_from_json(apiError, read.data);
    DeviceMessages::error_is_retryable(read.data);
    DeviceMessages::api_error_is_retryable(read.data);
}

void fileTransfer(const std::string &payload, Cirrow_ShadowState_t section)
{
    const FileTransfer::JobMap previous;
    FileTransfer::JobMap read;
    FileTransfer::parse_jobs_from_shadow(payload, section, FileTransfer::parse_ft_json_object, previous, read);
    // A second delta is read against what the first left.
    FileTransfer::JobMap again;
    FileTransfer::parse_jobs_from_shadow(payload, section, FileTransfer::parse_ft_json_object, read, again);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 1u << 16)
        return 0;
    const std::string payload(reinterpret_cast<const char *>(data) + 1, size - 1);
    switch (data[0] % 6) {
    case 0: action(payload); break;
    case 1: setting(payload); break;
    case 2: polling(payload); break;
    case 3: response(payload); break;
    case 4: fileTransfer(payload, CIRROW_SHADOW_STATE_DELTA); break;
    default: fileTransfer(payload, CIRROW_SHADOW_STATE_DESIRED); break;
    }
    return 0;
}
