// The engine's start-up and release calls into the resource manager: the
// manager exists once created; preload counts and steps.
#pragma once

bool CreateResourceManagerIfNeeded();   // GetResourceManager: false when none can be made
int PendingResourceCount();
int LoadNextPendingResource();          // the number still pending, < 0 on failure
void ReleaseResourceManagerIfAny();
