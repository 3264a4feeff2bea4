// The menus' scenes may leave out any of their parts: these do nothing for a missing one.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/object.h"

namespace lt::menu {

inline void Show(GameObject* object, bool shown) {
    if (object != nullptr) object->SetActive(shown);
}

inline GameObject* At(const std::vector<GameObject*>& objects, size_t index) {
    return index < objects.size() ? objects[index] : nullptr;
}

}  // namespace lt::menu
