// Linked into a program that runs the server in its own process with the backend role (the
// tests): the backend comes from the program itself rather than from the module.
#include "BackendService.h"

namespace {

server::backend::BackendRole* Make(const server::backend::BackendConfig& config) { return new server::backend::BackendService(config); }

const bool gLinked = (server::backend::UseLinkedBackend(&Make), true);

} // namespace
