#include "app/platform/window_channel.h"
