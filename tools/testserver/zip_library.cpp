/*
 * Opens libzip at run time and fills a table of its function pointers, which is handed out whole
 * or not at all.
 */
#include "zip_library.h"

#include <cstdio>
#include <dlfcn.h>
#include <optional>

namespace {

// The library's name with the major version of its interface, as the
// program would have linked it.
const char* const kLibZipName = "libzip.so.4";

// The type to cast to is deduced from the field passed in, so each pointer gets the signature
// declared in zip.h.
template <typename Function>
bool resolveZipFunction(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    if (!function) std::fprintf(stderr, "zelto-import-reader: %s has no %s\n", kLibZipName, name);
    return function != nullptr;
}

std::optional<ZipLibrary> loadZipLibrary() {
    // RTLD_NOW binds the library's own undefined symbols here, so an unmet one fails the load
    // instead of a later call.
    void* library = dlopen(kLibZipName, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "zelto-import-reader: cannot load %s: %s\n", kLibZipName, dlerror());
        return std::nullopt;
    }
    ZipLibrary z;
#define ZELTO_RESOLVE(name) resolveZipFunction(library, #name, z.name)
    // The chain stops at the first name not found, so only that one is reported.
    const bool complete = ZELTO_RESOLVE(zip_error_init) && ZELTO_RESOLVE(zip_error_fini) &&
                          ZELTO_RESOLVE(zip_source_buffer_create) && ZELTO_RESOLVE(zip_source_free) &&
                          ZELTO_RESOLVE(zip_open_from_source) && ZELTO_RESOLVE(zip_discard) &&
                          ZELTO_RESOLVE(zip_fopen) && ZELTO_RESOLVE(zip_fread) && ZELTO_RESOLVE(zip_fclose);
#undef ZELTO_RESOLVE
    if (!complete) return std::nullopt;
    return z;
}

}  // namespace

const ZipLibrary* ZipLibrary::get() {
    // Initialised once, even with concurrent callers; a failed load is kept too and not retried.
    static const std::optional<ZipLibrary> loaded = loadZipLibrary();
    return loaded ? &*loaded : nullptr;
}
