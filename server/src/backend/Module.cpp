// The backend module's entry point: the relay loads this file's library only for --backend.
#include "BackendService.h"

extern "C" __attribute__((visibility("default"))) server::backend::BackendRole* tollaro_backend_create(
    const server::backend::BackendConfig& config) {
    return new server::backend::BackendService(config);
}
