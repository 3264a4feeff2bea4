// The engine's interface, by job: world shapes (world_sprites.h), widgets and their maker
// (widgets.h), tap routing (tap_router.h), animation clips (clips.h) and the registry of
// named pictures (picture_registry.h). Include the one a file needs; this gathers them all.
#pragma once

#include "platform/clips.h"
#include "platform/picture_registry.h"
#include "platform/tap_router.h"
#include "platform/widgets.h"
#include "platform/world_sprites.h"
