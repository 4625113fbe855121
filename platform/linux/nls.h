// Linux stand-in for the national-language functions: dates, times, numbers, code pages.
#pragma once

#include "com.h"
