#include "settings/stubs/user_touch_manager.h"
