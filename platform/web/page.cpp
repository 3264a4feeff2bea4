#include <string>

#include "platform/web/front_end.h"
#include "platform/web/page_calls.h"

namespace lt {

std::string OpenSaveFolder() {
    const std::string folder = "/save";
    lt_web_save_open(folder.c_str());
    return folder;
}

Device BrowserDevice() {
    char language[16] = {};
    char os[64] = {};
    char model[128] = {};
    lt_web_device(language, sizeof language, os, sizeof os, model, sizeof model);
    Device device;
    device.language = language;
    device.osName = os;
    device.model = model;
    return device;
}

}  // namespace lt
