// Finds the backend role: linked into the program, or loaded from the module beside the
// executable the first time a server asks for it (and kept loaded until the process ends).
#include "backend/BackendRole.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <mutex>

namespace server::backend {

namespace {

BackendFactory gLinked = nullptr;

std::string ExecutableFolder() {
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return ".";
    std::string p(path, static_cast<std::size_t>(n));
    const auto slash = p.rfind('/');
    return slash == std::string::npos ? "." : p.substr(0, slash);
}

BackendFactory LoadModule(std::string& error) {
    static std::mutex mutex;
    static BackendFactory loaded = nullptr;
    static std::string failure;
    std::lock_guard lock(mutex);
    if (!loaded && failure.empty()) {
        const std::string file = ExecutableFolder() + "/" + kBackendModule;
        void* module = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        void* entry = module ? ::dlsym(module, kBackendEntry) : nullptr;
        if (entry) {
            loaded = reinterpret_cast<BackendFactory>(entry);
        } else {
            const char* why = ::dlerror();
            failure = "cannot load the backend module " + file + ": " + (why ? why : "no entry point");
        }
    }
    error = failure;
    return loaded;
}

} // namespace

void UseLinkedBackend(BackendFactory factory) { gLinked = factory; }

std::unique_ptr<BackendRole> MakeBackend(const BackendConfig& config, std::string& error) {
    BackendFactory factory = gLinked ? gLinked : LoadModule(error);
    if (!factory) return nullptr;
    return std::unique_ptr<BackendRole>(factory(config));
}

} // namespace server::backend
