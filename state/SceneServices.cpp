/*
 * Defines the shared scene interface pointer, null until one is installed.
 */
#include "state/SceneServices.h"

SceneServices* GameScenes = nullptr;
