// The kernel, advapi and user services of the platform in one include.
#pragma once

#include "win/clock.h"
#include "win/debug_output.h"
#include "win/errors.h"
#include "win/files.h"
#include "win/heap.h"
#include "win/kernel_objects.h"
#include "win/last_error.h"
#include "win/module.h"
#include "win/registry.h"
#include "win/security.h"
#include "win/strings.h"
#include "win/sync.h"
#include "win/threads.h"
#include "win/types.h"
#include "win/user.h"
#include "win/version.h"
