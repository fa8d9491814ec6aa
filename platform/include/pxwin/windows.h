// Everything the driver code includes from the platform.
#pragma once

#include "pxwin/errors.h"
#include "pxwin/kernel.h"
#include "pxwin/module.h"
#include "pxwin/types.h"
