// Linux stand-in for the registry under HKEY_CLASSES_ROOT and the COM component loader.
#pragma once

#include "com.h"
