/*
 * Forwards each request to the host's services and fills in a default when the host returns no
 * value. An empty string from the host counts as an answer and is passed on.
 */
#include "app/PlatformServices.h"

#include "host/AppServices.h"
#include "host/Files.h"

namespace rinto {

std::string GetAppVersion() {
    return host::AppServices::AppVersion().value_or("0");
}

std::string GetDocumentDir() {
    return host::AppServices::DocumentDir().value_or(host::Files::WritablePath() + "Documents/");
}

std::string GetCachesDir() {
    return host::AppServices::CachesDir().value_or(host::Files::WritablePath() + "Caches/");
}

std::string GetTemporaryDir() {
    return host::AppServices::TemporaryDir().value_or(host::Files::WritablePath() + "tmp/");
}

bool IsTestVersion() {
    return host::AppServices::IsTestVersion().value_or(false);
}

std::string GetMetadata(const char* name) {
    // A null name gives an empty string without asking the host.
    if (!name) return {};
    return host::AppServices::Metadata(name).value_or(std::string());
}

void CopyToClipboard(const char* text) {
    if (text) host::AppServices::CopyToClipboard(text);
}

}  // namespace rinto
