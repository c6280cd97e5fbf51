#pragma once

// The shared vocabulary, always included together and in this order.
#include "CoreIdentifiers.h"
#include "DelayIdentifiers.h"
#include "GraphIdentifiers.h"
#include "ModuleIdentifiers.h"
#include "ProductIdentifiers.h"
